// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/ExactShare.h"

#include "imaging/palette/RankedPalette.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The pixels held exactly, counted pixel by pixel.
std::int64_t pixelsOfPalette(const TBitmap& skin, const std::vector<TColor>& palette) {
    std::int64_t exact = 0;
    for (int y = 0; y < skin.height(); ++y)
        for (int x = 0; x < skin.width(); ++x)
            exact += std::ranges::find(palette, skin.pixel(x, y)) != palette.end();
    return exact;
}

TBitmap skinOf(int width, int height, const std::function<TColor(int, int)>& color) {
    TBitmap skin;
    skin.setSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            skin.setPixel(x, y, color(x, y));
    return skin;
}

// The palettes of the save, among them painted colours that rank far below the first 256 (each
// once in 3000 pixels, after colours of more), and painted colours the skin does not have, which
// the palette leaves out; and palettes given as they are, with a colour twice and colours the
// skin does not have. The save's palettes give the same count from the counts they are made from.
TEST(ExactShare, MatchesThePixelsCountedOneByOne) {
    const TColor rareA(0x123456), rareB(0x654321), absent(0x0F0F0F);
    const TBitmap many = skinOf(100, 60, [&](int x, int y) {
        if (x == 7 && y == 7) return rareA;
        if (x == 93 && y == 52) return rareB;
        return TColor((x / 2 + 50 * (y / 2)) * 37); // 1500 colours, 4 pixels each
    });
    const TBitmap few = skinOf(9, 4, [](int x, int y) { return TColor(x < 3 ? 0xFFFF : y * 99); });
    // 300,000 colours of one pixel each but the last row's, the rare ones in different workers'
    // stretches of the census.
    const TBitmap vast = skinOf(600, 501, [&](int x, int y) {
        if (x == 5 && y == 100) return rareA;
        if (x == 590 && y == 400) return rareB;
        return TColor(y == 500 ? x : x + 600 * y);
    });
    PaintedColors painted;
    for (const TColor color : {rareA, rareB, absent})
        painted.add(color);

    struct Case {
        const char* name;
        const TBitmap& skin;
        // A save's palette tells the pixels it holds exactly; a palette given as it is does not.
        std::function<std::vector<TColor>(const Tmakepalette&, std::int64_t* held)> palette;
        int workers = 1;
    };
    const Case cases[] = {
        {"the first 256", many,
         [](const Tmakepalette& c, std::int64_t* held) { return rankedPalette(c, {}, 1, held); }},
        {"painted colours far down", many,
         [&](const Tmakepalette& c, std::int64_t* held) {
             return rankedPalette(c, painted, 1, held);
         }},
        {"few colours, yellow filling up, a skin with yellow", few,
         [](const Tmakepalette& c, std::int64_t* held) { return rankedPalette(c, {}, 1, held); }},
        {"a colour twice, colours not in the skin", many,
         [&](const Tmakepalette& c, std::int64_t*) {
             return std::vector<TColor>{c.ColorAt(3), rareB, c.ColorAt(3), absent, clWhite};
         }},
        {"no colour", few,
         [](const Tmakepalette&, std::int64_t*) { return std::vector<TColor>{}; }},
        {"painted colours far down, looked for by several workers", vast,
         [&](const Tmakepalette& c, std::int64_t* held) {
             return rankedPalette(c, painted, 4, held);
         },
         4},
    };
    for (const Case& test : cases) {
        const Tmakepalette census(test.skin, 1);
        std::int64_t told = -1;
        const std::vector<TColor> palette = test.palette(census, &told);
        const std::int64_t expected = pixelsOfPalette(test.skin, palette);
        EXPECT_EQ(pixelsHeldExactly(census, palette, test.workers), expected) << test.name;
        if (told != -1) {
            EXPECT_EQ(told, expected) << test.name << ", told by the palette";
        }
    }
    const std::vector<TColor> withRare = rankedPalette(Tmakepalette(many, 1), painted);
    EXPECT_NE(std::ranges::find(withRare, rareB), withRare.end()) << "a painted colour is kept";
    EXPECT_EQ(pixelsHeldExactly(Tmakepalette(TBitmap(), 1), withRare), 0) << "no pixels";
}

// Whole percent rounded down in whole numbers: 29 of 100 pixels is 29 %, where 0.29 * 100 in
// floating point falls just short of 29.
TEST(ExactShare, PercentRoundsDownInWholeNumbers) {
    const struct {
        std::int64_t held, total;
        int percent;
    } cases[] = {{29, 100, 29}, {799, 1000, 79}, {999'999, 1'000'000, 99},
                 {5, 5, 100},   {0, 7, 0},       {0, 0, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(percentHeld(c.held, c.total), c.percent) << c.held << " of " << c.total;
}

} // namespace
