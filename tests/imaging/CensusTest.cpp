// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/ColorScratch.h"
#include "imaging/census/detail/ColorCensus.h"
#include "imaging/census/detail/SelectionRanking.h"
#include "imaging/census/pal.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

constexpr TColor A{0x0000AA}, B{0x00BB00}, C{0xCC0000}, P{0x123456}, Q{0x654321}, R{0x0000FF};

// A bitmap whose rows are given colour by colour.
TBitmap bitmapOf(const std::vector<std::vector<TColor>>& rows) {
    TBitmap bitmap;
    bitmap.setSize(rows.empty() ? 0 : static_cast<int>(rows[0].size()),
                   static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, rows[y][x]);
    return bitmap;
}

std::vector<TColor> colorsOf(std::span<const TColorCount> entries) {
    std::vector<TColor> colors;
    for (const TColorCount& entry : entries)
        colors.push_back(entry.color);
    return colors;
}

// The ranking written out as the selection sort it has to match.
std::vector<TColorCount> selectionSorted(std::vector<TColorCount> entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t best = i;
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (entries[best].count < entries[j].count) best = j;
        std::swap(entries[i], entries[best]);
    }
    return entries;
}

struct CensusCase {
    std::string name;
    std::vector<std::vector<TColor>> rows;
    std::vector<TColorCount> census;
    std::vector<TColor> ranked;
};

TEST(Census, OrderOfFirstOccurrenceAndRankingWithTies) {
    const std::vector<CensusCase> cases = {
        {"a later equal count moves ahead",
         {{A, C, B, B, B, B, B}},
         {{A, 1}, {C, 1}, {B, 5}},
         {B, C, A}},
        {"ties split by the swap", {{A, A, B, C, C}}, {{A, 2}, {B, 1}, {C, 2}}, {A, C, B}},
        {"rows before columns", {{R, P}, {Q, R}}, {{R, 2}, {P, 1}, {Q, 1}}, {R, P, Q}},
        {"counts that all differ",
         {{A, B, B, B}, {C, C, B, B}},
         {{A, 1}, {B, 5}, {C, 2}},
         {B, C, A}},
        {"one colour", {{P, P, P}, {P, P, P}}, {{P, 6}}, {P}},
        {"no pixels", {}, {}, {}},
        {"no rows", {{}, {}}, {}, {}},
    };
    for (const CensusCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Tmakepalette census(bitmapOf(c.rows), 1);
        EXPECT_EQ(census.colors, c.census);
        EXPECT_EQ(colorsOf(census.ranked), c.ranked);
        ASSERT_EQ(census.Count(), static_cast<int>(c.ranked.size()));
        for (int i = 0; i < census.Count(); ++i)
            EXPECT_EQ(census.ColorAt(i), c.ranked[i]);
    }
}

// Each colour of the bitmap has one entry with its count, where the scan first meets it.
TEST(Census, EachColourHasOneEntryWhereFirstMet) {
    const Tmakepalette census(bitmapOf({{A, C, B, B}}), 1);
    EXPECT_EQ(census.colors, (std::vector<TColorCount>{{A, 1}, {C, 1}, {B, 2}}));
}

// Many equal counts among up to a few thousand colours, where the swaps of the selection sort
// decide the order.
TEST(Census, RankingIsThatOfTheSelectionSort) {
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        const int size = std::uniform_int_distribution(0, round < 50 ? 300 : 4000)(random);
        const int greatest = std::uniform_int_distribution(1, round % 3 == 0 ? 3 : 40)(random);
        Tmakepalette census(TBitmap{}, 1);
        for (int i = 0; i < size; ++i)
            census.colors.push_back(
                {TColor(i), std::uniform_int_distribution(1, greatest)(random)});
        census.Rank();
        ASSERT_EQ(census.ranked, selectionSorted(census.colors)) << "round " << round;
    }
}

// Counts far apart, of tens of thousands of pixels and of one or two, as a skin with a few
// large areas has them.
TEST(Census, RankingWithCountsFarApartIsThatOfTheSelectionSort) {
    std::mt19937 random(11);
    const std::vector<std::int32_t> counts = {1,     2,     3,     4097,  4098,
                                              70000, 65538, 65537, 65536, 1 << 24};
    for (int round = 0; round < 10; ++round) {
        Tmakepalette census(TBitmap{}, 1);
        for (int i = 0; i < 2000; ++i) {
            const auto pick = std::uniform_int_distribution<std::size_t>(
                0, round % 2 == 0 ? counts.size() - 1 : 3)(random);
            census.colors.push_back({TColor(i), counts[pick] + round % 3});
        }
        census.Rank();
        ASSERT_EQ(census.ranked, selectionSorted(census.colors)) << "round " << round;
    }
}

// The ranking of thousands of colours read a part at a time, as a save and the palette window
// read it: each part is what the whole selection sort gives there, whatever was read before.
TEST(Census, RankingReadInPartsIsThatOfTheSelectionSort) {
    std::mt19937 random(13);
    const int greatest[] = {2, 3, 40, 1 << 20};
    for (int round = 0; round < 12; ++round) {
        Tmakepalette census(TBitmap{}, 1);
        for (int i = 0; i < 12000; ++i)
            census.colors.push_back(
                {TColor(i), std::uniform_int_distribution(1, greatest[round % 4])(random)});
        census.Rank();
        const std::vector<TColorCount> expected = selectionSorted(census.colors);
        SCOPED_TRACE(testing::Message() << "round " << round);
        if (round / 4 == 0) {
            for (int i = 0; i < census.Count(); ++i)
                ASSERT_EQ(census.ColorAt(i), expected[i].color) << "rank " << i;
        } else if (round / 4 == 1) {
            for (const std::size_t part : {1, 256, 257, 300, 2000})
                ASSERT_TRUE(
                    std::ranges::equal(census.ranked.first(part), std::span(expected).first(part)))
                    << part;
        } else {
            EXPECT_EQ(census.ranked[700], expected[700]);
        }
        EXPECT_EQ(census.ranked, expected);
    }
}

// Counts that all differ over the first 600 ranks, the colours that have them shuffled among
// thousands of one to three pixels: a step in the count at every place where a read of a part
// ends (256, 512), where the ranking must find the first colour of the part below exactly.
TEST(Census, RankingReadInPartsWithACountStepAtEachEnd) {
    std::mt19937 random(19);
    std::vector<std::int32_t> counts(12000);
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = i < 600 ? 1000 + static_cast<std::int32_t>(i)
                            : std::uniform_int_distribution(1, 3)(random);
    std::shuffle(counts.begin(), counts.end(), random);
    for (const std::size_t firstRead : {1, 255, 256, 257}) {
        Tmakepalette census(TBitmap{}, 1);
        for (std::size_t i = 0; i < counts.size(); ++i)
            census.colors.push_back({TColor(static_cast<std::int32_t>(i)), counts[i]});
        census.Rank();
        const std::vector<TColorCount> expected = selectionSorted(census.colors);
        SCOPED_TRACE(testing::Message() << "first read " << firstRead);
        ASSERT_EQ(expected[255].count, 1344);
        for (const std::size_t part : {firstRead, std::size_t{300}, std::size_t{600}})
            ASSERT_TRUE(
                std::ranges::equal(census.ranked.first(part), std::span(expected).first(part)))
                << part;
        EXPECT_EQ(census.ranked, expected);
    }
}

// A read that goes far down a ranking of many colours in one step, up to under half of it, after
// a save's first read, with one worker or several: it gives what the whole ranking, arranged at
// once by one (checked against the selection sort above), gives there.
TEST(Census, RankingReadFarInOneStepIsTheStartOfTheWholeRanking) {
    std::mt19937 random(23);
    for (const int greatest : {3, 40, 1 << 20}) {
        std::vector<TColorCount> colors;
        for (int i = 0; i < 300000; ++i)
            colors.push_back({TColor(i), std::uniform_int_distribution(1, greatest)(random)});
        RankedColors whole;
        whole.assign(colors, 1);
        const std::span<const TColorCount> expected = whole.all();
        for (const int workers : {1, 4}) {
            RankedColors ranked;
            ranked.assign(colors, workers);
            for (const std::size_t part : {std::size_t{256}, std::size_t{140000}})
                ASSERT_TRUE(std::ranges::equal(ranked.first(part), expected.first(part)))
                    << greatest << ", " << workers << " workers, " << part;
            EXPECT_TRUE(std::ranges::equal(ranked.all(), expected))
                << greatest << ", " << workers << " workers";
        }
    }
}

// Colours followed through the ranking's steps before their count: each stands where the
// ranking, arranged as far as the colours of greater counts, puts it. Most colours of a count
// stand before that count's first place, so the earlier steps move them, many of them more
// than once (a phase's swaps form chains through its places); some counts are past the table
// of counts the grouping deals through; one worker or several; colours of the greater counts
// alone followed, whose positions are known long before the last step.
TEST(Census, PositionsWhenTheirCountComesAreThoseOfTheArrangement) {
    struct Case {
        const char* name;
        int greatest, workers;
        int leastFollowed = 1;
    };
    const Case cases[] = {
        {"counts of 1 to 9", 9, 1},
        {"counts of 1 to 9, several workers", 9, 4},
        {"counts up to 10000, several workers", 10000, 3},
        {"colours of 5 pixels or more followed", 9, 1, 5},
    };
    for (const Case& c : cases) {
        std::mt19937 random(static_cast<unsigned>(c.greatest + c.workers));
        std::vector<TColorCount> colors;
        for (int i = 0; i < 300000; ++i) {
            // Mostly small counts, as in a skin; now and then any up to the greatest.
            const int most = i % 50 == 0 ? c.greatest : std::min(c.greatest, 6);
            colors.push_back({TColor(i), std::uniform_int_distribution(1, most)(random)});
        }
        std::vector<std::size_t> followed;
        for (int f = 0; f < 60; ++f)
            followed.push_back(std::uniform_int_distribution<std::size_t>(0, 299999)(random));
        followed.push_back(0);
        std::erase_if(followed, [&](std::size_t e) { return colors[e].count < c.leastFollowed; });
        std::ranges::sort(followed);
        followed.erase(std::unique(followed.begin(), followed.end()), followed.end());
        std::ranges::shuffle(followed, random);
        Tmakepalette census(TBitmap{}, 1);
        census.colors = colors;
        const std::vector<std::size_t> positions =
            positionsWhenTheirCountComes(census, followed, c.workers);

        ASSERT_EQ(positions.size(), followed.size()) << c.name;
        std::map<std::int32_t, std::vector<TColorCount>> arrangedBefore;
        for (std::size_t f = 0; f < followed.size(); ++f) {
            const TColorCount entry = colors[followed[f]];
            auto [arranged, fresh] = arrangedBefore.try_emplace(entry.count, colors);
            if (fresh) {
                const auto greater = static_cast<std::size_t>(std::ranges::count_if(
                    colors, [&](const TColorCount& e) { return e.count > entry.count; }));
                arrangeFirst(arranged->second, greater);
            }
            EXPECT_EQ(arranged->second[positions[f]], entry)
                << c.name << ": census index " << followed[f] << ", count " << entry.count;
        }
    }
}

// The census written out pixel by pixel through pixel(), for every pixel format, shared out
// to any number of workers.
// A ranking of more colours than one huge page holds is copied by several workers, each its own
// stretch: it reads as the copy made by one, which the selection sort tests above check. A copy of
// a ranking reads as the ranking.
TEST(Census, RankingCopiedByManyWorkersIsTheSame) {
    std::mt19937 random(17);
    std::vector<TColorCount> census;
    for (int i = 0; i < 700000; ++i)
        census.push_back({TColor(i), std::uniform_int_distribution(1, 9)(random)});
    RankedColors byOne;
    byOne.assign(census, 1);
    const std::vector<TColorCount> expected(byOne.begin(), byOne.end());
    for (const int workers : {3, 8}) {
        RankedColors ranked;
        ranked.assign(census, workers);
        EXPECT_EQ(ranked[255], expected[255]) << workers << " workers";
        EXPECT_TRUE(ranked == expected) << workers << " workers";
        const RankedColors copy = ranked;
        EXPECT_TRUE(copy == expected) << workers << " workers";
    }
}

TEST(Census, CountsThePixelColoursOfEveryFormat) {
    std::mt19937 random(7);
    for (TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
                                TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap bitmap;
        bitmap.setSize(37, 23);
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                // Runs of grey that reach 256 pixels and more, among colours of a few pixels.
                const bool grey = y % 2 == 0 || x < 30;
                const auto value = std::uniform_int_distribution(0, 0xFFFFFF)(random);
                bitmap.setPixel(x, y, grey ? clGray : TColor(value & 0xE0E0E0));
            }
        bitmap.setPixelFormat(format);

        std::vector<TColorCount> expected;
        std::map<std::int32_t, std::size_t> indexOf;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) {
                const TColor color = bitmap.pixel(x, y);
                const auto [found, fresh] = indexOf.try_emplace(color.value(), expected.size());
                if (fresh) expected.push_back({color, 0});
                ++expected[found->second].count;
            }

        for (int workers : {1, 3, 8, 64})
            EXPECT_EQ(colorCensus(bitmap, workers), expected)
                << bitsPerPixel(format) << " bits, " << workers << " workers";
        const Tmakepalette census(bitmap, 4);
        EXPECT_EQ(census.colors, expected) << bitsPerPixel(format) << " bits";
        EXPECT_EQ(census.ranked, selectionSorted(expected)) << bitsPerPixel(format) << " bits";
    }
}

// A skin of millions of colours is too many for a band to list, and its colours are found by a
// second pass instead; the census is the same either way, and for any number of bands, counted
// by bands (as the sample decides, such a skin is counted by colour runs). Colour i is met first
// at pixel i, the first million a second time later on.
TEST(Census, ManyColoursGiveTheSameCensusListedOrFoundInASecondPass) {
    constexpr int kWidth = 4096, kHeight = 1024;
    constexpr int kColours = 3 << 20, kTwice = kWidth * kHeight - kColours;
    // An odd factor mixes the colours over the whole table and misses none.
    const auto colourOf = [](int i) {
        return TColor(static_cast<std::int32_t>((i * 0x9E3779B1u) & 0xFFFFFF));
    };
    TBitmap bitmap;
    bitmap.setSize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            bitmap.setPixel(x, y, colourOf((y * kWidth + x) % kColours));
    std::vector<TColorCount> expected(kColours);
    for (int i = 0; i < kColours; ++i)
        expected[i] = {colourOf(i), i < kTwice ? 2 : 1};
    // One or two bands hold more colours than a band lists, four or eight do not.
    for (int workers : {1, 2, 4, 8}) {
        EXPECT_TRUE(colorCensus(bitmap, workers, nullptr, CensusCounting::byBands) == expected)
            << workers << " bands";
        EXPECT_TRUE(colorCensus(bitmap, workers) == expected) << workers << " workers";
    }
}

// Every eighth row one grey, the others a colour for each pixel: the rows a census weighs its
// colours on show few, so it counts by bands, and a band of millions of colours finds them in a
// second pass. The result is the same as one worker's.
TEST(Census, FewColoursInTheWeighedRowsAndMillionsInTheOthers) {
    constexpr int kWidth = 4096, kHeight = 1024;
    TBitmap bitmap;
    bitmap.setSize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            bitmap.setPixel(x, y,
                            y % 8 == 0 ? clGray
                                       : TColor(static_cast<std::int32_t>(
                                             ((y * kWidth + x) * 0x9E3779B1u) & 0xFFFFFF)));
    const std::vector<TColorCount> one = colorCensus(bitmap, 1);
    ASSERT_EQ(one.size(), std::size_t(kWidth) * kHeight * 7 / 8 + 1);
    EXPECT_EQ(one.front(), (TColorCount{clGray, kWidth * kHeight / 8}));
    for (int workers : {2, 4, 8})
        EXPECT_TRUE(colorCensus(bitmap, workers) == one) << workers << " workers";
}

// The census written out plainly: every pixel through pixel(), a map from colour to entry.
std::vector<TColorCount> plainCensus(const TBitmap& bitmap) {
    std::vector<TColorCount> census;
    std::unordered_map<std::int32_t, std::size_t> indexOf;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const TColor color = bitmap.pixel(x, y);
            const auto [found, fresh] = indexOf.try_emplace(color.value(), census.size());
            if (fresh) census.push_back({color, 0});
            ++census[found->second].count;
        }
    return census;
}

TBitmap paintedBitmap(int width, int height, const std::function<std::uint32_t(int, int)>& at) {
    TBitmap bitmap;
    bitmap.setSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, TColor(static_cast<std::int32_t>(at(x, y) & 0xFFFFFF)));
    return bitmap;
}

// Every number of workers gives the plain census, on a skin for each way the census can go:
// colours dealt out to the workers by range (rows that do not end on a whole chunk, more rows
// than one round takes, a last round with fewer rows than workers), by bands of rows, and by
// bands too full to list their colours.
TEST(Census, EveryNumberOfWorkersGivesThePlainCensus) {
    struct Skin {
        std::string name;
        TBitmap bitmap;
    };
    const std::vector<Skin> skins = {
        {"grainy areas, counts past 255",
         paintedBitmap(4099, 1030,
                       [](int x, int y) {
                           const std::uint32_t grain =
                               (std::uint32_t(x * 7 + y * 13) * 0x9E3779B1u) >> 8;
                           return x < 300 ? 0x808080u
                                          : (y / 64 * 0x102030u + x / 512 * 0x305010u) ^
                                                (grain & 0x0F1F0F);
                       })},
        {"a few hundred colours", paintedBitmap(1000, 700,
                                                [](int x, int y) {
                                                    return std::uint32_t((x / 40) * 0x0A0B0C +
                                                                         (y / 50) * 0x113);
                                                })},
        {"millions of colours between rows of grey",
         paintedBitmap(4096, 1024,
                       [](int x, int y) {
                           return y % 8 == 0 ? 0x808080u
                                             : std::uint32_t(y * 4096 + x) * 0x9E3779B1u;
                       })},
    };
    for (const Skin& skin : skins) {
        const std::vector<TColorCount> expected = plainCensus(skin.bitmap);
        for (int workers : {1, 2, 3, 5, 8, 13, 64})
            EXPECT_TRUE(colorCensus(skin.bitmap, workers) == expected)
                << skin.name << ", " << workers << " workers";
    }
}

// Every way the census can count, for every pixel format and any number of workers, gives the
// plain census. Grainy colours between runs of grey long enough for counts past 255; a band
// made to find its colours in a second pass does so however few it meets. Each way and number
// of workers counts in one set of kept tables throughout, which each census must leave cleared.
TEST(Census, EveryWayOfCountingGivesThePlainCensusForEveryFormatAndWorkerCount) {
    const std::pair<CensusCounting, const char*> ways[] = {
        {CensusCounting::bySample, "as the sample decides"},
        {CensusCounting::byColourRuns, "by colour runs"},
        {CensusCounting::byBands, "by bands"},
        {CensusCounting::byBandsInASecondPass, "by bands, in a second pass"},
    };
    const TBitmap painted = paintedBitmap(301, 97, [](int x, int y) {
        const std::uint32_t grain = (std::uint32_t(x * 7 + y * 13) * 0x9E3779B1u) >> 8;
        return x < 40 || y % 5 == 0 ? 0x808080u : grain;
    });
    std::vector<std::pair<TBitmap, std::vector<TColorCount>>> formats;
    for (const TPixelFormat format :
         {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit,
          TPixelFormat::pf32bit}) {
        TBitmap bitmap(painted);
        bitmap.setPixelFormat(format);
        std::vector<TColorCount> expected = plainCensus(bitmap);
        formats.emplace_back(std::move(bitmap), std::move(expected));
    }
    for (const auto& [way, named] : ways)
        for (const int workers : {1, 2, 3, 8}) {
            ColorScratch scratch;
            for (const auto& [bitmap, expected] : formats)
                EXPECT_EQ(colorCensus(bitmap, workers, &scratch, way), expected)
                    << named << ", " << bitsPerPixel(bitmap.pixelFormat()) << " bits, " << workers
                    << " workers";
        }
}
} // namespace
