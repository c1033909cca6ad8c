// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Controls.h"
#include "platform/desktop/Siblings.h"

#include <QPainter>
#include <algorithm>

TShape::TShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TShape::setPen(TColor color, int width) {
    penColor_ = color;
    penWidth_ = width;
    changed();
}

void TShape::setBrushColor(TColor color) {
    brushColor_ = color;
    changed();
}

void TShape::paintOn(TCanvas& canvas, QPoint origin) const {
    if (width() <= 0 || height() <= 0) return;
    const int left = origin.x(), top = origin.y();
    const int right = left + width(), bottom = top + height();
    // The outline is a band of the pen's width inside the bounds (at least one pixel); the
    // brush fills what the band leaves.
    const int band = std::max(penWidth_, 1);
    canvas.fillRect(left, top, right, bottom, penColor_);
    if (left + band < right - band && top + band < bottom - band)
        canvas.fillRect(left + band, top + band, right - band, bottom - band, brushColor_);
}

void TShape::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    TBitmap picture;
    picture.setSize(width(), height());
    paintOn(picture.canvas(), QPoint(0, 0));
    QPainter painter(this);
    painter.drawImage(0, 0, picture.image());
}

void TShape::changed() {
    update();
    // A paint box over the shape shows the shape through its background, so it is redrawn too.
    for (TPaintBox* box : overlappingSiblings<TPaintBox>(this, ZOrder::Above))
        box->invalidate();
}
