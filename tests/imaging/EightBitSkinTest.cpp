// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/EightBitSkin.h"

#include "imaging/palette/RankedPalette.h"
#include "support/Pixels.h"

#include <QTemporaryDir>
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

    const TBitmap indexed = eightBitSkin(skin, census, paintedColors, 1);
    const std::vector<TColor> palette = rankedPalette(census, paintedColors);
    EXPECT_EQ(indexed.pixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(indexed.palette(), palette);
    ASSERT_EQ(std::pair(indexed.width(), indexed.height()), std::pair(900, 1));
    for (int x = 0; x < 900; ++x)
        ASSERT_EQ(indexed.pixel(x, 0), nearestEntry(palette, skin.pixel(x, 0))) << "pixel " << x;
    EXPECT_EQ(indexed.pixel(599, 0), painted);
}

// The palette is made before the pixels are copied: the copy sees the skin as `paletteMade`
// left it, here repainted in one colour of the palette.
TEST(EightBitSkin, PaletteMadeRunsBeforeThePixelsAreCopied) {
    for (const PaletteKind kind : {PaletteKind::Frequent, PaletteKind::Perceptual}) {
        TBitmap skin;
        skin.setSize(600, 1);
        for (int x = 0; x < 600; ++x)
            skin.setPixel(x, 0, TColor(x * 27'961));
        const TColor kept = skin.pixel(0, 0);
        const Tmakepalette census(skin, 1);
        int calls = 0;
        const TBitmap indexed = eightBitSkin(
            skin, census, PaintedColors(), 1, nullptr,
            [&] {
                ++calls;
                for (int x = 0; x < 600; ++x)
                    skin.setPixel(x, 0, kept);
            },
            kind);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(pixelsOf(indexed), std::vector<TColor>(600, kept))
            << (kind == PaletteKind::Frequent ? "frequent" : "perceptual");
    }
}

// 300 colours, 44 more than a palette holds: the file holds the palette the save returns and
// every pixel's nearest entry; the skin becomes the file's picture only where it is read back.
// The result counts the pixels the palette holds exactly: 256 colours of two pixels each.
TEST(EightBitSave, TheFileHoldsThePaletteReturnedAndTheSkinIsReadBackWhereAsked) {
    for (const bool readBack : {true, false}) {
        TBitmap skin;
        skin.setSize(300, 2);
        for (int x = 0; x < 300; ++x) {
            skin.setPixel(x, 0, TColor(x * 27'961));
            skin.setPixel(x, 1, TColor(x * 27'961));
        }
        const TBitmap painted = skin;
        const Tmakepalette census(skin, 1);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("saved.bmp"));
        EightBitSave how;
        how.readBack = readBack;
        how.countExact = !readBack; // as gorvik-batch asks, which reads nothing back
        const SavedSkin result = saveEightBitSkin(skin, census, PaintedColors(), file, how);
        const std::vector<TColor> palette = result.palette();

        EXPECT_EQ(palette, rankedPalette(census, PaintedColors())) << readBack;
        EXPECT_EQ(result.exactPixels,
                  readBack ? std::nullopt : std::optional<std::int64_t>(2 * 256))
            << readBack;
        TBitmap saved;
        saved.loadFromFile(file);
        EXPECT_EQ(saved.pixelFormat(), TPixelFormat::pf8bit) << readBack;
        EXPECT_EQ(saved.palette(), palette) << readBack;
        std::vector<TColor> nearest;
        for (const TColor color : pixelsOf(painted))
            nearest.push_back(nearestEntry(palette, color));
        EXPECT_EQ(pixelsOf(saved), nearest) << readBack;
        EXPECT_EQ(pixelsOf(skin), readBack ? nearest : pixelsOf(painted)) << readBack;
        EXPECT_EQ(skin.pixelFormat(), TPixelFormat::pf24bit) << readBack;
    }
}

} // namespace
