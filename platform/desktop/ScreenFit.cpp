// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// One axis: the end pulled back inside first, then the start, so the start wins when the
// length is more than the area's.
int fitSpan(int start, int length, int areaStart, int areaLength) {
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

// Fits the window as it is shown. Qt sends the show event after the native window exists, so
// its frame is known wherever the platform knows it before mapping, and before it is mapped,
// so the window never shows at its first place.
class ScreenFitter : public QObject {
public:
    explicit ScreenFitter(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A spontaneous show is the desktop's own, such as a restore from the task bar.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched == parent())
            fit(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static void fit(QWidget* window) {
        const QRect frame = window->frameGeometry();
        QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
        if (!screen) screen = window->screen();
        if (!screen) return;
        const QPoint place = fitFrameInto(frame, screen->availableGeometry());
        if (place != frame.topLeft()) window->move(place);
    }
};

} // namespace

QPoint fitFrameInto(const QRect& frame, const QRect& area) {
    return {fitSpan(frame.x(), frame.width(), area.x(), area.width()),
            fitSpan(frame.y(), frame.height(), area.y(), area.height())};
}

void keepOnScreen(QWidget* window) {
    new ScreenFitter(window);
}
