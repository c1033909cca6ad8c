// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/SwatchPicture.h"

#include "platform/image/PixelWord.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace {

// The stored word of a colour in a direct-format row.
std::uint32_t wordOf(TColor color) {
    return storedWord(colorToRgb(color));
}

} // namespace

void drawSwatches(TBitmap& picture, std::span<const TColorCount> colors, int side, int perRow) {
    if (picture.empty() || colors.empty() || side <= 0 || perRow <= 0) return;
    assert(!isPaletteFormat(picture.pixelFormat()));
    QImage& image = picture.ownPixels();
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const std::uint32_t outline = wordOf(clBlack);
    const int width = picture.width(), height = picture.height();
    const auto count = static_cast<std::int64_t>(colors.size());
    // Rounded up so that a part-filled last row counts: 10 colours at 4 per row make 3 rows, and
    // `inRow` is 2 in the last.
    const std::int64_t rows = (count + perRow - 1) / perRow;
    // The product is taken in 64 bits and the loop ends at the first row below the picture, so
    // `top` always fits an int.
    for (std::int64_t row = 0; row < rows && row * side < height; ++row) {
        const auto top = static_cast<int>(row * side);
        const int inRow = static_cast<int>(std::min<std::int64_t>(perRow, count - row * perRow));
        for (int dy = 0; dy < side && top + dy < height; ++dy) {
            auto* line = reinterpret_cast<std::uint32_t*>(bits + stride * (top + dy));
            const bool edgeRow = dy == 0 || dy == side - 1;
            for (int column = 0; column < inRow; ++column) {
                // Also 64-bit, since a far column times `side` could overflow an int; later
                // columns lie further right, so the first one past the edge ends the line.
                const std::int64_t left = std::int64_t(column) * side;
                if (left >= width) break;
                const int right = static_cast<int>(std::min<std::int64_t>(left + side, width));
                const std::uint32_t fill =
                    edgeRow ? outline
                            : wordOf(colors[static_cast<std::size_t>(row * perRow + column)].color);
                std::fill(line + left, line + right, fill);
                line[left] = outline;
                // A swatch cut off by the picture's right edge gets no right outline: at width 10
                // and side 4, the third swatch covers only columns 8 and 9, with its left outline
                // at 8.
                if (left + side <= width) line[left + side - 1] = outline;
            }
        }
    }
}
