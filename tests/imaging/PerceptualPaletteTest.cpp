// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/PerceptualPalette.h"

#include "ColourDifference.h"
#include "imaging/EightBitSkin.h"
#include "imaging/palette/PerceptualColor.h"
#include "imaging/palette/RankedPalette.h"
#include "support/CpuCodes.h"
#include "support/Pixels.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <string_view>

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

// The place of a colour worked out here in full precision: CIELAB, the chroma drawn in by its
// logarithm.
std::array<double, 3> placeByTheFormulas(TColor color) {
    const auto [l, a, b] = labOf(color);
    const double chroma = std::hypot(a, b);
    const double drawn = chroma == 0 ? 1 : std::log1p(0.045 * chroma) / (0.045 * chroma);
    return {l * kPerceptualUnits, a * drawn * kPerceptualUnits, b * drawn * kPerceptualUnits};
}

// Over the cube, each coordinate of a place is the formulas' value rounded to a unit: the faster
// cube root and the chroma's lookup stay far within the rounding.
TEST(PerceptualColor, PlacesFollowTheFormulas) {
    for (int red = 0; red < 256; red += 3)
        for (int green = 0; green < 256; green += 5)
            for (int blue = 0; blue < 256; blue += 7) {
                const TColor color = TColor::fromRgb(red, green, blue);
                const PerceptualColor place = perceptualOf(color);
                const std::array<double, 3> exact = placeByTheFormulas(color);
                const std::array<std::int32_t, 3> units = {place.l, place.a, place.b};
                for (std::size_t axis = 0; axis < 3; ++axis)
                    ASSERT_LE(std::abs(units[axis] - exact[axis]), 0.5 + 1e-3)
                        << red << "," << green << "," << blue << " axis " << axis;
            }
}

// The places of many colours at once are perceptualOf's, on every code this processor runs:
// colours of every part of the formulas (each channel's linear segment and its end, the
// lightness's linear segment near black, the greys, the most saturated colours, the chroma's
// last step), in groups of every length, as the lanes fill and leave a rest.
TEST(PerceptualColor, PlacesOfManyAtOnceArePerceptualOfs) {
    std::vector<TColor> colors;
    const int edges[] = {0, 1, 2, 9, 10, 11, 12, 127, 128, 253, 254, 255};
    for (const int red : edges)
        for (const int green : edges)
            for (const int blue : edges)
                colors.push_back(TColor::fromRgb(red, green, blue));
    for (int red = 0; red < 256; red += 5)
        for (int green = 1; green < 256; green += 6)
            for (int blue = 2; blue < 256; blue += 7)
                colors.push_back(TColor::fromRgb(red, green, blue));
    for (const CpuCode code : cpuCodesHere()) {
        SCOPED_TRACE(nameOf(code));
        const ScopedCpuCode chosen(code);
        const PicksOf picks(code);
        for (const std::size_t length : std::array<std::size_t, 7>{0, 1, 2, 3, 4, 6, 511}) {
            std::vector<std::array<std::int32_t, 3>> places(colors.size());
            for (std::size_t at = 0; at < colors.size(); at += length + 1)
                perceptualPlacesOf(colors.data() + at, std::min(length + 1, colors.size() - at),
                                   places.data() + at);
            for (std::size_t i = 0; i < colors.size(); ++i) {
                const PerceptualColor p = perceptualOf(colors[i]);
                ASSERT_EQ(places[i], (std::array<std::int32_t, 3>{p.l, p.a, p.b}))
                    << colors[i].value() << " in groups of " << length + 1;
            }
        }
        EXPECT_TRUE(picks.taken());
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
    TBitmap skin;
    std::vector<TColor> painted; // added to the painted colours, present in the skin or not
    std::vector<TColor> exact;   // must be entries, exactly
    // The share of the pixels the palette holds exactly is at least the frequency palette's.
    bool asExactAsFrequency = false;
};

// A grainy olive coat: a few thousand colours round one.
TColor grain(std::mt19937& random, int red, int green, int blue, int strength) {
    std::uniform_int_distribution<int> noise(-strength, strength);
    return TColor::fromRgb(std::clamp(red + noise(random), 0, 255),
                           std::clamp(green + noise(random), 0, 255),
                           std::clamp(blue + noise(random), 0, 255));
}

// Pairs of neighbouring colours, (r, g, b) and (r + 1, g, b), that share one place of the
// perceptual space: saturated colours, spread over greens and blues.
std::vector<std::pair<TColor, TColor>> pairsSharingAPlace(std::size_t wanted) {
    std::vector<std::pair<TColor, TColor>> pairs;
    for (int green = 0; green < 256; green += 5)
        for (int blue = 0; blue < 256 && pairs.size() < wanted; blue += 15)
            for (int red = 0; red < 40; ++red) {
                const TColor p = TColor::fromRgb(red, green, blue);
                const TColor q = TColor::fromRgb(red + 1, green, blue);
                if (perceptualOf(p) == perceptualOf(q)) {
                    pairs.push_back({p, q});
                    break;
                }
            }
    return pairs;
}

// Two colours of the audit that share a place: a painted blue and a skin's own.
const TColor kPaintedBlue = TColor::fromRgb(9, 3, 240);
const TColor kSkinBlue = TColor::fromRgb(10, 3, 240);

struct PaletteRow {
    const char* name;
    PaletteCase (*make)();
};

const PaletteRow kPaletteRows[] = {
    {"TwoHundredColoursGiveTheFrequencyPalette",
     [] {
         return PaletteCase{
             skinOf(40, 30,
                    [](int x, int y) { return TColor::fromRgb(x * 5, y, (x * y) % 5 * 9); }),
             {},
             {}};
     }},
    // Marks in seven colours, each on a few pixels of a coat of thousands of colours.
    {"PaintedColoursLocked",
     [] {
         std::mt19937 random(3);
         const std::vector<TColor> marks = {
             TColor::fromRgb(250, 210, 20),  TColor::fromRgb(200, 20, 30),
             TColor::fromRgb(255, 255, 255), TColor::fromRgb(10, 10, 10),
             TColor::fromRgb(30, 60, 160),   TColor::fromRgb(93, 101, 71),
             TColor::fromRgb(240, 240, 241)};
         PaletteCase c{skinOf(120, 80,
                              [&](int x, int y) {
                                  if (y == 40 && x < 14)
                                      return marks[static_cast<std::size_t>(x / 2)];
                                  return grain(random, 92, 100, 70, 12);
                              }),
                       marks, marks};
         c.painted.push_back(TColor::fromRgb(1, 2, 3)); // painted, then painted over
         return c;
     }},
    // A small red decal, every other pixel its flat colour and the others a shade lighter: the
    // flat red holds half of its cluster, whose mean lies off it. The 128 painted colours of
    // the top row leave the coat and the decal few entries, so the decal gets a single one.
    {"FlatDecalColourSnaps",
     [] {
         std::mt19937 random(3);
         const TColor decal = TColor::fromRgb(187, 41, 52);
         PaletteCase c{skinOf(160, 100,
                              [&](int x, int y) {
                                  const int dx = x - 80, dy = y - 50;
                                  if (y == 0 && x < 128) return TColor::fromRgb(0, 2 * x, 255);
                                  if (dx * dx + dy * dy >= 20)
                                      return grain(random, 92, 100, 70, 30);
                                  if ((x + y) % 2 == 0) return decal;
                                  return grain(random, 189, 43, 54, 1);
                              }),
                       {},
                       {decal}};
         for (int x = 0; x < 128; ++x)
             c.painted.push_back(TColor::fromRgb(0, 2 * x, 255));
         return c;
     }},
    // 256 colours and 20 more on a pixel each: the 256 are kept, as the frequency palette keeps
    // them, and the 20 take their nearest.
    {"AFewColoursPast256",
     [] {
         auto common = [](int j) { return TColor::fromRgb(j, 255 - j, (j * 7) % 256); };
         PaletteCase c{skinOf(100, 100,
                              [&](int x, int y) {
                                  const int p = x + 100 * y;
                                  return p < 20 ? TColor::fromRgb(p * 12, 128, 3 * p)
                                                : common(p % 256);
                              }),
                       {},
                       {}};
         for (int j = 0; j < 256; ++j)
             c.exact.push_back(common(j));
         return c;
     }},
    {"AStripOfAllDifferentColours",
     [] {
         return PaletteCase{skinOf(4096, 3,
                                   [](int x, int y) {
                                       return TColor(static_cast<std::int32_t>(
                                           (std::uint32_t(x + 4096 * y) * 2'654'435'761u) >> 8));
                                   }),
                            {},
                            {}};
     }},
    // A mark colour on a few pixels, a shade off a flat colour of more pixels, on a skin of
    // colours all different: the flat colour falls in the cluster of the painted entry, which
    // must stay the painted colour.
    {"PaintedColourNextToAFlatColourOfMorePixels",
     [] {
         const TColor flat = TColor::fromRgb(200, 30, 40), painted = TColor::fromRgb(201, 30, 40);
         return PaletteCase{skinOf(4096, 3,
                                   [&](int x, int y) {
                                       if (y == 1 && x < 50) return flat;
                                       if (y == 1 && x < 55) return painted;
                                       return TColor(static_cast<std::int32_t>(
                                           (std::uint32_t(x + 4096 * y) * 2'654'435'761u) >> 8));
                                   }),
                            {painted},
                            {painted}};
     }},
    // A mark of 96 pixels in a blue that shares its place with the skin's commonest colour, on
    // a skin of 301 colours whose frequency palette holds nearly every pixel.
    {"MarkSharingThePlaceOfTheCommonestColour",
     [] {
         return PaletteCase{skinOf(120, 100,
                                   [](int x, int y) {
                                       const int p = x + 120 * y;
                                       if (p < 45) return TColor::fromRgb(p * 5, 200, 100);
                                       if (y >= 50 && y < 58 && x >= 60 && x < 72)
                                           return kPaintedBlue;
                                       if (p < 45 + 254 * 20)
                                           return TColor::fromRgb((p - 45) / 20, 100, 50);
                                       return kSkinBlue;
                                   }),
                            {kPaintedBlue},
                            {kPaintedBlue, kSkinBlue}};
     }},
    // A noisy coat with a mark of 140 pixels in two blues of one place.
    {"MarkOfTwoColoursSharingAPlaceOnANoisyCoat",
     [] {
         std::mt19937 random(5);
         return PaletteCase{skinOf(120, 80,
                                   [&](int x, int y) {
                                       if (y >= 30 && y < 37 && x >= 40 && x < 60)
                                           return x % 2 == 0 ? kPaintedBlue : kSkinBlue;
                                       return grain(random, 92, 100, 70, 20);
                                   }),
                            {kPaintedBlue, kSkinBlue},
                            {kPaintedBlue, kSkinBlue}};
     }},
    // A two-tone lime mark, (0, 255, 0) and (1, 255, 0) of one place, on a grainy coat.
    {"TwoToneLimeMarkOnACoat",
     [] {
         std::mt19937 random(7);
         const TColor lime = TColor::fromRgb(0, 255, 0), nextToLime = TColor::fromRgb(1, 255, 0);
         return PaletteCase{skinOf(256, 128,
                                   [&](int x, int y) {
                                       if (y >= 60 && y < 80 && x >= 100 && x < 130)
                                           return y < 70 ? nextToLime : lime;
                                       return grain(random, 110, 90, 60, 25);
                                   }),
                            {lime, nextToLime},
                            {lime, nextToLime}};
     }},
    // 150 pairs of colours, each pair on one place, with uneven counts: each entry a colour of
    // its own, every entry used, and as many pixels exact as the frequency palette keeps.
    {"OneHundredFiftyPairsSharingPlaces",
     [] {
         const auto pairs = pairsSharingAPlace(150);
         std::vector<TColor> pixels;
         for (std::size_t k = 0; k < pairs.size(); ++k) {
             const int more = 12 + static_cast<int>(k * 7 % 23),
                       fewer = 4 + static_cast<int>(k % 9);
             const bool firstMore = k % 3 != 0;
             pixels.insert(pixels.end(), static_cast<std::size_t>(firstMore ? more : fewer),
                           pairs[k].first);
             pixels.insert(pixels.end(), static_cast<std::size_t>(firstMore ? fewer : more),
                           pairs[k].second);
         }
         const int width = 100, height = static_cast<int>((pixels.size() + width - 1) / width);
         PaletteCase c{skinOf(width, height,
                              [&](int x, int y) {
                                  const auto p =
                                      static_cast<std::size_t>(x) +
                                      static_cast<std::size_t>(width) * static_cast<std::size_t>(y);
                                  return pixels[std::min(p, pixels.size() - 1)];
                              }),
                       {},
                       {}};
         c.asExactAsFrequency = true;
         return c;
     }},
};

std::int64_t pixelsHeldExactly(const TBitmap& skin, const TBitmap& indexed) {
    const std::vector<TColor> palette = indexed.palette();
    std::int64_t held = 0;
    for (int y = 0; y < skin.height(); ++y)
        for (int x = 0; x < skin.width(); ++x)
            held += palette[static_cast<std::size_t>(indexed.image().pixelIndex(x, y))] ==
                    skin.pixel(x, y);
    return held;
}

void PrintTo(const PaletteRow& row, std::ostream* out) {
    *out << row.name;
}

class PerceptualPaletteOfSmallSkin : public testing::TestWithParam<PaletteRow> {};

// The palette's promises, each checked here apart from the code that keeps them: the painted
// and snapped colours are entries; a pixel whose colour is an entry is written with it, also
// where another entry shares its place; with more than 256 colours no entry is a repeat or
// unused; every other pixel gets an entry nearest to it in the perceptual space; the most used
// entries come first.
TEST_P(PerceptualPaletteOfSmallSkin, KeepsItsPromises) {
    const PaletteCase c = GetParam().make();
    PaintedColors painted;
    for (const TColor color : c.painted)
        painted.add(color);
    const Tmakepalette census(c.skin, 2);
    const TBitmap indexed =
        eightBitSkin(c.skin, census, painted, 2, nullptr, {}, PaletteKind::Perceptual);
    const std::vector<TColor> palette = indexed.palette();
    ASSERT_EQ(palette.size(), 256u);
    if (census.Count() <= 256) {
        EXPECT_EQ(palette, rankedPalette(census, painted));
        EXPECT_EQ(pixelsOf(indexed), pixelsOf(c.skin));
        return;
    }
    std::set<std::int32_t> distinct;
    for (const TColor color : palette)
        distinct.insert(color.value());
    EXPECT_EQ(distinct.size(), 256u);
    for (const TColor color : c.exact)
        EXPECT_TRUE(distinct.contains(color.value())) << testing::PrintToString(color);

    std::vector<PerceptualColor> entries;
    for (const TColor color : palette)
        entries.push_back(perceptualOf(color));
    std::vector<std::int64_t> used(256);
    for (int y = 0; y < c.skin.height(); ++y)
        for (int x = 0; x < c.skin.width(); ++x) {
            const TColor color = c.skin.pixel(x, y);
            const auto index = static_cast<std::size_t>(indexed.image().pixelIndex(x, y));
            ++used[index];
            if (distinct.contains(color.value())) {
                ASSERT_EQ(palette[index], color) << "pixel " << x << "," << y;
                continue;
            }
            const PerceptualColor place = perceptualOf(color);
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
    if (c.asExactAsFrequency) {
        const TBitmap frequency =
            eightBitSkin(c.skin, census, painted, 2, nullptr, {}, PaletteKind::Frequent);
        EXPECT_GE(pixelsHeldExactly(c.skin, indexed), pixelsHeldExactly(c.skin, frequency));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PerceptualPaletteOfSmallSkin, testing::ValuesIn(kPaletteRows),
                         [](const testing::TestParamInfo<PaletteRow>& row) {
                             return std::string(row.param.name);
                         });

// The squared perceptual distances from each pixel's colour to the colour written for it.
std::int64_t perceptualError(const TBitmap& skin, const TBitmap& indexed) {
    const std::vector<TColor> palette = indexed.palette();
    std::int64_t error = 0;
    for (int y = 0; y < skin.height(); ++y)
        for (int x = 0; x < skin.width(); ++x)
            error += distance(palette[static_cast<std::size_t>(indexed.image().pixelIndex(x, y))],
                              skin.pixel(x, y));
    return error;
}

// Skins whose 256 commonest colours hold 99 % and 90 % of the pixels, the rest colours of one
// pixel each in another region of the space. At 99 % the palette keeps those 256; at 90 % it
// is fitted and serves the skin better than they would, as they leave the rest far from every
// entry.
TEST(PerceptualPalette, KeepsTheFrequencyPaletteFrom99Percent) {
    for (const int rare : {100, 1000}) {
        SCOPED_TRACE(testing::Message() << rare << " pixels of other colours");
        const TBitmap skin = skinOf(100, 100, [&](int x, int y) {
            const int p = x + 100 * y;
            if (p < rare)
                return TColor::fromRgb(150 + p % 10 * 10, 20 + p / 10 % 10 * 6, 100 + p / 100);
            return TColor::fromRgb(p % 16 * 4, 200 + p / 16 % 16 * 3, 10);
        });
        const Tmakepalette census(skin, 2);
        ASSERT_EQ(census.Count(), rare + 256);
        const TBitmap frequency =
            eightBitSkin(skin, census, PaintedColors(), 2, nullptr, {}, PaletteKind::Frequent);
        ASSERT_EQ(pixelsHeldExactly(skin, frequency), 10000 - rare);
        const TBitmap perceptual =
            eightBitSkin(skin, census, PaintedColors(), 2, nullptr, {}, PaletteKind::Perceptual);
        const std::vector<TColor> kept = perceptual.palette(), common = frequency.palette();
        if (rare == 100) {
            EXPECT_EQ(std::set<TColor>(kept.begin(), kept.end()),
                      std::set<TColor>(common.begin(), common.end()));
        } else {
            EXPECT_LT(perceptualError(skin, perceptual), perceptualError(skin, frequency) / 4);
        }
    }
}

// The mean CIEDE2000 difference between each pixel of a skin and the colour written for it.
double meanDifference(const TBitmap& skin, const TBitmap& indexed) {
    const std::vector<TColor> palette = indexed.palette();
    std::map<std::pair<std::int32_t, std::int32_t>, std::int64_t> pairs;
    for (int y = 0; y < skin.height(); ++y)
        for (int x = 0; x < skin.width(); ++x)
            ++pairs[{skin.pixel(x, y).value(),
                     palette[static_cast<std::size_t>(indexed.image().pixelIndex(x, y))].value()}];
    double sum = 0;
    for (const auto& [pair, count] : pairs)
        sum += static_cast<double>(count) *
               ciede2000(labOf(TColor(pair.first)), labOf(TColor(pair.second)));
    return sum / (static_cast<double>(skin.width()) * skin.height());
}

TEST(ColourDifference, Ciede2000OfPublishedPairs) {
    const struct {
        std::array<double, 3> lab1, lab2;
        double difference;
    } cases[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ciede2000(c.lab1, c.lab2), c.difference, 5e-5);
}

// A soft camouflage of about 35,000 colours, and the same with 60 painted colours of 96 pixels
// each all over the cube: the palette keeps each within a mean CIEDE2000 difference that a fit
// of one k-means pass, on colours always gathered into cells, or without entries left without
// points moved to the points served worst, does not reach (the first of those faults shows on
// both skins, the second on the plain coat, the third on the painted one).
TEST(PerceptualPalette, KeepsASoftCamouflageClose) {
    const struct {
        const char* name;
        unsigned seed;
        int paintedColours;
        double bound; // 0.5 to 1 % above the palette's difference today
    } cases[] = {
        {"the coat", 1, 0, 1.396},
        {"the coat with painted colours", 5, 60, 1.385},
    };
    const std::array<std::array<double, 3>, 4> coats = {
        {{74, 83, 54}, {139, 119, 84}, {58, 66, 48}, {122, 126, 122}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.seed);
        std::vector<TColor> marks;
        for (int k = 0; k < c.paintedColours; ++k)
            marks.push_back(grain(random, 128, 128, 128, 127));
        const TBitmap skin = skinOf(256, 192, [&](int x, int y) {
            if (y < 24 && x < c.paintedColours * 4) return marks[static_cast<std::size_t>(x / 4)];
            const double u = 0.5 + 0.5 * std::sin(x * 0.05 + std::sin(y * 0.07) * 2),
                         v = 0.5 + 0.5 * std::sin(y * 0.04 + std::cos(x * 0.03) * 2);
            std::array<int, 3> mix{};
            for (std::size_t axis = 0; axis < 3; ++axis)
                mix[axis] = static_cast<int>((1 - u) * (1 - v) * coats[0][axis] +
                                             u * (1 - v) * coats[1][axis] +
                                             (1 - u) * v * coats[2][axis] + u * v * coats[3][axis]);
            return grain(random, mix[0], mix[1], mix[2], 8);
        });
        PaintedColors painted;
        for (const TColor color : marks)
            painted.add(color);
        const Tmakepalette census(skin, 2);
        ASSERT_GT(census.Count(), 30000);
        const TBitmap indexed =
            eightBitSkin(skin, census, painted, 2, nullptr, {}, PaletteKind::Perceptual);
        EXPECT_LE(meanDifference(skin, indexed), c.bound);
    }
}

// A skin of half a million colours, gathered into cells before the fit, and one of pairs of
// colours sharing places, which the repair gives entries of their own: the same palette and the
// same nearest entry of every colour whatever the number of workers.
TEST(PerceptualPalette, SameForAnyNumberOfWorkers) {
    const TBitmap gathered = skinOf(1024, 320, [](int x, int y) {
        return TColor(
            static_cast<std::int32_t>((std::uint32_t(x + 1024 * y) * 2'654'435'761u) >> 8));
    });
    const auto pairsRow = std::ranges::find_if(kPaletteRows, [](const PaletteRow& row) {
        return std::string_view(row.name) == "OneHundredFiftyPairsSharingPlaces";
    });
    for (const TBitmap& skin : {gathered, pairsRow->make().skin}) {
        const Tmakepalette census(skin, 4);
        PaintedColors painted;
        painted.add(skin.pixel(5, 0));
        const PerceptualPalette one = perceptualPalette(census, painted, 1);
        EXPECT_NE(std::ranges::find(one.colors, skin.pixel(5, 0)), one.colors.end());
        for (const int workers : {2, 3, 8}) {
            SCOPED_TRACE(testing::Message()
                         << census.Count() << " colours, " << workers << " workers");
            const PerceptualPalette many = perceptualPalette(census, painted, workers);
            EXPECT_EQ(many.colors, one.colors);
            std::size_t differ = 0;
            for (const TColorCount& entry : census.colors)
                differ += many.nearest->indexOf(entry.color) != one.nearest->indexOf(entry.color);
            EXPECT_EQ(differ, 0u) << "colours whose nearest entry differs";
        }
    }
}

} // namespace
