// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/ZoomCells.h"
#include "platform/image/IntegerConversion.h"
#include "ui/Unit1.h"

#include <QLabel>

namespace {

constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 30;
// Where the bracketing lines end: past the box's right and bottom edges (it is 201 x 121), which
// cut them.
constexpr int kLinesRight = 250;
constexpr int kLinesBottom = 150;

} // namespace

// Draws over what the box holds without clearing it: at one factor the cells and lines always
// cover the same area, so nothing of the previous picture is left.
void TForm1::zoompaint(int x, int y) {
    // The label is written only when its number differs, so an unchanged factor leaves it alone.
    if (tryStrToInt(lezoom->text()) != state.zoom) lezoom->setText(QString::number(state.zoom));
    if (state.zoom < kMinZoom) return;
    const int f = zoomHalfWidth(state.zoom);
    drawZoomCells(zoombox->drawingSurface(), PaintBox1->surface(), QPoint(x, y), state.zoom);

    // Two lime pairs bracket the row of view row y and, two cells apart per half-width step,
    // a column near the middle: for an odd f it is the column of x - 1.
    TCanvas& canvas = zoombox->canvas();
    canvas.pen().color = clLime;
    const int h = (f / 2) * state.zoom;
    canvas.moveTo(0, h);
    canvas.lineTo(kLinesRight, h);
    canvas.moveTo(0, h + state.zoom);
    canvas.lineTo(kLinesRight, h + state.zoom);
    canvas.moveTo(2 * h, 0);
    canvas.lineTo(2 * h, kLinesBottom);
    canvas.moveTo(2 * h + state.zoom, 0);
    canvas.lineTo(2 * h + state.zoom, kLinesBottom);
}

// A click clears the box before drawing it again, at the limits too.
void TForm1::BitBtn1Click(QObject*) {
    state.zoom = std::min(state.zoom + 1, kMaxZoom);
    zoombox->repaintNow();
    zoompaint(state.mousepos.x(), state.mousepos.y());
}

void TForm1::BitBtn2Click(QObject*) {
    state.zoom = std::max(state.zoom - 1, kMinZoom);
    zoombox->repaintNow();
    zoompaint(state.mousepos.x(), state.mousepos.y());
}
