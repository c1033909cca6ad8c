// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The few control kinds that Qt's widgets do not give as the program needs them: windowless
// drawing areas whose displayed pixels can be read back, rectangle shapes, a status bar with
// fixed panels, and the integer tag every control carries.

#include "platform/desktop/Desktop.h"
#include "platform/image/Bitmap.h"

#include <QWidget>
#include <functional>
#include <vector>

class QMenu;

// Every control carries an integer tag, 0 at start; the program uses it as a flag.
int tagOf(const QObject* control);
void setTag(QObject* control, int tag);

// A rectangle shape: outline drawn with the pen inside the shape's bounds, filled with the brush.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent);

    TColor penColor() const { return penColor_; }
    int penWidth() const { return penWidth_; }
    TColor brushColor() const { return brushColor_; }
    // Each change redraws the shape and whatever paint box lies over it.
    void setPen(TColor color, int width);
    void setBrushColor(TColor color);

    // Draws the shape onto a canvas with its top-left corner at `origin`.
    void paintOn(TCanvas& canvas, QPoint origin) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed();

    TColor penColor_ = clBlack;
    int penWidth_ = 1;
    TColor brushColor_ = clWhite;
};

enum class TMouseButton { Left, Right, Middle };
using TMouseEvent = std::function<void(TMouseButton button, int x, int y)>;
using TPaintEvent = std::function<void()>;

// A windowless drawing area. It keeps what it displays in a 24-bit surface the size of the box,
// so the pixels shown can be read back at any time (-1 outside the box). Clearing the box
// fills it with its parent's background and paints any shape that lies beneath it, as a
// windowless control shows what is under it. Its paint and mouse handlers run through
// runHandler, their errors shown on `desktop`.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    TPaintBox(QWidget* parent, TDesktop& desktop);

    // Drawing on the box; every drawing shows on the screen at the next screen update.
    TCanvas& canvas();
    // The surface itself, for pixel work that writes rows directly; what is written shows at
    // the next screen update, as a canvas drawing does.
    TBitmap& drawingSurface();
    const TBitmap& surface() const { return surface_; }
    TColor displayedPixel(int x, int y) const { return surface_.pixel(x, y); }

    // Clears the box, runs its paint handler and has finished both when it returns.
    void repaintNow();
    // Clears the box now and runs the paint handler at the next screen update, as the window
    // system does when it uncovers the box.
    void invalidate();

    void setOnPaint(TPaintEvent handler) { onPaint_ = std::move(handler); }
    // Mouse events over the box reach these; from a left press over it to the left release,
    // so do those from anywhere else, at points outside the box.
    void setOnMouseDown(TMouseEvent handler) { onMouseDown_ = std::move(handler); }
    void setOnMouseMove(TMouseEvent handler) { onMouseMove_ = std::move(handler); }
    void setOnMouseUp(TMouseEvent handler) { onMouseUp_ = std::move(handler); }
    // Opens when the right button is released over the box, after the release handler ran.
    void setPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    QMenu* popupMenu() const { return popupMenu_; }

    TCursor boxCursor() const { return cursor_; }
    void setBoxCursor(TCursor cursor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearSurface();
    bool isOver(const QMouseEvent* event) const;
    bool takes(const QMouseEvent* event);
    void report(const TMouseEvent& handler, TMouseButton button, const QMouseEvent* event);

    TDesktop& desktop_;
    TBitmap surface_;
    bool stale_ = true; // the paint handler has still to run for the current contents
    TPaintEvent onPaint_;
    TMouseEvent onMouseDown_, onMouseMove_, onMouseUp_;
    QMenu* popupMenu_ = nullptr;
    TCursor cursor_ = crDefault;
    bool leftHolds_ = false; // the left button went down over the box and is still down
};

// A status bar with text panels of fixed extents; the last panel runs to the bar's right end.
// A text longer than its panel is cut at the panel's right edge.
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    TStatusBar(QWidget* parent, std::vector<int> panelWidths);

    int panelCount() const { return static_cast<int>(texts_.size()); }
    QString panelText(int panel) const { return texts_.at(panel); }
    void setPanelText(int panel, const QString& text);
    QRect panelRect(int panel) const;

    // As wide as the panels together, one line of text high.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> widths_;
    std::vector<QString> texts_;
};
