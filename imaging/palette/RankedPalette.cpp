// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/RankedPalette.h"

#include "imaging/Workers.h"

#include <algorithm>
#include <span>

namespace {

// A painted colour as the census lists it: its index there, its colour and its count.
struct PaintedEntry {
    std::size_t index;
    TColor color;
    std::int32_t count;
};

// Below this many colours one thread looks the census through.
constexpr std::size_t kColorsPerWorker = std::size_t{1} << 16;

Workers lookersFor(std::size_t colors, const Workers& workers) {
    return workers.withCount(static_cast<int>(std::clamp<std::size_t>(
        colors / kColorsPerWorker, 1, static_cast<std::size_t>(std::max(workers.count, 1)))));
}

// The census's painted colours in census order, each worker looking through a stretch of it.
std::vector<PaintedEntry> paintedInCensus(const std::vector<TColorCount>& colors,
                                          const PaintedColors& painted, const Workers& workers) {
    const Workers lookers = lookersFor(colors.size(), workers);
    std::vector<std::vector<PaintedEntry>> found(static_cast<std::size_t>(lookers.count));
    runWorkers(lookers, [&](int w) {
        const std::size_t first =
            colors.size() * static_cast<std::size_t>(w) / static_cast<std::size_t>(lookers.count);
        const std::size_t end = colors.size() * static_cast<std::size_t>(w + 1) /
                                static_cast<std::size_t>(lookers.count);
        std::vector<PaintedEntry> mine; // apart from the others' lists, as placesOf's tallies
        for (std::size_t e = first; e < end; ++e)
            if (painted.contains(colors[e].color))
                mine.push_back({e, colors[e].color, colors[e].count});
        found[static_cast<std::size_t>(w)] = std::move(mine);
    });
    std::vector<PaintedEntry> all;
    for (const std::vector<PaintedEntry>& part : found)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Counts up to this have their tallies looked up in a table (placesOf); past it, found by a
// search.
constexpr std::int32_t kMostTabledCount = 1 << 16;

// For each of `counts` (in increasing order, no two equal), the number of the census's
// colours of a greater count, which rank before that count's; in one look through the census
// shared out to the workers.
std::vector<std::size_t> greaterThan(const std::vector<TColorCount>& colors,
                                     const std::vector<std::int32_t>& counts,
                                     const Workers& workers) {
    const Workers lookers = lookersFor(colors.size(), workers);
    const std::size_t kinds = counts.size();
    // A colour's tally: the number of the counts below its own. Most colours have a few
    // pixels: theirs is looked up in a table, whose last entry stands for every count past it
    // (all the counts are below those, unless the greatest is past the table: then searched).
    const auto tallyOf = [&](std::int32_t count) {
        return static_cast<std::size_t>(std::lower_bound(counts.begin(), counts.end(), count) -
                                        counts.begin());
    };
    constexpr std::uint16_t kSearched = 0xFFFF;
    const auto tabled = static_cast<std::size_t>(std::clamp(counts.back(), 0, kMostTabledCount));
    std::vector<std::uint16_t> tallyTable(tabled + 2);
    for (std::size_t count = 0; count <= tabled; ++count)
        tallyTable[count] = static_cast<std::uint16_t>(tallyOf(static_cast<std::int32_t>(count)));
    tallyTable.back() =
        counts.back() <= kMostTabledCount ? static_cast<std::uint16_t>(kinds) : kSearched;
    std::vector<std::vector<std::size_t>> tally(static_cast<std::size_t>(lookers.count));
    runWorkers(lookers, [&](int w) {
        // Counted apart and handed over at the end: the workers' tallies are small enough to
        // share cache lines.
        std::vector<std::size_t> mine(kinds + 1);
        const std::size_t first =
            colors.size() * static_cast<std::size_t>(w) / static_cast<std::size_t>(lookers.count);
        const std::size_t end = colors.size() * static_cast<std::size_t>(w + 1) /
                                static_cast<std::size_t>(lookers.count);
        for (std::size_t e = first; e < end; ++e) {
            const std::int32_t count = colors[e].count;
            const std::uint16_t tallied =
                tallyTable[std::min(static_cast<std::size_t>(std::max(count, 0)), tabled + 1)];
            ++mine[tallied != kSearched ? tallied : tallyOf(count)];
        }
        tally[static_cast<std::size_t>(w)] = std::move(mine);
    });
    std::vector<std::size_t> greater(kinds);
    std::size_t above = 0;
    for (std::size_t j = kinds; j-- > 0;) {
        for (const std::vector<std::size_t>& mine : tally)
            above += mine[j + 1];
        greater[j] = above;
    }
    return greater;
}

// Puts painted colours of equal count ranked below the first 256 into rank order, the first
// `wanted` of them and every one of their counts. They come in census order, by count from
// the greatest down.
//
// The ranking picks the colours of one count in the order in which they stand once every
// colour of a greater count has its place. Those steps only move what stands in the places
// they fill and the colours they pick: a colour of count k whose census index is at least the
// number of colours of a greater count stands where the census put it. Where the painted
// colours of a count all stand so, census order is rank order; the others are followed
// through the steps before their count (positionsWhenTheirCountComes).
void rankEqualCounts(const Tmakepalette& census, std::vector<PaintedEntry>& further,
                     std::size_t wanted, const Workers& workers) {
    const auto sameCount = [&](std::size_t i) {
        return std::find_if(further.begin() + static_cast<std::ptrdiff_t>(i), further.end(),
                            [&](const PaintedEntry& e) { return e.count != further[i].count; }) -
               further.begin();
    };
    struct Group {
        std::size_t first, end;
    };
    std::vector<Group> tied;
    for (std::size_t i = 0; i < further.size() && i < wanted;) {
        const auto end = static_cast<std::size_t>(sameCount(i));
        if (end - i > 1) tied.push_back({i, end});
        i = end;
    }
    if (tied.empty()) return;
    std::vector<std::int32_t> counts;
    counts.reserve(tied.size());
    for (const Group& group : tied)
        counts.push_back(further[group.first].count);
    std::ranges::reverse(counts);
    const std::vector<std::size_t> greater = greaterThan(census.colors, counts, workers);

    std::vector<std::size_t> moved; // indices into `further`
    for (std::size_t t = 0; t < tied.size(); ++t)
        for (std::size_t i = tied[t].first; i < tied[t].end; ++i)
            if (further[i].index < greater[tied.size() - 1 - t]) moved.push_back(i);
    if (moved.empty()) return;
    std::vector<std::size_t> followed;
    followed.reserve(moved.size());
    for (const std::size_t i : moved)
        followed.push_back(further[i].index);
    const std::vector<std::size_t> positions =
        positionsWhenTheirCountComes(census, followed, workers);
    // From here on `index` is each colour's position when its count comes.
    for (std::size_t m = 0; m < moved.size(); ++m)
        further[moved[m]].index = positions[m];
    for (const Group& group : tied)
        std::sort(further.begin() + static_cast<std::ptrdiff_t>(group.first),
                  further.begin() + static_cast<std::ptrdiff_t>(group.end),
                  [](const PaintedEntry& a, const PaintedEntry& b) { return a.index < b.index; });
}

} // namespace

std::vector<KeptPaintedColor> keptPaintedColors(const Tmakepalette& census,
                                                const PaintedColors& painted,
                                                const Workers& workers) {
    const auto keepable = static_cast<std::size_t>(std::min(painted.size(), kMaxKeptPaintedColors));
    std::vector<KeptPaintedColor> kept;
    if (keepable == 0) return kept;
    const std::size_t top =
        std::min(census.ranked.size(), static_cast<std::size_t>(kRankedPaletteSize));
    const std::span<const TColorCount> first = census.ranked.first(top);
    std::vector<std::int32_t> keptValues;
    for (std::size_t i = 0; i < top && kept.size() < keepable; ++i)
        if (painted.contains(first[i].color)) {
            kept.push_back({first[i].color, first[i].count, static_cast<std::int32_t>(i)});
            keptValues.push_back(first[i].color.value());
        }
    if (kept.size() == keepable || census.colors.size() <= top) return kept;

    // The others rank below the first 256: by count, then as the ranking orders equal counts.
    std::vector<PaintedEntry> further = paintedInCensus(census.colors, painted, workers);
    std::ranges::sort(keptValues);
    std::erase_if(further, [&](const PaintedEntry& e) {
        return std::ranges::binary_search(keptValues, e.color.value());
    });
    std::ranges::stable_sort(further, std::greater<>(), &PaintedEntry::count);
    const std::size_t wanted = keepable - kept.size();
    rankEqualCounts(census, further, wanted, workers);
    for (std::size_t i = 0; i < further.size() && i < wanted; ++i)
        kept.push_back({further[i].color, further[i].count, -1});
    return kept;
}

std::vector<TColor> rankedPalette(const Tmakepalette& census, const PaintedColors& painted,
                                  const Workers& workers, std::int64_t* heldExactly) {
    const std::int32_t count = census.Count();
    const int ranked = std::min(count, kRankedPaletteSize);
    std::int64_t held = 0;
    std::vector<TColor> palette;
    palette.reserve(kRankedPaletteSize);
    if (count <= kRankedPaletteSize || painted.empty()) {
        for (const TColorCount& entry : census.ranked.first(static_cast<std::size_t>(ranked))) {
            palette.push_back(entry.color);
            held += entry.count;
        }
        palette.resize(kRankedPaletteSize, kPaletteFiller);
    } else {
        // The kept colours among the first 256 ranks merged with the first ranks not kept, in
        // rank order; every other kept colour ranks behind them all.
        const std::vector<KeptPaintedColor> kept = keptPaintedColors(census, painted, workers);
        const int others = kRankedPaletteSize - static_cast<int>(kept.size());
        auto nextKept = kept.begin();
        int othersTaken = 0;
        for (std::int32_t i = 0; i < ranked; ++i) {
            if (nextKept != kept.end() && nextKept->rank == i) {
                palette.push_back(nextKept->color);
                held += nextKept->count;
                ++nextKept;
            } else if (othersTaken < others) {
                palette.push_back(census.ColorAt(i));
                held += census.ranked[static_cast<std::size_t>(i)].count;
                ++othersTaken;
            }
        }
        for (; nextKept != kept.end(); ++nextKept) {
            palette.push_back(nextKept->color);
            held += nextKept->count;
        }
    }
    if (heldExactly) *heldExactly = held;
    return palette;
}
