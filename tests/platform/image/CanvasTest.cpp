// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/Bitmap.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// A small white 24-bit bitmap to draw on.
TBitmap whiteBitmap(int width, int height) {
    // Nothing is painted here: the white background that the tests expect is what setSize leaves
    // in a new bitmap.
    TBitmap bitmap;
    bitmap.setSize(width, height);
    return bitmap;
}

// The bitmap as rows of characters: '.' white, '#' the given colour, '?' anything else.
std::string picture(const TBitmap& bitmap, TColor ink) {
    // Rows run from top to bottom and each ends in a newline, the last included, so expected
    // strings need the final "\n" too.
    std::string rows;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const TColor c = bitmap.pixel(x, y);
            // White is tested first, so an ink of clWhite would show as '.' and never as '#'.
            rows += c == clWhite ? '.' : c == ink ? '#' : '?';
        }
        rows += '\n';
    }
    return rows;
}

TEST(Canvas, RectangleLeavesOutRightAndBottomEdgesInEitherCornerOrder) {
    // QRect keeps the two points as given, without sorting them, so the second pass really hands
    // over 4, 3, 1, 1. Both passes must cover columns 1 to 3 and rows 1 to 2.
    for (const QRect corners :
         {QRect(QPoint(1, 1), QPoint(4, 3)), QRect(QPoint(4, 3), QPoint(1, 1))}) {
        TBitmap bitmap = whiteBitmap(6, 5);
        TCanvas& canvas = bitmap.canvas();
        canvas.pen().color = clRed;
        canvas.brush().style = TBrushStyle::bsClear;
        canvas.rectangle(corners.left(), corners.top(), corners.right(), corners.bottom());
        EXPECT_EQ(picture(bitmap, clRed), "......\n"
                                          ".###..\n"
                                          ".###..\n"
                                          "......\n"
                                          "......\n");
    }
}

TEST(Canvas, RectangleFillsInsideWithBrushAndOutlineWithPen) {
    TBitmap bitmap = whiteBitmap(5, 5);
    TCanvas& canvas = bitmap.canvas();
    canvas.pen().color = clRed;
    canvas.brush().color = clBlue;
    // This covers columns 0 to 4 and rows 0 to 3. The outline's last corner is therefore (4, 3),
    // the brush fills columns 1 to 3 of rows 1 and 2, and row 4 stays white.
    canvas.rectangle(0, 0, 5, 4);
    EXPECT_EQ(bitmap.pixel(0, 0), clRed);
    EXPECT_EQ(bitmap.pixel(4, 3), clRed);
    EXPECT_EQ(bitmap.pixel(1, 1), clBlue);
    EXPECT_EQ(bitmap.pixel(3, 2), clBlue);
    EXPECT_EQ(bitmap.pixel(2, 4), clWhite);
}

TEST(Canvas, EmptyRectangleDrawsNothingAndSizeOneIsOnePixel) {
    TBitmap bitmap = whiteBitmap(4, 4);
    TCanvas& canvas = bitmap.canvas();
    canvas.pen().color = clRed;
    canvas.rectangle(2, 2, 2, 2);
    // No width is enough to make a rectangle empty, even with a height of three.
    canvas.rectangle(1, 0, 1, 3);
    EXPECT_EQ(picture(bitmap, clRed), "....\n....\n....\n....\n");
    // From 1 to 2 is one column and one row, and that single pixel belongs to the outline, so it
    // takes the pen's colour.
    canvas.rectangle(1, 1, 2, 2);
    EXPECT_EQ(picture(bitmap, clRed), "....\n.#..\n....\n....\n");
}

TEST(Canvas, LineLeavesOutItsEndPoint) {
    TBitmap bitmap = whiteBitmap(5, 4);
    TCanvas& canvas = bitmap.canvas();
    canvas.pen().color = clLime;
    canvas.moveTo(1, 1);
    canvas.lineTo(2, 1); // a one-pixel line sets one pixel
    canvas.moveTo(4, 0);
    // Rows 0 to 2 are drawn; (4, 3) stays white.
    canvas.lineTo(4, 3);
    canvas.moveTo(0, 3);
    canvas.lineTo(3, 3);
    EXPECT_EQ(picture(bitmap, clLime), "....#\n"
                                       ".#..#\n"
                                       "....#\n"
                                       "###..\n");
    // The pen rests on the end point although that pixel was not drawn, so a following lineTo
    // would start by drawing it.
    EXPECT_EQ(canvas.penPos(), QPoint(3, 3));
}

TEST(Canvas, LinesFarOutsideAreClippedAtOnce) {
    TBitmap bitmap = whiteBitmap(3, 3);
    TCanvas& canvas = bitmap.canvas();
    canvas.pen().color = clLime;
    // The ends lie 4,000,000,000 apart, more than a signed 32-bit integer holds, so the clipping
    // can't rely on an int difference. The second line runs upwards, to cover the opposite
    // direction.
    canvas.moveTo(-2000000000, 1);
    canvas.lineTo(2000000000, 1);
    canvas.moveTo(1, 2000000000);
    canvas.lineTo(1, -2000000000);
    EXPECT_EQ(picture(bitmap, clLime), ".#.\n###\n.#.\n");
}

// Every negative value draws black with the pen, the brush and a pixel: -1, what a read outside
// an image gives, as much as any other, such as the values that stood for a platform's system
// colours (0x80000000 and up); the high byte of a positive value is left out.
TEST(Canvas, NegativeColoursDrawBlack) {
    const struct {
        TColor color, drawn;
    } cases[] = {
        {clOutside, clBlack},
        {TColor(-2), clBlack},
        {TColor(static_cast<std::int32_t>(0x80000005u)), clBlack},
        {TColor(std::numeric_limits<std::int32_t>::min()), clBlack},
        {TColor(0x7F123456), TColor(0x123456)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color.value());
        TBitmap bitmap = whiteBitmap(3, 1);
        TCanvas& canvas = bitmap.canvas();
        canvas.pen().color = c.color;
        canvas.brush().color = c.color;
        canvas.rectangle(0, 0, 2, 1);
        // The rectangle ends before column 2, which leaves this pixel to setPixel alone.
        canvas.setPixel(2, 0, c.color);
        // Comparing with the drawn colour makes a pixel that reads back as the raw negative value
        // show as '?'.
        EXPECT_EQ(picture(bitmap, c.drawn), "###\n");
    }
}

TEST(Canvas, DrawCopiesTheWholeBitmapClipped) {
    TBitmap source = whiteBitmap(3, 2);
    // All eighteen channel bytes differ, so a swapped channel or a misplaced pixel can't go
    // unnoticed.
    const TColor colors[] = {TColor(0x010203), TColor(0x040506), TColor(0x070809),
                             TColor(0x0A0B0C), TColor(0x0D0E0F), TColor(0x101112)};
    for (int i = 0; i < 6; ++i)
        source.setPixel(i % 3, i / 3, colors[i]);
    TBitmap target = whiteBitmap(4, 3);
    // Source pixel (x, y) lands on (x + 2, y - 1). Source row 0 falls above the target and column
    // 2 falls on column 4, past its right edge, so just colors[3] and colors[4] arrive.
    target.canvas().draw(2, -1, &source);
    EXPECT_EQ(target.pixel(2, 0), colors[3]);
    EXPECT_EQ(target.pixel(3, 0), colors[4]);
    EXPECT_EQ(target.pixel(1, 0), clWhite);
    EXPECT_EQ(target.pixel(2, 1), clWhite);

    TBitmap palette = source;
    palette.setPixelFormat(TPixelFormat::pf8bit);
    palette.setPalette({colors[0], colors[1], colors[2], colors[3], colors[4], colors[5]});
    // The pixels are written again once the palette holds all six colours, so each has an entry of
    // its own.
    for (int i = 0; i < 6; ++i)
        palette.setPixel(i % 3, i / 3, colors[i]);
    TBitmap fromPalette = whiteBitmap(3, 2);
    // The target is not in the 8-bit format, so drawing has to turn palette indices back into
    // colours.
    fromPalette.canvas().draw(0, 0, &palette);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fromPalette.pixel(i % 3, i / 3), colors[i]);

    TBitmap empty;
    // Neither an empty bitmap nor a null pointer may draw or fail. Pixel (0, 0) was outside the
    // first draw, so it must still be white.
    target.canvas().draw(0, 0, &empty);
    target.canvas().draw(0, 0, nullptr);
    EXPECT_EQ(target.pixel(0, 0), clWhite);
}

} // namespace
