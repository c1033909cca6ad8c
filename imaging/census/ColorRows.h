// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/image/Bitmap.h"

#include <array>
#include <cstdint>
#include <vector>

// Runs `row(y, words, width)` for each row y from `firstRow` up to (not including) `endRow`,
// with the row's pixels as words whose low 24 bits are the pixel's TColor, the same value
// pixel() gives. The direct formats hand over their stored words as they stand (the high byte
// is not zero and must be masked off); the palette formats look each index up in the palette.
template <class RowFunction>
void forEachColorRow(const TBitmap& bitmap, int firstRow, int endRow, RowFunction&& row) {
    if (bitmap.empty()) return;
    const QImage& image = bitmap.image();
    const int width = bitmap.width();
    if (!isPaletteFormat(bitmap.pixelFormat())) {
        for (int y = firstRow; y < endRow; ++y)
            row(y, reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)), width);
        return;
    }
    std::array<std::uint32_t, 256> colorOf{}; // an index past the palette is never stored
    const std::vector<TColor> palette = bitmap.palette();
    for (std::size_t i = 0; i < palette.size() && i < colorOf.size(); ++i)
        colorOf[i] = static_cast<std::uint32_t>(palette[i].value());
    std::vector<std::uint32_t> words(static_cast<std::size_t>(width));
    for (int y = firstRow; y < endRow; ++y) {
        const uchar* indices = image.constScanLine(y);
        for (int x = 0; x < width; ++x)
            words[static_cast<std::size_t>(x)] = colorOf[indices[x]];
        row(y, words.data(), width);
    }
}

// The rows of the band `band` of `bands` bands of about equal height.
inline int bandStart(const TBitmap& bitmap, int band, int bands) {
    return static_cast<int>(std::int64_t(bitmap.height()) * band / bands);
}
