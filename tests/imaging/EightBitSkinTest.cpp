// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/EightBitSkin.h"

#include "imaging/RankedPalette.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

namespace {

// 600 colours, each once but the first 300 twice: a painted colour of low rank keeps its entry,
// and every pixel gets the nearest entry of the ranked palette.
TEST(EightBitSkin, RankedPaletteAndTheNearestEntryOfEveryPixel) {
    TBitmap skin;
    skin.setSize(900, 1);
    for (int x = 0; x < 900; ++x)
        skin.setPixel(x, 0, TColor((x % 600) * 27'961));
    const TColor painted = skin.pixel(599, 0);
    PaintedColors paintedColors;
    paintedColors.add(painted);
    const Tmakepalette census(skin, 1);

    bool paletteMadeFirst = false;
    const TBitmap indexed =
        eightBitSkin(skin, census, paintedColors, 1, nullptr, [&] { paletteMadeFirst = true; });
    EXPECT_TRUE(paletteMadeFirst);
    const std::vector<TColor> palette = rankedPalette(census, paintedColors);
    EXPECT_EQ(indexed.pixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(indexed.palette(), palette);
    ASSERT_EQ(std::pair(indexed.width(), indexed.height()), std::pair(900, 1));
    for (int x = 0; x < 900; ++x)
        ASSERT_EQ(indexed.pixel(x, 0), nearestEntry(palette, skin.pixel(x, 0))) << "pixel " << x;
    EXPECT_EQ(indexed.pixel(599, 0), painted);
}

} // namespace
