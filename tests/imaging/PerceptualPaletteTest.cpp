// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/PerceptualPalette.h"

#include "imaging/EightBitSkin.h"
#include "imaging/PerceptualColor.h"
#include "imaging/RankedPalette.h"
#include "support/Pixels.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <string>

namespace {

// The places of some colours worked out by hand from the sRGB and CIELAB formulas: lightness
// as in CIELAB, the chroma drawn in to ln(1 + 0.045 C) / 0.045 with the hue kept.
TEST(PerceptualColor, PlacesOfKnownColours) {
    const struct {
        TColor color;
        double lightness, chroma, hueDegrees;
    } cases[] = {
        {clWhite, 100, 0, 0},
        {clBlack, 0, 0, 0},
        {TColor::fromRgb(128, 128, 128), 53.585, 0, 0},
        {clRed, 53.241, 38.701, 39.999},
        {clBlue, 32.297, 43.302, -53.717},                       // CIELAB a 79.19, b -107.86
        {TColor::fromRgb(255, 255, 0), 97.139, 37.310, 102.851}, // a -21.55, b 94.48
    };
    for (const auto& c : cases) {
        const PerceptualColor place = perceptualOf(c.color);
        constexpr double units = kPerceptualUnits;
        EXPECT_NEAR(place.l / units, c.lightness, 0.02) << c.color.value();
        EXPECT_NEAR(std::hypot(place.a, place.b) / units, c.chroma, 0.05) << c.color.value();
        if (c.chroma > 0) {
            EXPECT_NEAR(std::atan2(place.b, place.a) * 180 / std::numbers::pi, c.hueDegrees, 0.1)
                << c.color.value();
        }
    }
}

std::int64_t distance(const PerceptualColor& a, const PerceptualColor& b) {
    const std::int64_t dl = a.l - b.l, da = a.a - b.a, db = a.b - b.b;
    return dl * dl + da * da + db * db;
}
std::int64_t distance(TColor p, TColor q) {
    return distance(perceptualOf(p), perceptualOf(q));
}

// A place turned back gives the colour it came from, over the whole cube, or one within an
// eighth of a unit of it (neighbouring colours lie a few hundredths of a unit apart in places).
TEST(PerceptualColor, EveryColourComesBackFromItsPlace) {
    for (int red = 0; red < 256; red += 5)
        for (int green = 0; green < 256; green += 3)
            for (int blue = 0; blue < 256; blue += 7) {
                const TColor color = TColor::fromRgb(red, green, blue);
                const PerceptualColor p = perceptualOf(color);
                ASSERT_LE(distance(colorAt(p.l, p.a, p.b), color),
                          kPerceptualUnits * kPerceptualUnits / 64)
                    << red << "," << green << "," << blue;
            }
}

TBitmap skinOf(int width, int height, const std::function<TColor(int, int)>& colorAt) {
    TBitmap skin;
    skin.setSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            skin.setPixel(x, y, colorAt(x, y));
    return skin;
}

struct PaletteCase {
    std::string name;
    TBitmap skin;
    std::vector<TColor> painted; // added to the painted colours, present in the skin or not
    std::vector<TColor> exact;   // must be entries, exactly
};

// A grainy olive coat: a few thousand colours round one.
TColor grain(std::mt19937& random, int red, int green, int blue, int strength) {
    std::uniform_int_distribution<int> noise(-strength, strength);
    return TColor::fromRgb(std::clamp(red + noise(random), 0, 255),
                           std::clamp(green + noise(random), 0, 255),
                           std::clamp(blue + noise(random), 0, 255));
}

std::vector<PaletteCase> paletteCases() {
    std::mt19937 random(3);
    std::vector<PaletteCase> cases;
    cases.push_back(
        {"200 colours: the frequency palette",
         skinOf(40, 30, [](int x, int y) { return TColor::fromRgb(x * 5, y, (x * y) % 5 * 9); }),
         {},
         {}});
    // Marks in seven colours, each on a few pixels of a coat of thousands of colours.
    const std::vector<TColor> marks = {TColor::fromRgb(250, 210, 20),  TColor::fromRgb(200, 20, 30),
                                       TColor::fromRgb(255, 255, 255), TColor::fromRgb(10, 10, 10),
                                       TColor::fromRgb(30, 60, 160),   TColor::fromRgb(93, 101, 71),
                                       TColor::fromRgb(240, 240, 241)};
    cases.push_back({"painted colours locked",
                     skinOf(120, 80,
                            [&](int x, int y) {
                                if (y == 40 && x < 14)
                                    return marks[static_cast<std::size_t>(x / 2)];
                                return grain(random, 92, 100, 70, 12);
                            }),
                     {marks.begin(), marks.end()},
                     {marks.begin(), marks.end()}});
    cases.back().painted.push_back(TColor::fromRgb(1, 2, 3)); // painted, then painted over
    // A small red decal, every other pixel its flat colour and the others a shade lighter: the
    // flat red holds half of its cluster, whose mean lies off it. The 128 painted colours of the
    // top row leave the coat and the decal few entries, so the decal gets a single one.
    const TColor decal = TColor::fromRgb(187, 41, 52);
    cases.push_back({"flat decal colour snaps",
                     skinOf(160, 100,
                            [&](int x, int y) {
                                const int dx = x - 80, dy = y - 50;
                                if (y == 0 && x < 128) return TColor::fromRgb(0, 2 * x, 255);
                                if (dx * dx + dy * dy >= 20) return grain(random, 92, 100, 70, 30);
                                if ((x + y) % 2 == 0) return decal;
                                return grain(random, 189, 43, 54, 1);
                            }),
                     {},
                     {decal}});
    for (int x = 0; x < 128; ++x)
        cases.back().painted.push_back(TColor::fromRgb(0, 2 * x, 255));
    // 256 colours and 20 more on a pixel each: the 256 are kept, as the frequency palette keeps
    // them, and the 20 take their nearest.
    auto common = [](int j) { return TColor::fromRgb(j, 255 - j, (j * 7) % 256); };
    std::vector<TColor> commonColors;
    for (int j = 0; j < 256; ++j)
        commonColors.push_back(common(j));
    cases.push_back({"a few colours past 256",
                     skinOf(100, 100,
                            [&](int x, int y) {
                                const int p = x + 100 * y;
                                return p < 20 ? TColor::fromRgb(p * 12, 128, 3 * p)
                                              : common(p % 256);
                            }),
                     {},
                     commonColors});
    cases.push_back({"a strip of all different colours",
                     skinOf(4096, 3,
                            [](int x, int y) {
                                return TColor(static_cast<std::int32_t>(
                                    (std::uint32_t(x + 4096 * y) * 2'654'435'761u) >> 8));
                            }),
                     {},
                     {}});
    return cases;
}

// The palette's promises, each checked here apart from the code that keeps them: the locked
// and snapped colours are entries; with more than 256 colours no entry is a repeat or unused;
// every pixel gets an entry nearest to it in the perceptual space; the most used entries come
// first.
TEST(PerceptualPalette, TableOfSmallSkins) {
    for (PaletteCase& c : paletteCases()) {
        SCOPED_TRACE(c.name);
        PaintedColors painted;
        for (const TColor color : c.painted)
            painted.add(color);
        const Tmakepalette census(c.skin, 2);
        const TBitmap indexed =
            eightBitSkin(c.skin, census, painted, 2, nullptr, {}, PaletteKind::perceptual);
        const std::vector<TColor> palette = indexed.palette();
        ASSERT_EQ(palette.size(), 256u);
        if (census.Count() <= 256) {
            EXPECT_EQ(palette, rankedPalette(census, painted));
            EXPECT_EQ(pixelsOf(indexed), pixelsOf(c.skin));
            continue;
        }
        for (const TColor color : c.exact)
            EXPECT_NE(std::find(palette.begin(), palette.end(), color), palette.end())
                << color.value();
        std::set<std::int32_t> distinct;
        for (const TColor color : palette)
            distinct.insert(color.value());
        EXPECT_EQ(distinct.size(), 256u);

        std::vector<PerceptualColor> entries;
        for (const TColor color : palette)
            entries.push_back(perceptualOf(color));
        std::vector<std::int64_t> used(256);
        for (int y = 0; y < c.skin.height(); ++y)
            for (int x = 0; x < c.skin.width(); ++x) {
                const PerceptualColor place = perceptualOf(c.skin.pixel(x, y));
                const auto index = static_cast<std::size_t>(indexed.image().pixelIndex(x, y));
                ++used[index];
                std::int64_t least = std::numeric_limits<std::int64_t>::max();
                for (const PerceptualColor& entry : entries)
                    least = std::min(least, distance(entry, place));
                ASSERT_EQ(distance(entries[index], place), least) << "pixel " << x << "," << y;
            }
        for (std::size_t e = 0; e < used.size(); ++e) {
            EXPECT_GT(used[e], 0) << "entry " << e;
            if (e > 0) {
                EXPECT_LE(used[e], used[e - 1]) << "entry " << e;
            }
        }
    }
}

// A skin of half a million colours, gathered into cells before the fit: the same palette and
// the same nearest entries whatever the number of workers.
TEST(PerceptualPalette, SameForAnyNumberOfWorkers) {
    const TBitmap skin = skinOf(1024, 320, [](int x, int y) {
        return TColor(
            static_cast<std::int32_t>((std::uint32_t(x + 1024 * y) * 2'654'435'761u) >> 8));
    });
    const Tmakepalette census(skin, 4);
    PaintedColors painted;
    painted.add(skin.pixel(5, 5));
    const PerceptualPalette one = perceptualPalette(census, painted, 1);
    for (const int workers : {2, 8}) {
        const PerceptualPalette many = perceptualPalette(census, painted, workers);
        EXPECT_EQ(many.colors, one.colors) << workers << " workers";
        for (std::size_t i = 0; i < census.colors.size(); i += 97)
            ASSERT_EQ(many.nearest->indexOf(census.colors[i].color),
                      one.nearest->indexOf(census.colors[i].color))
                << workers << " workers";
    }
    EXPECT_NE(std::find(one.colors.begin(), one.colors.end(), skin.pixel(5, 5)), one.colors.end());
}

} // namespace
