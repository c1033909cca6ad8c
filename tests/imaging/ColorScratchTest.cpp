// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/ColorScratch.h"

#include "imaging/census/detail/ColorCensus.h"
#include "imaging/census/pal.h"
#include "imaging/nearest/NearestPalette.h"
#include "imaging/palette/RankedPalette.h"

#include <gtest/gtest.h>
#include <vector>

// A thread that keeps its tables from one skin to the next gets, skin after skin, the census
// and the 8-bit copy that fresh tables give: nothing a skin counted is left for the next.

namespace {

// A bitmap of a colour a pixel, mixed over the whole table by an odd factor, beside a grey band
// of thousands of pixels (a count past 255). `factor` tells the bitmaps apart.
TBitmap manyColours(int side, std::uint32_t factor) {
    TBitmap bitmap;
    bitmap.setSize(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bitmap.setPixel(x, y,
                            x < side / 8 ? clGray
                                         : TColor(static_cast<std::int32_t>(
                                               (std::uint32_t(y * side + x) * factor) & 0xFFFFFF)));
    return bitmap;
}

// Three colours of hundreds of pixels each: counted by bands when shared out.
TBitmap fewColours() {
    TBitmap bitmap;
    bitmap.setSize(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            bitmap.setPixel(x, y, x < 70 ? clGray : (y < 50 ? clRed : TColor(0x123456)));
    return bitmap;
}

QImage eightBitCopy(const TBitmap& skin, const Tmakepalette& census, int workers,
                    ColorScratch* scratch) {
    TBitmap indexed;
    indexed.setPixelFormat(TPixelFormat::pf8bit);
    indexed.setPalette(rankedPalette(census));
    indexed.setSize(skin.width(), skin.height());
    copyNearest(skin, census, indexed, workers, scratch);
    return indexed.image();
}

TEST(ColorScratch, KeptTablesGiveWhatFreshOnesGiveSkinAfterSkin) {
    // The last is the first again, after skins of other colours.
    const TBitmap skins[] = {manyColours(256, 0x9E3779B1u), fewColours(),
                             manyColours(320, 0x85EBCA6Bu), manyColours(256, 0x9E3779B1u)};
    const std::size_t count = std::size(skins);
    // Each skin is also copied with the census of the next, which lacks most of its colours:
    // a colour left set from an earlier skin would pass for one of the census.
    std::vector<std::vector<TColorCount>> censuses;
    std::vector<QImage> copies, lackingCopies;
    for (std::size_t s = 0; s < count; ++s) {
        const Tmakepalette census(skins[s], 1);
        censuses.push_back(census.colors);
        copies.push_back(eightBitCopy(skins[s], census, 1, nullptr));
        lackingCopies.push_back(
            eightBitCopy(skins[s], Tmakepalette(skins[(s + 1) % count], 1), 1, nullptr));
    }
    for (int workers : {1, 2, 3, 8}) {
        ColorScratch scratch; // one thread's, as a batch worker keeps it
        for (std::size_t s = 0; s < count; ++s) {
            SCOPED_TRACE(testing::Message() << workers << " workers, skin " << s);
            const Tmakepalette census(skins[s], workers, &scratch);
            EXPECT_TRUE(census.colors == censuses[s]);
            EXPECT_TRUE(eightBitCopy(skins[s], census, workers, &scratch) == copies[s]);
            const Tmakepalette next(skins[(s + 1) % count], workers, &scratch);
            EXPECT_TRUE(eightBitCopy(skins[s], next, workers, &scratch) == lackingCopies[s]);
        }
    }
}

// A skin of four million colours fills so much of the tables that they are cleared in one sweep
// rather than colour by colour: the next skin, whose colours are all among them, still gets
// what fresh tables give.
TEST(ColorScratch, TablesSweptClearGiveWhatFreshOnesGive) {
    const TBitmap crowded = manyColours(2200, 0x9E3779B1u);
    const TBitmap next = manyColours(256, 0x9E3779B1u);
    const Tmakepalette nextCensus(next, 1);
    const QImage nextCopy = eightBitCopy(next, nextCensus, 1, nullptr);
    for (int workers : {1, 2}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        ColorScratch scratch;
        const Tmakepalette census(crowded, workers, &scratch);
        ASSERT_GE(census.Count(), 1 << 22);
        eightBitCopy(crowded, census, workers, &scratch);
        const Tmakepalette again(next, workers, &scratch);
        EXPECT_TRUE(again.colors == nextCensus.colors);
        EXPECT_TRUE(eightBitCopy(next, again, workers, &scratch) == nextCopy);
    }
}

} // namespace
