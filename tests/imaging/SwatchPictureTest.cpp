// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/SwatchPicture.h"

#include "platform/image/Canvas.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The swatches as the palette window drew them before: a canvas rectangle each.
void drawWithCanvas(TBitmap& picture, const std::vector<TColorCount>& colors, int side,
                    int perRow) {
    TCanvas& canvas = picture.canvas();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const int left = static_cast<int>(i) % perRow * side;
        const int top = static_cast<int>(i) / perRow * side;
        canvas.pen().color = clBlack;
        canvas.brush().color = colors[i].color;
        canvas.rectangle(left, top, left + side, top + side);
    }
}

TBitmap pictureOf(int width, int height, TPixelFormat format) {
    TBitmap picture;
    picture.setWidth(width);
    picture.setHeight(height);
    picture.setPixelFormat(format);
    return picture;
}

// Pixel for pixel the picture the canvas draws: full and short last rows, black and white
// swatches beside the outline, and pictures that cut the grid off at the right or the bottom.
TEST(SwatchPicture, SameAsTheCanvasRectangles) {
    struct Case {
        std::string name;
        int colours, width, height, side, perRow;
        TPixelFormat format;
    };
    const std::vector<Case> cases = {
        {"the palette window's grid, last row short", 37, 160, 30, 10, 16, TPixelFormat::pf24bit},
        {"one row, 32 bits", 5, 160, 10, 10, 16, TPixelFormat::pf32bit},
        {"more swatches than rows", 100, 160, 25, 10, 16, TPixelFormat::pf24bit},
        {"narrower than the grid", 20, 47, 40, 10, 8, TPixelFormat::pf24bit},
        {"swatches of 3 pixels", 11, 12, 9, 3, 4, TPixelFormat::pf24bit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TColorCount> colors;
        for (int i = 0; i < c.colours; ++i)
            colors.push_back({TColor(i == 0   ? 0x000000
                                     : i == 1 ? 0xFFFFFF
                                              : (i * 0x10325F) & 0xFFFFFF),
                              1});
        TBitmap expected = pictureOf(c.width, c.height, c.format);
        drawWithCanvas(expected, colors, c.side, c.perRow);
        TBitmap drawn = pictureOf(c.width, c.height, c.format);
        drawSwatches(drawn, colors, c.side, c.perRow);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(drawn.pixel(x, y), expected.pixel(x, y)) << "at " << x << ", " << y;
        EXPECT_TRUE(drawn.image() == expected.image());
    }
}

} // namespace
