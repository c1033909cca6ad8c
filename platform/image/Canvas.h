// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/image/Color.h"

#include <QPoint>

class TBitmap;

enum class TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor color = clBlack;
    int width = 1;
};

struct TBrush {
    TColor color = clWhite;
    TBrushStyle style = TBrushStyle::bsSolid;
};

// The drawing surface of a bitmap, with exact pixel semantics and no antialiasing:
// - rectangle(l, t, r, b): the corners are put in order, then the outline is drawn with the pen
//   and the inside filled with the brush; the right column and bottom row are left out, so the
//   rectangle covers columns l..r-1 and rows t..b-1. An empty rectangle draws nothing.
// - moveTo/lineTo: a straight line from the current position, its end point left out, so a
//   one-pixel line sets exactly one pixel; the current position moves to the end point.
// - draw(x, y, bitmap): the whole bitmap at its own size with its top-left pixel at (x, y).
// Everything is clipped to the bitmap. A colour of -1 draws black (see colorToRgb).
class TCanvas {
public:
    explicit TCanvas(TBitmap& target) : target_(target) {}

    TPen& pen() { return pen_; }
    TBrush& brush() { return brush_; }
    QPoint penPos() const { return penPos_; }

    TColor pixel(int x, int y) const;
    void setPixel(int x, int y, TColor color);

    void rectangle(int left, int top, int right, int bottom);
    void fillRect(int left, int top, int right, int bottom, TColor color);
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void draw(int x, int y, const TBitmap* source);

private:
    void plotPen(int x, int y, TColor drawn);

    TBitmap& target_;
    TPen pen_;
    TBrush brush_;
    QPoint penPos_;
};
