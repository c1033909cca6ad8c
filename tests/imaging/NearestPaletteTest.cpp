// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/nearest/NearestPalette.h"

#include "imaging/palette/PerceptualColor.h"
#include "support/CpuCodes.h"

#include <QList>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

QList<QRgb> qtTable(const std::vector<TColor>& palette) {
    QList<QRgb> table;
    for (TColor color : palette)
        table.append(toQRgb(color));
    return table;
}

struct NearestCase {
    std::string name;
    std::vector<TColor> palette;
    TColor color;
    int index;
};

TEST(NearestPalette, LeastSquaredDistanceAndTiesToTheLowestIndex) {
    const std::vector<NearestCase> cases = {
        {"exact colour", {clRed, clLime, clBlue}, clLime, 1},
        {"first of repeated entries", {clBlack, clYellow, clWhite, clYellow}, clYellow, 1},
        {"equal distance",
         {TColor::fromRgb(0, 0, 0), TColor::fromRgb(2, 0, 0)},
         TColor::fromRgb(1, 0, 0),
         0},
        {"equal distance on other channels",
         {TColor::fromRgb(10, 13, 10), TColor::fromRgb(13, 10, 10), TColor::fromRgb(10, 10, 13)},
         TColor::fromRgb(10, 10, 10),
         0},
        {"sum of squares, not largest channel",
         {TColor::fromRgb(100, 100, 100), TColor::fromRgb(106, 106, 106),
          TColor::fromRgb(109, 100, 100)},
         TColor::fromRgb(104, 104, 104),
         1},
        {"across cells",
         {TColor::fromRgb(15, 15, 15), TColor::fromRgb(40, 40, 40)},
         TColor::fromRgb(16, 16, 16),
         0},
        {"one entry far away", {clWhite}, clBlack, 0},
        // (3, 3, 3) is the far corner of its cell from the second entry and the near corner
        // from the first, exactly as far from both.
        {"tie at the edge of what can reach the cell",
         {TColor::fromRgb(6, 6, 6), TColor::fromRgb(0, 0, 0)},
         TColor::fromRgb(3, 3, 3),
         0},
    };
    for (const NearestCase& c : cases) {
        const NearestPalette nearest(c.palette);
        EXPECT_EQ(nearest.indexOf(c.color), c.index) << c.name;
        EXPECT_EQ(nearest.indicesOf({c.color}), std::vector<std::uint8_t>{std::uint8_t(c.index)})
            << c.name;
    }
}

// Against the plain search over every entry, on palettes spread out, clustered as a skin's
// ranked colours are, with repeated entries, and of every size a palette format has.
TEST(NearestPalette, AgreesWithTheSearchOverEveryEntry) {
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        const int size = std::vector{1, 2, 16, 256}[round % 4];
        const int spread = std::vector{255, 40, 6}[round % 3];
        const int centre = std::uniform_int_distribution(0, 255)(random);
        auto channel = [&] {
            return std::clamp(centre + std::uniform_int_distribution(-spread, spread)(random), 0,
                              255);
        };
        std::vector<TColor> palette;
        for (int i = 0; i < size; ++i)
            palette.push_back(i > 0 && i % 7 == 0
                                  ? palette[i / 2]
                                  : TColor::fromRgb(channel(), channel(), channel()));
        const QList<QRgb> table = qtTable(palette);
        std::vector<TColor> colors;
        for (int i = 0; i < 3000; ++i)
            colors.push_back(i % 5 == 0
                                 ? palette[i % palette.size()]
                                 : TColor(std::uniform_int_distribution(0, 0xFFFFFF)(random)));
        const NearestPalette nearest(palette);
        const std::vector<std::uint8_t> indices = nearest.indicesOf(colors, 1 + round % 4);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const int expected = nearestPaletteIndex(table, colors[i]);
            ASSERT_EQ(indices[i], expected)
                << "round " << round << ", colour " << colors[i].value();
            ASSERT_EQ(nearest.indexOf(colors[i]), expected) << "round " << round;
        }
    }
}

// 256 entries on a lattice of even coordinates in shuffled order, the last 16 repeating earlier
// ones: a colour of odd coordinates is as near to up to eight of them.
std::vector<TColor> latticeOfTies() {
    std::vector<TColor> palette;
    for (int red = 100; red < 116; red += 2)
        for (int green = 40; green < 56; green += 2)
            for (int blue = 200; blue < 208; blue += 2)
                palette.push_back(TColor::fromRgb(red, green, blue));
    std::mt19937 random(3);
    std::shuffle(palette.begin(), palette.end(), random);
    for (int i = 0; i < 16; ++i) // the later copy of a colour must never win its ties
        palette[255 - static_cast<std::size_t>(i)] = palette[static_cast<std::size_t>(i) * 5];
    return palette;
}

// Ties everywhere, each code path: colours filling whole cells round the lattice (measured cell
// by cell) and lone colours elsewhere (measured one by one), on the processor's best code and on
// the baseline code.
TEST(NearestPalette, TiesGoToTheLowestIndexOnEveryPath) {
    const std::vector<TColor> palette = latticeOfTies();
    std::mt19937 random(3);
    std::vector<TColor> colors;
    for (int red = 96; red < 120; ++red)
        for (int green = 36; green < 60; ++green)
            for (int blue = 196; blue < 212; ++blue)
                colors.push_back(TColor::fromRgb(red, green, blue));
    for (int i = 0; i < 2000; ++i)
        colors.push_back(TColor(std::uniform_int_distribution(0, 0xFFFFFF)(random)));
    const QList<QRgb> table = qtTable(palette);
    const NearestPalette nearest(palette);
    for (const CpuCode code : cpuCodesHere()) {
        SCOPED_TRACE(nameOf(code));
        const ScopedCpuCode chosen(code);
        const PicksOf picks(code);
        for (const int workers : {1, 3, 8}) {
            const std::vector<std::uint8_t> indices = nearest.indicesOf(colors, workers);
            for (std::size_t i = 0; i < colors.size(); ++i)
                ASSERT_EQ(indices[i], nearestPaletteIndex(table, colors[i]))
                    << workers << " workers, colour " << colors[i].value();
        }
        EXPECT_TRUE(picks.taken());
    }
}

// In the perceptual space, against the plain search with the distance worked out here: the
// boxes round the places of each cell's colours must never leave out the entry that wins.
TEST(NearestPalette, PerceptualAgreesWithTheSearchOverEveryEntry) {
    std::mt19937 random(5);
    for (int round = 0; round < 12; ++round) {
        const int spread = std::vector{255, 30, 4}[round % 3];
        const int centre = std::uniform_int_distribution(0, 255)(random);
        auto channel = [&] {
            return std::clamp(centre + std::uniform_int_distribution(-spread, spread)(random), 0,
                              255);
        };
        std::vector<TColor> palette;
        for (int i = 0; i < std::vector{1, 16, 256}[round % 3]; ++i)
            palette.push_back(TColor::fromRgb(channel(), channel(), channel()));
        std::vector<TColor> colors;
        for (int i = 0; i < 4000; ++i)
            colors.push_back(i % 2 == 0
                                 ? TColor::fromRgb(channel(), channel(), channel())
                                 : TColor(std::uniform_int_distribution(0, 0xFFFFFF)(random)));
        const NearestPalette nearest(palette, ColorSpace::Perceptual);
        const std::vector<std::uint8_t> indices = nearest.indicesOf(colors, 1 + round % 3);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const PerceptualColor place = perceptualOf(colors[i]);
            std::int64_t least = std::numeric_limits<std::int64_t>::max();
            int expected = 0;
            for (std::size_t e = 0; e < palette.size(); ++e) {
                const PerceptualColor entry = perceptualOf(palette[e]);
                const std::int64_t dl = entry.l - place.l, da = entry.a - place.a,
                                   db = entry.b - place.b;
                if (const std::int64_t d = dl * dl + da * da + db * db; d < least)
                    least = d, expected = static_cast<int>(e);
            }
            ASSERT_EQ(indices[i], expected)
                << "round " << round << ", colour " << colors[i].value();
            ASSERT_EQ(nearest.indexOf(colors[i]), expected) << "round " << round;
        }
    }
}

// A census of a quarter of all colours or more has the entries found for every colour, in it or
// not: each pixel still gets its nearest entry, ties to the lowest index, with the census of its
// own bitmap and with that of another bitmap of as many colours.
TEST(NearestPalette, CopyWithACensusOfMillionsOfColours) {
    auto crowded = [](std::uint32_t factor) { // 2^22 distinct colours: an odd factor mixes them
        TBitmap bitmap;
        bitmap.setSize(2048, 2048);
        for (int y = 0; y < 2048; ++y)
            for (int x = 0; x < 2048; ++x)
                bitmap.setPixel(x, y,
                                TColor(static_cast<std::int32_t>(
                                    (std::uint32_t(y * 2048 + x) * factor) & 0xFFFFFF)));
        return bitmap;
    };
    const TBitmap source = crowded(0x9E3779B1u);
    const Tmakepalette own(source, 8), other(crowded(0x85EBCA6Bu), 8);
    ASSERT_GE(own.Count(), 1 << 22);
    const std::vector<TColor> palette = latticeOfTies();
    const QList<QRgb> table = qtTable(palette);
    for (const auto& [census, workers] : {std::pair(&own, 8), {&own, 1}, {&other, 3}}) {
        TBitmap indexed;
        indexed.setPixelFormat(TPixelFormat::pf8bit);
        indexed.setPalette(palette);
        indexed.setSize(source.width(), source.height());
        copyNearest(source, *census, indexed, workers);
        for (int y = 0; y < source.height(); y += 7)
            for (int x = y % 61; x < source.width(); x += 61)
                ASSERT_EQ(indexed.image().pixelIndex(x, y),
                          nearestPaletteIndex(table, source.pixel(x, y)))
                    << workers << " workers, at " << x << "," << y;
    }
}

// The census given may lack colours of the bitmap (here it has none of them, or only its own);
// those are searched one by one. Bands of rows go to the workers.
TEST(NearestPalette, CopyGivesEachPixelItsNearestEntry) {
    const std::vector<TColor> palette = {clBlack, clRed, clWhite, clRed, clTeal};
    for (TPixelFormat format : {TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
        TBitmap source;
        source.setSize(5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                source.setPixel(x, y, TColor::fromRgb(x * 60, y * 100, (x * y * 40) & 255));
        source.setPixelFormat(format);
        for (const auto& [ownCensus, workers] : {std::pair(true, 1), {true, 2}, {false, 3}}) {
            TBitmap indexed;
            indexed.setPixelFormat(TPixelFormat::pf4bit);
            indexed.setPalette(palette);
            indexed.setSize(5, 3);

            copyNearest(source, Tmakepalette(ownCensus ? source : TBitmap(), 1), indexed, workers);

            const QList<QRgb> table = qtTable(indexed.palette());
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(indexed.image().pixelIndex(x, y),
                              nearestPaletteIndex(table, source.pixel(x, y)))
                        << bitsPerPixel(format) << " bits, " << workers << " workers, at " << x
                        << "," << y;
        }
    }
}

} // namespace
