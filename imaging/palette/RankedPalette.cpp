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

// One look through the census: its painted colours in census order, and how many of its colours
// have a count greater than a given one (the ranks before that count's colours), for counts up
// to a bound.
struct CensusLook {
    std::vector<PaintedEntry> painted;
    std::vector<std::size_t> above; // above[c]: the colours of a count greater than c

    std::size_t greaterThan(std::int32_t count) const {
        return above[static_cast<std::size_t>(count)];
    }
};

// Looks through the census, each worker through a stretch of it, for the painted colours and
// the counts of the counts up to `most` (those sought later rank below the first 256, so their
// counts are at most the 256th's, which is at most a 256th of the pixels).
CensusLook lookThrough(const std::vector<TColorCount>& colors, const PaintedColors& painted,
                       std::int32_t most, const Workers& workers) {
    const Workers lookers = lookersFor(colors.size(), workers);
    const auto tabled = static_cast<std::size_t>(std::max(most, 0));
    // Each count tallied in one of four lanes by turns, so that a run of equal counts does not
    // wait on its own tally; the last slot of a lane holds the counts past `most`.
    constexpr std::size_t kLanes = 4;
    const std::size_t perLane = tabled + 2;
    struct Found {
        std::vector<PaintedEntry> painted;
        std::vector<std::uint32_t> tally;
    };
    std::vector<Found> found(static_cast<std::size_t>(lookers.count));
    runWorkers(lookers, [&](int w) {
        const std::size_t first =
            colors.size() * static_cast<std::size_t>(w) / static_cast<std::size_t>(lookers.count);
        const std::size_t end = colors.size() * static_cast<std::size_t>(w + 1) /
                                static_cast<std::size_t>(lookers.count);
        Found mine; // apart from the others' finds, which would share cache lines
        mine.tally.resize(kLanes * perLane);
        for (std::size_t e = first; e < end; ++e) {
            const std::int32_t count = colors[e].count;
            const std::size_t slot = std::min(static_cast<std::size_t>(count), tabled + 1);
            ++mine.tally[(e % kLanes) * perLane + slot];
            if (painted.contains(colors[e].color))
                mine.painted.push_back({e, colors[e].color, count});
        }
        found[static_cast<std::size_t>(w)] = std::move(mine);
    });
    CensusLook look;
    look.above.resize(tabled + 1);
    std::size_t greater = 0;
    for (std::size_t count = perLane; count-- > 0;) {
        if (count <= tabled) look.above[count] = greater;
        for (const Found& part : found)
            for (std::size_t lane = 0; lane < kLanes; ++lane)
                greater += part.tally[lane * perLane + count];
    }
    for (const Found& part : found)
        look.painted.insert(look.painted.end(), part.painted.begin(), part.painted.end());
    return look;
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
void rankEqualCounts(const Tmakepalette& census, const CensusLook& look,
                     std::vector<PaintedEntry>& further, std::size_t wanted,
                     const Workers& workers) {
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
    std::vector<std::size_t> moved; // indices into `further`
    for (const Group& group : tied) {
        const std::size_t greater = look.greaterThan(further[group.first].count);
        for (std::size_t i = group.first; i < group.end; ++i)
            if (further[i].index < greater) moved.push_back(i);
    }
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
    CensusLook look = lookThrough(census.colors, painted, first.back().count, workers);
    std::vector<PaintedEntry>& further = look.painted;
    std::ranges::sort(keptValues);
    std::erase_if(further, [&](const PaintedEntry& e) {
        return std::ranges::binary_search(keptValues, e.color.value());
    });
    std::ranges::stable_sort(further, std::greater<>(), &PaintedEntry::count);
    const std::size_t wanted = keepable - kept.size();
    rankEqualCounts(census, look, further, wanted, workers);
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
