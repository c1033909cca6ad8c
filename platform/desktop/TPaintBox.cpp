// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Application.h"
#include "platform/desktop/Controls.h"
#include "platform/desktop/CursorShape.h"
#include "platform/desktop/Siblings.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <optional>

namespace {

std::optional<TMouseButton> mouseButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return TMouseButton::Left;
    case Qt::RightButton:
        return TMouseButton::Right;
    case Qt::MiddleButton:
        return TMouseButton::Middle;
    default:
        return std::nullopt;
    }
}

// A move reports the button held down, the left one when none is.
TMouseButton heldButton(Qt::MouseButtons buttons) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (buttons.testFlag(button)) return *mouseButton(button);
    return TMouseButton::Left;
}

TColor backgroundOf(const QWidget* parent) {
    const QColor background = parent ? parent->palette().color(parent->backgroundRole())
                                     : QApplication::palette().color(QPalette::Window);
    return fromQRgb(background.rgb());
}

} // namespace

TPaintBox::TPaintBox(QWidget* parent, TDesktop& desktop) : QWidget(parent), desktop_(desktop) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    clearSurface();
}

TCanvas& TPaintBox::canvas() {
    return drawingSurface().canvas();
}

TBitmap& TPaintBox::drawingSurface() {
    if (surface_.width() != width() || surface_.height() != height()) clearSurface();
    update();
    return surface_;
}

void TPaintBox::repaintNow() {
    clearSurface();
    stale_ = false;
    if (onPaint_) runHandler(desktop_, onPaint_);
    update();
}

void TPaintBox::invalidate() {
    clearSurface();
    stale_ = true;
    update();
}

void TPaintBox::setBoxCursor(TCursor cursor) {
    cursor_ = cursor;
    setCursor(cursorShape(cursor));
}

void TPaintBox::clearSurface() {
    // A box resized while hidden hears of it only when shown; the surface follows at once.
    surface_.setSize(std::max(width(), 0), std::max(height(), 0));
    if (surface_.empty()) return;
    TCanvas& surfaceCanvas = surface_.canvas();
    surfaceCanvas.fillRect(0, 0, surface_.width(), surface_.height(), backgroundOf(parentWidget()));
    for (const TShape* shape : overlappingSiblings<TShape>(this, ZOrder::Beneath))
        shape->paintOn(surfaceCanvas, shape->pos() - pos());
}

void TPaintBox::paintEvent(QPaintEvent*) {
    if (stale_) {
        stale_ = false;
        if (onPaint_) runHandler(desktop_, onPaint_);
    }
    if (surface_.empty()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, surface_.image());
}

void TPaintBox::report(const TMouseEvent& handler, TMouseButton button, const QMouseEvent* event) {
    if (!handler) return;
    const QPoint at = event->position().toPoint();
    runHandler(desktop_, [&] { handler(button, at.x(), at.y()); });
}

bool TPaintBox::isOver(const QMouseEvent* event) const {
    return rect().contains(event->position().toPoint());
}

// Qt sends a box every mouse event from a press over it to the release of the last button,
// wherever the mouse goes. Only the left button holds the mouse that way here: from its press
// over the box to its release, events reach the box from anywhere; otherwise only those over
// the box do, and the rest are dropped as if they had gone to whatever lies under the mouse.
bool TPaintBox::takes(const QMouseEvent* event) {
    const bool leftDown =
        event->buttons().testFlag(Qt::LeftButton) || event->button() == Qt::LeftButton;
    leftHolds_ = leftHolds_ && leftDown;
    return leftHolds_ || isOver(event);
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    if (!takes(event)) return;
    if (event->button() == Qt::LeftButton) leftHolds_ = true;
    if (const auto button = mouseButton(event->button())) report(onMouseDown_, *button, event);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (!takes(event)) return;
    report(onMouseMove_, heldButton(event->buttons()), event);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    const bool taken = takes(event);
    if (event->button() == Qt::LeftButton) leftHolds_ = false;
    const auto button = mouseButton(event->button());
    if (!taken || !button) return;
    report(onMouseUp_, *button, event);
    if (*button == TMouseButton::Right && popupMenu_ && isOver(event))
        popupMenu_->popup(event->globalPosition().toPoint());
}

void TPaintBox::resizeEvent(QResizeEvent*) {
    // A resized box is drawn afresh, as an uncovered one is.
    invalidate();
}
