// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/ZoomCells.h"

#include "imaging/census/ColorRows.h"
#include "platform/image/Canvas.h"
#include "platform/image/PixelWord.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

int zoomHalfWidth(int zoom) {
    return zoom % 2 == 0 ? 100 / zoom : (zoom + 100) / zoom;
}

namespace {

// The colour the view shows at a point, -1 outside it; 64-bit so no point can overflow.
TColor viewPixel(const TBitmap& view, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= view.width() || y >= view.height()) return TColor(-1);
    return view.pixel(static_cast<int>(x), static_cast<int>(y));
}

// Palette targets store the nearest colour of a cell, which the canvas works out.
void drawCellsThroughCanvas(TBitmap& target, const TBitmap& view, std::int64_t left,
                            std::int64_t top, int columns, int rows, int zoom) {
    TCanvas& canvas = target.canvas();
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            canvas.fillRect(i * zoom, j * zoom, i * zoom + zoom, j * zoom + zoom,
                            viewPixel(view, left + i, top + j));
}

const quint32 kBlackWord = storedWord(clBlack);

} // namespace

void drawZoomCells(TBitmap& target, const TBitmap& view, QPoint centre, int zoom) {
    if (zoom < 1 || target.empty()) return;
    const int f = zoomHalfWidth(zoom);
    const int columns = 2 * f + 1;
    const int rows = f + 1;
    const std::int64_t left = std::int64_t{centre.x()} - f;
    const std::int64_t top = std::int64_t{centre.y()} - f / 2;
    if (isPaletteFormat(target.pixelFormat())) {
        drawCellsThroughCanvas(target, view, left, top, columns, rows, zoom);
        return;
    }
    // The grid is at most 30 x 203 cells and the factor at most 30, so products fit an int.
    const int coveredWidth = std::min(columns * zoom, target.width());
    const int coveredHeight = std::min(rows * zoom, target.height());
    const int shownRows = (coveredHeight + zoom - 1) / zoom;
    QImage& image = target.ownPixels();
    std::vector<quint32> line(static_cast<std::size_t>(coveredWidth));
    // One pixel row of cells from a view row's words (null for a row outside the view), copied
    // down the cell's height.
    auto writeCellRow = [&](int j, const std::uint32_t* words) {
        for (int i = 0; i * zoom < coveredWidth; ++i) {
            const std::int64_t viewX = left + i;
            const bool inView = words && viewX >= 0 && viewX < view.width();
            const quint32 word = inView ? storedWord(colorBits(words[viewX])) : kBlackWord;
            std::fill(line.begin() + std::ptrdiff_t{i} * zoom,
                      line.begin() + std::min(i * zoom + zoom, coveredWidth), word);
        }
        const int bottom = std::min(j * zoom + zoom, coveredHeight);
        for (int y = j * zoom; y < bottom; ++y)
            std::memcpy(image.scanLine(y), line.data(), line.size() * sizeof(quint32));
    };
    const auto firstInView = static_cast<int>(std::clamp<std::int64_t>(top, 0, view.height()));
    const auto endInView =
        static_cast<int>(std::clamp<std::int64_t>(top + shownRows, 0, view.height()));
    for (int j = 0; j < shownRows; ++j)
        if (top + j < firstInView || top + j >= endInView) writeCellRow(j, nullptr);
    forEachColorRow(view, firstInView, endInView, [&](int y, const std::uint32_t* words, int) {
        writeCellRow(static_cast<int>(y - top), words);
    });
}
