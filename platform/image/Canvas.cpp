// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/Canvas.h"

#include "platform/image/Bitmap.h"
#include "platform/image/PixelWord.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// A rectangle [left, right) x [top, bottom) cut to the bitmap; empty when nothing is left.
struct Span {
    int left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

// Takes 64-bit edges so that callers can add widths to extreme coordinates without overflow. Each
// edge is clamped on its own, which makes a rectangle wholly outside collapse: on a bitmap 10
// wide, columns 12 to 15 become 10 to 10, an empty span.
Span clipped(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
             const TBitmap& target) {
    return {static_cast<int>(std::clamp<std::int64_t>(left, 0, target.width())),
            static_cast<int>(std::clamp<std::int64_t>(top, 0, target.height())),
            static_cast<int>(std::clamp<std::int64_t>(right, 0, target.width())),
            static_cast<int>(std::clamp<std::int64_t>(bottom, 0, target.height()))};
}

void fillSpan(TBitmap& target, const Span& span, TColor drawn) {
    if (span.empty()) return;
    QImage& image = target.ownPixels();
    if (isPaletteFormat(target.pixelFormat())) {
        // One nearest-colour search for the whole span, not one per pixel.
        const auto index = static_cast<uchar>(target.nearestIndex(drawn));
        for (int y = span.top; y < span.bottom; ++y)
            std::fill(image.scanLine(y) + span.left, image.scanLine(y) + span.right, index);
        return;
    }
    // The colour is converted once, then copied as a whole 32-bit word to each pixel.
    const quint32 word = storedWord(drawn);
    for (int y = span.top; y < span.bottom; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        std::fill(row + span.left, row + span.right, word);
    }
}

} // namespace

TColor TCanvas::pixel(int x, int y) const {
    return target_.pixel(x, y);
}

void TCanvas::setPixel(int x, int y, TColor color) {
    target_.setPixel(x, y, color);
}

// Takes its own colour and leaves pen and brush out of it. Corners may come in either order; equal
// edges give an empty span.
void TCanvas::fillRect(int left, int top, int right, int bottom, TColor color) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    fillSpan(target_, clipped(left, top, right, bottom, target_), colorToRgb(color));
}

void TCanvas::rectangle(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left == right || top == bottom) return;
    const std::int64_t l = left, t = top, r = right, b = bottom;
    // The pen's band lies inside the rectangle: one pixel wide for the default pen.
    const std::int64_t band = std::max(pen_.width, 1);
    // The inside is what the bands leave. With a pen of 3 on a rectangle 4 wide it would run from
    // l + 3 to l + 1, which counts as empty, so nothing is filled.
    if (brush_.style == TBrushStyle::bsSolid)
        fillSpan(target_, clipped(l + band, t + band, r - band, b - band, target_),
                 colorToRgb(brush_.color));
    const TColor drawn = colorToRgb(pen_.color);
    // The min and max keep a band wider than the rectangle from spilling over the opposite edge.
    // The four bands overlap at the corners, which is harmless as they share one colour.
    fillSpan(target_, clipped(l, t, r, std::min(t + band, b), target_), drawn);
    fillSpan(target_, clipped(l, std::max(b - band, t), r, b, target_), drawn);
    fillSpan(target_, clipped(l, t, std::min(l + band, r), b, target_), drawn);
    fillSpan(target_, clipped(std::max(r - band, l), t, r, b, target_), drawn);
}

void TCanvas::moveTo(int x, int y) {
    penPos_ = QPoint(x, y);
}

void TCanvas::plotPen(int x, int y, TColor drawn) {
    if (pen_.width <= 1) {
        target_.setPixel(x, y, drawn);
        return;
    }
    // Centres the square pen on the point. Width 3 gives -1 and covers x - 1 to x + 1; width 2
    // gives 0 and covers x and x + 1, so an even width has its extra pixel to the right and below.
    const std::int64_t from = -(pen_.width - 1) / 2;
    fillSpan(target_,
             clipped(x + from, y + from, x + from + pen_.width, y + from + pen_.width, target_),
             drawn);
}

void TCanvas::lineTo(int x, int y) {
    const TColor drawn = colorToRgb(pen_.color);
    const std::int64_t x0 = penPos_.x(), y0 = penPos_.y();
    // The position moves before the early return and the clipping, so it reaches the end point
    // even when nothing is drawn. The start was saved above.
    penPos_ = QPoint(x, y);
    const std::int64_t dx = x - x0, dy = y - y0;
    // The longer axis is the major one and advances by one pixel per step, which leaves no gaps;
    // the other coordinate is computed from the step. A tie goes to x.
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t steps = alongX ? std::llabs(dx) : std::llabs(dy); // the end is left out
    // Besides drawing nothing for a line of no length, this keeps the divisions by `steps` below
    // from dividing by zero.
    if (steps == 0) return;

    const std::int64_t stepMajor = (alongX ? dx : dy) > 0 ? 1 : -1;
    const std::int64_t major0 = alongX ? x0 : y0;
    const std::int64_t minor0 = alongX ? y0 : x0;
    const std::int64_t minorDelta = alongX ? dy : dx;
    const std::int64_t majorLimit = alongX ? target_.width() : target_.height();
    const std::int64_t reach = pen_.width; // a wide pen reaches a little past its centre

    // Only the steps whose major coordinate can touch the bitmap are walked, so a line that
    // runs far outside costs nothing.
    std::int64_t first = 0, last = steps - 1;
    // Gives the step at which the line reaches a major coordinate. As `stepMajor` is 1 or -1,
    // multiplying by it also undoes it: from 100 going down, coordinate 90 is step 10.
    const auto stepOf = [&](std::int64_t major) { return (major - major0) * stepMajor; };
    if (stepMajor > 0) {
        first = std::max(first, stepOf(-reach));
        last = std::min(last, stepOf(majorLimit + reach));
    } else {
        // A line running towards lower coordinates meets the far edge first, so the two limits
        // change places. If the line misses the bitmap along this axis, `first` ends up above
        // `last` and the loop does not run.
        first = std::max(first, stepOf(majorLimit + reach));
        last = std::min(last, stepOf(-reach));
    }
    for (std::int64_t k = first; k <= last; ++k) {
        // Midpoint rounding of the minor coordinate at step k.
        const std::int64_t scaled = 2 * k * minorDelta + steps;
        // Division in C++ truncates towards zero, so negative values are floored by hand. With k =
        // 1, `minorDelta` = -3 and `steps` = 4, `scaled` is -2 and the offset -(9 / 8) = -1, the
        // rounding of -0.75; plain division would give 0.
        const std::int64_t offset =
            scaled >= 0 ? scaled / (2 * steps) : -((-scaled + 2 * steps - 1) / (2 * steps));
        const std::int64_t major = major0 + k * stepMajor;
        const std::int64_t minor = minor0 + offset;
        const std::int64_t px = alongX ? major : minor;
        const std::int64_t py = alongX ? minor : major;
        // The loop limits bound the major axis only; a steep enough line can still be outside
        // along the minor one.
        if (px < -reach || py < -reach || px > target_.width() + reach ||
            py > target_.height() + reach)
            continue;
        plotPen(static_cast<int>(px), static_cast<int>(py), drawn);
    }
}

void TCanvas::draw(int x, int y, const TBitmap* source) {
    if (source == nullptr || source->empty() || target_.empty()) return;
    const Span span = clipped(x, y, std::int64_t{x} + source->width(),
                              std::int64_t{y} + source->height(), target_);
    if (span.empty()) return;
    // The part cut off at the left is skipped in the source as well: with x = -3 the span starts
    // at 0 and reading starts at source column 3.
    const int sourceLeft = span.left - x;
    const int count = span.right - span.left;
    const bool sourcePalette = isPaletteFormat(source->pixelFormat());

    if (isPaletteFormat(target_.pixelFormat())) {
        // An index has meaning only in its own bitmap's palette, so pixels pass as colours instead
        // of being copied as bytes.
        for (int row = span.top; row < span.bottom; ++row)
            for (int col = 0; col < count; ++col)
                target_.setPixel(span.left + col, row, source->pixel(sourceLeft + col, row - y));
        return;
    }

    QImage& out = target_.ownPixels();
    const QImage& in = source->image();
    // Converts each palette colour once, before the rows. With 256 entries, no 8-bit index can
    // fall outside the array.
    const std::array<std::uint32_t, 256> words =
        sourcePalette ? storedWordsOf(in.colorTable()) : std::array<std::uint32_t, 256>{};
    for (int row = span.top; row < span.bottom; ++row) {
        auto* dest = reinterpret_cast<quint32*>(out.scanLine(row)) + span.left;
        const uchar* src = in.constScanLine(row - y);
        if (sourcePalette) {
            for (int col = 0; col < count; ++col)
                dest[col] = words[src[sourceLeft + col]];
        } else {
            // Depends on both images holding 4-byte pixels in the same layout, so the visible part
            // of a row is copied unchanged.
            std::memcpy(dest, src + std::size_t(sourceLeft) * 4, std::size_t(count) * 4);
        }
    }
}
