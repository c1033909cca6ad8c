// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/RankedPalette.h"

#include <gtest/gtest.h>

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

} // namespace
