// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/ZoomCells.h"
#include "platform/image/IntegerConversion.h"
#include "ui/Unit1.h"

#include <QLabel>

namespace {

constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 30;

} // namespace

// Draws over what the box holds without clearing it: at one factor the cells and lines always
// cover the same area, so nothing of the previous picture is left.
void TForm1::zoompaint(int x, int y) {
    // The label is written only when its number differs, so an unchanged factor leaves it alone.
    if (tryStrToInt(lezoom->text()) != zoom) lezoom->setText(QString::number(zoom));
    if (zoom < kMinZoom) return;
    const int f = zoomHalfWidth(zoom);
    drawZoomCells(zoombox->drawingSurface(), PaintBox1->surface(), QPoint(x, y), zoom);

    // Two lime pairs bracket the row of view row y and, two cells apart per half-width step,
    // a column near the middle: for an odd f it is the column of x - 1.
    TCanvas& canvas = zoombox->canvas();
    canvas.pen().color = clLime;
    const int h = (f / 2) * zoom;
    canvas.moveTo(0, h);
    canvas.lineTo(250, h);
    canvas.moveTo(0, h + zoom);
    canvas.lineTo(250, h + zoom);
    canvas.moveTo(2 * h, 0);
    canvas.lineTo(2 * h, 150);
    canvas.moveTo(2 * h + zoom, 0);
    canvas.lineTo(2 * h + zoom, 150);
}

// A click clears the box before drawing it again, at the limits too.
void TForm1::BitBtn1Click(QObject*) {
    zoom = std::min(zoom + 1, kMaxZoom);
    zoombox->repaintNow();
    zoompaint(mousepos.x(), mousepos.y());
}

void TForm1::BitBtn2Click(QObject*) {
    zoom = std::max(zoom - 1, kMinZoom);
    zoombox->repaintNow();
    zoompaint(mousepos.x(), mousepos.y());
}
