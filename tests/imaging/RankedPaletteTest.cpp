// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/RankedPalette.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr TColor kYellow{0xFFFF};

TEST(RankedPalette, RankOrderThenYellow) {
    TBitmap skin;
    skin.setSize(6, 1);
    const TColor row[] = {clNavy, clTeal, clTeal, clGray, clGray, clGray};
    for (int x = 0; x < 6; ++x)
        skin.setPixel(x, 0, row[x]);
    std::vector<TColor> expected(256, kYellow);
    expected[0] = clGray;
    expected[1] = clTeal;
    expected[2] = clNavy;
    EXPECT_EQ(rankedPalette(Tmakepalette(skin, 1)), expected);
}

TEST(RankedPalette, FirstRanked256WhenThereAreMore) {
    for (int colors : {0, 255, 256, 300}) {
        TBitmap skin;
        skin.setSize(colors, 1);
        for (int x = 0; x < colors; ++x)
            skin.setPixel(x, 0, TColor(x * 40503));
        const Tmakepalette census(skin, 1);
        const std::vector<TColor> palette = rankedPalette(census);
        ASSERT_EQ(palette.size(), 256u);
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(palette[i], i < colors ? census.ColorAt(i) : kYellow)
                << colors << " colours, entry " << i;
    }
}

// A skin of `colors` colours of 1 to `mostPixels` pixels each, the pixels in shuffled order, and
// `painted` of its colours painted, with two the skin does not have.
struct TiedSkin {
    TBitmap skin;
    PaintedColors painted;
};

TiedSkin tiedSkin(int colors, int mostPixels, int painted) {
    std::mt19937 random(static_cast<unsigned>(colors + painted));
    // Odd multiples modulo 2^24: each index a colour of its own.
    const auto colorOf = [](int j) {
        return TColor(
            static_cast<std::int32_t>((static_cast<std::uint32_t>(j) * 0x9E3779u) & 0xFFFFFFu));
    };
    std::vector<TColor> pixels;
    for (int j = 0; j < colors; ++j)
        pixels.insert(pixels.end(), std::uniform_int_distribution(1, mostPixels)(random),
                      colorOf(j));
    std::shuffle(pixels.begin(), pixels.end(), random);
    TiedSkin tied;
    const int width = 1000, height = static_cast<int>(pixels.size() + width - 1) / width;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                  pixels.front());
    tied.skin.setSize(width, height);
    for (int p = 0; p < width * height; ++p)
        tied.skin.setPixel(p % width, p / width, pixels[static_cast<std::size_t>(p)]);
    for (int k = 0; k < painted; ++k)
        tied.painted.add(colorOf(std::uniform_int_distribution(0, colors - 1)(random)));
    tied.painted.add(colorOf(colors));
    tied.painted.add(colorOf(colors + 1));
    return tied;
}

// Painted colours of equal counts far down the ranking, most of them not where the census put
// them once the greater counts have their places: the kept colours and the palette are those
// that reading the whole ranking gives.
TEST(RankedPalette, PaintedColoursOfEqualCountsInRankOrder) {
    struct Case {
        const char* name;
        int colors, mostPixels, painted, workers;
    };
    const Case cases[] = {
        {"a few painted", 3000, 4, 12, 1},
        {"more painted than are kept", 3000, 4, 400, 1},
        {"one or two pixels each", 5000, 2, 60, 1},
        {"the census looked through by several workers", 150000, 3, 90, 4},
    };
    for (const Case& c : cases) {
        const TiedSkin tied = tiedSkin(c.colors, c.mostPixels, c.painted);
        const Tmakepalette whole(tied.skin, 1);
        std::vector<KeptPaintedColor> expected;
        for (std::int32_t i = 0; i < whole.Count() && expected.size() < 128; ++i)
            if (tied.painted.contains(whole.ColorAt(i)))
                expected.push_back({whole.ColorAt(i),
                                    whole.ranked[static_cast<std::size_t>(i)].count,
                                    i < 256 ? i : -1});
        std::vector<TColor> palette;
        std::size_t others = 256 - expected.size(), kept = 0;
        for (std::int32_t i = 0; palette.size() < 256; ++i) {
            const bool isKept = kept < expected.size() && whole.ColorAt(i) == expected[kept].color;
            if (isKept) ++kept;
            if (isKept || (others > 0 && others--)) palette.push_back(whole.ColorAt(i));
        }

        const Tmakepalette census(tied.skin, c.workers);
        EXPECT_EQ(keptPaintedColors(census, tied.painted, c.workers), expected) << c.name;
        EXPECT_EQ(rankedPalette(Tmakepalette(tied.skin, c.workers), tied.painted, c.workers),
                  palette)
            << c.name;
    }
}

} // namespace
