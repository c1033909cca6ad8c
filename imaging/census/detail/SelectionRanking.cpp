// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/detail/SelectionRanking.h"

#include "imaging/Workers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace {

// The entries whose count is above the least, grouped by count from the greatest down, each
// group in census order: `where` lists their census indices, and `phases` the counts with the
// first place of their group (and the end of the last one). Each such entry's count field is
// left holding ~(its index in `where`). The counts a little above the
// least are dealt out through a table with one bucket per count; the few entries of counts
// past it (each has more than that many pixels) are sorted.
struct ByCount {
    struct Phase {
        std::int32_t count;
        std::size_t first;
    };
    std::vector<std::int32_t> where;
    std::vector<Phase> phases;
};

// Below this many entries a part, the passes over them are not shared out to more threads.
constexpr std::size_t kEntriesPerPart = std::size_t{1} << 17;

// The parts of `size` entries that up to `workers` threads take, one each: stretches of about
// equal length, in order.
int partsOf(std::size_t size, int workers) {
    return static_cast<int>(
        std::clamp<std::size_t>(size / kEntriesPerPart, 1, static_cast<std::size_t>(workers)));
}
std::size_t partStart(std::size_t size, int part, int parts) {
    return size * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
}

// Above the complexity bound: count, place and sort, one pass each.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
ByCount trackAboveLeast(std::span<TColorCount> colors, std::int32_t least, int workers) {
    constexpr std::int64_t kBuckets = 1 << 16;
    auto bucketOf = [least](std::int32_t count) { return std::int64_t(count) - least - 1; };
    // Each part of the entries counts its own buckets, which then hold its next place in each.
    const int parts = partsOf(colors.size(), workers);
    std::vector<std::vector<std::uint32_t>> inBucket(static_cast<std::size_t>(parts));
    std::vector<std::vector<std::uint64_t>> largeIn(static_cast<std::size_t>(parts));
    runWorkers(parts, [&](int part) {
        std::vector<std::uint32_t>& mine = inBucket[static_cast<std::size_t>(part)];
        mine.resize(kBuckets); // by the part's own thread, which faults its pages in
        for (std::size_t e = partStart(colors.size(), part, parts);
             e < partStart(colors.size(), part + 1, parts); ++e) {
            const std::int64_t bucket = bucketOf(colors[e].count);
            if (bucket < 0) continue;
            if (bucket < kBuckets)
                ++mine[static_cast<std::size_t>(bucket)];
            else
                largeIn[static_cast<std::size_t>(part)].push_back(
                    std::uint64_t(~static_cast<std::uint32_t>(colors[e].count)) << 32 | e);
        }
    });
    std::vector<std::uint64_t> large; // (~count << 32) | index
    for (const std::vector<std::uint64_t>& part : largeIn)
        large.insert(large.end(), part.begin(), part.end());
    std::sort(large.begin(), large.end());

    ByCount byCount;
    std::size_t placed = 0;
    for (const std::uint64_t key : large) {
        const auto count = static_cast<std::int32_t>(~static_cast<std::uint32_t>(key >> 32));
        if (byCount.phases.empty() || byCount.phases.back().count != count)
            byCount.phases.push_back({count, placed});
        ++placed;
    }
    // From here on each part's buckets hold its next place in them: the parts' entries of a
    // count follow one another in census order.
    for (std::int64_t bucket = kBuckets - 1; bucket >= 0; --bucket) {
        const std::size_t start = placed;
        for (std::vector<std::uint32_t>& mine : inBucket)
            placed += std::exchange(mine[static_cast<std::size_t>(bucket)],
                                    static_cast<std::uint32_t>(placed));
        if (placed != start)
            byCount.phases.push_back({static_cast<std::int32_t>(bucket + least + 1), start});
    }
    byCount.phases.push_back({least, placed});

    byCount.where.resize(placed);
    for (std::size_t k = 0; k < large.size(); ++k) {
        const auto e = static_cast<std::uint32_t>(large[k]);
        byCount.where[k] = static_cast<std::int32_t>(e);
        colors[e].count = ~static_cast<std::int32_t>(k);
    }
    runWorkers(parts, [&](int part) {
        std::vector<std::uint32_t>& next = inBucket[static_cast<std::size_t>(part)];
        for (std::size_t e = partStart(colors.size(), part, parts);
             e < partStart(colors.size(), part + 1, parts); ++e) {
            const std::int64_t bucket = bucketOf(colors[e].count);
            if (bucket < 0 || bucket >= kBuckets) continue;
            const std::uint32_t k = next[static_cast<std::size_t>(bucket)]++;
            byCount.where[k] = static_cast<std::int32_t>(e);
            colors[e].count = ~static_cast<std::int32_t>(k);
        }
    });
    return byCount;
}

// Puts distinct positions in increasing order: through the bitmap `marks` (all clear, and
// clear again afterwards) when they lie close together, otherwise by sorting.
void sortPositions(std::span<std::int32_t> positions, std::vector<std::uint64_t>& marks) {
    const auto [low, high] = std::minmax_element(positions.begin(), positions.end());
    const std::size_t firstWord = static_cast<std::size_t>(*low) / 64;
    const std::size_t lastWord = static_cast<std::size_t>(*high) / 64;
    if (lastWord - firstWord > 4 * positions.size()) {
        std::sort(positions.begin(), positions.end());
        return;
    }
    for (const std::int32_t p : positions)
        marks[static_cast<std::size_t>(p) / 64] |= std::uint64_t(1) << (p % 64);
    std::size_t k = 0;
    for (std::size_t w = firstWord; w <= lastWord; ++w)
        for (; marks[w] != 0; marks[w] &= marks[w] - 1)
            positions[k++] = static_cast<std::int32_t>(w * 64 + std::countr_zero(marks[w]));
}

// Swaps the entries of one phase into places first, first + 1 and so on: the tracked entries
// where[first] to where[last - 1], all of count `count`, taken in the order of their current
// positions, the first `take` of them. The entries they displace that are tracked get their
// new positions in `where`. See arrangeAsSelectionSort.
void placePhase(std::span<TColorCount> entries, std::vector<std::int32_t>& where, std::size_t first,
                std::size_t last, std::size_t take, std::int32_t count,
                std::vector<std::uint64_t>& marks) {
    const std::span<std::int32_t> positions(where.data() + first, last - first);
    sortPositions(positions, marks);
    // A swap reaches the entry it displaces and that entry's position at random places: both
    // are fetched a few dozen swaps ahead.
    constexpr std::size_t kAhead = 64;
    take = std::min(take, positions.size());
    for (std::size_t t = 0; t < take; ++t) {
        if (t + kAhead < take)
            __builtin_prefetch(&entries[static_cast<std::size_t>(positions[t + kAhead])]);
        if (t + kAhead / 2 < take) {
            const std::int32_t tag =
                entries[static_cast<std::size_t>(positions[t + kAhead / 2])].count;
            if (tag < 0) __builtin_prefetch(&where[~static_cast<std::uint32_t>(tag)]);
        }
        const std::size_t place = first + t;
        const auto from = static_cast<std::size_t>(positions[t]);
        std::swap(entries[place], entries[from]);
        entries[place].count = count;
        if (const std::int32_t tag = entries[from].count; tag < 0)
            where[~static_cast<std::uint32_t>(tag)] = static_cast<std::int32_t>(from);
    }
}

// The count of rank `rank` among the entries' counts, greatest first; each of up to `workers`
// threads counts the counts of a part of them.
std::int32_t countOfRank(std::span<const TColorCount> entries, std::size_t rank, int workers) {
    const int parts = partsOf(entries.size(), workers);
    std::vector<CountsOfCounts> counted(static_cast<std::size_t>(parts));
    runWorkers(parts, [&](int part) {
        CountsOfCounts mine; // its table made and faulted in by the part's own thread
        for (std::size_t e = partStart(entries.size(), part, parts);
             e < partStart(entries.size(), part + 1, parts); ++e)
            mine.add(entries[e].count);
        counted[static_cast<std::size_t>(part)] = std::move(mine);
    });
    for (std::size_t part = 1; part < counted.size(); ++part)
        counted.front().add(counted[part]);
    return counted.front().countOfRank(rank);
}

// The entries whose count is above `threshold`, grouped and tagged as trackAboveLeast does, by
// sorting them: for a few, faster than its table of a bucket for each count.
ByCount sortAbove(std::span<TColorCount> entries, std::int32_t threshold) {
    std::vector<std::uint64_t> above; // (~count << 32) | index, by count down, then by index
    for (std::size_t e = 0; e < entries.size(); ++e)
        if (entries[e].count > threshold)
            above.push_back(std::uint64_t(~static_cast<std::uint32_t>(entries[e].count)) << 32 | e);
    std::sort(above.begin(), above.end());
    ByCount byCount;
    for (const std::uint64_t key : above) {
        const auto count = static_cast<std::int32_t>(~static_cast<std::uint32_t>(key >> 32));
        if (byCount.phases.empty() || byCount.phases.back().count != count)
            byCount.phases.push_back({count, byCount.where.size()});
        entries[static_cast<std::uint32_t>(key)].count =
            ~static_cast<std::int32_t>(byCount.where.size());
        byCount.where.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(key)));
    }
    byCount.phases.push_back({threshold, byCount.where.size()});
    return byCount;
}

// Below this many first entries wanted, the entries above the count of the last are sorted.
constexpr std::size_t kSortedAboveAtMost = std::size_t{1} << 17;

} // namespace

// Puts the entries in the arrangement a selection sort on the count gives: at each position,
// the first remaining entry of the greatest remaining count, swapped into place.
//
// While that count is M, the entries the sort picks are the count-M entries in the order of
// their current positions, and a swap moves only the entry it displaces, which has a smaller
// count. So the ranking runs in phases, one per count from the greatest down: sort the current
// positions of the count-M entries, swap each into the next place, and note where the
// displaced entries went; the entries placed never move again. The phase of the least count
// finds its entries already in place, so only the entries above it are tracked: in a skin of
// millions of colours most colours have the least count, one pixel, and the table of
// positions stays small. While an entry is tracked, its count field holds ~(its index in that
// table), a negative number; its phase puts the count back. O(n log n) in all.
void arrangeAsSelectionSort(std::span<TColorCount> entries, int workers) {
    if (entries.empty()) return;
    const std::int32_t least =
        std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.count < b.count;
        })->count;
    ByCount byCount = trackAboveLeast(entries, least, workers);
    std::vector<std::uint64_t> marks(entries.size() / 64 + 1);
    for (std::size_t phase = 0; phase + 1 < byCount.phases.size(); ++phase) {
        const std::size_t first = byCount.phases[phase].first;
        const std::size_t last = byCount.phases[phase + 1].first;
        placePhase(entries, byCount.where, first, last, last - first, byCount.phases[phase].count,
                   marks);
    }
}

// With T the count of the entry the last step places, only the entries that those steps can
// reach are tracked: every entry above T, which all get placed; the entries of count T among the
// first places, which the swaps of the earlier phases may move; and the first entries of count
// T past those, as many as the steps still need. No other entry of count T moves before the
// phase of T, and each stands behind all these, so the phase of T takes its first entries
// from them alone.
void arrangeFirst(std::span<TColorCount> entries, std::size_t wanted, int workers,
                  const CountsOfCounts* counts) {
    if (wanted >= entries.size()) {
        arrangeAsSelectionSort(entries, workers);
        return;
    }
    if (wanted == 0) return;
    const std::int32_t threshold =
        counts ? counts->countOfRank(wanted - 1) : countOfRank(entries, wanted - 1, workers);
    ByCount byCount = wanted < kSortedAboveAtMost ? sortAbove(entries, threshold)
                                                  : trackAboveLeast(entries, threshold, workers);
    std::vector<ByCount::Phase>& phases = byCount.phases;
    std::vector<std::int32_t>& where = byCount.where;
    const std::size_t greater = where.size();
    const std::size_t needed = wanted - greater;
    std::size_t taken = 0;
    for (std::size_t e = 0; e < entries.size() && (e < greater || taken < needed); ++e)
        if (entries[e].count == threshold && (e < greater || taken++ < needed)) {
            entries[e].count = ~static_cast<std::int32_t>(where.size());
            where.push_back(static_cast<std::int32_t>(e));
        }

    std::vector<std::uint64_t> marks(entries.size() / 64 + 1);
    for (std::size_t phase = 0; phase < phases.size(); ++phase) {
        const std::size_t first = phases[phase].first;
        const std::size_t last = phase + 1 < phases.size() ? phases[phase + 1].first : where.size();
        placePhase(entries, where, first, last, phase + 1 < phases.size() ? last - first : needed,
                   phases[phase].count, marks);
    }
    // The entries of count T that the steps did not place stand where the phase found them.
    for (std::size_t k = phases.back().first + needed; k < where.size(); ++k)
        entries[static_cast<std::size_t>(where[k])].count = threshold;
}
