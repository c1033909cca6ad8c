// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/detail/SelectionRanking.h"

#include "imaging/Workers.h"
#include "platform/system/UninitializedAllocator.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// Positions are all written before they are read: the workers that fill them fault their pages in.
using Positions = std::vector<std::int32_t, UninitializedAllocator<std::int32_t>>;

// The entries whose count is above the least, grouped by count from the greatest down, each
// group in census order: `where` lists their census indices, and `phases` the counts with the
// first place of their group (and the end of the last one). The counts a little above the
// least are dealt out through a table with one bucket per count; the few entries of counts
// past it (each has more than that many pixels) are sorted.
struct ByCount {
    struct Phase {
        std::int32_t count;
        std::size_t first;
    };
    Positions where;
    std::vector<Phase> phases;
};

// The tag of an entry that is not grouped.
constexpr std::size_t kNotGrouped = ~std::size_t{0};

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

// The entries of a count above `least`, grouped as ByCount says, with room for `room` more in
// `where`. Once their number n is known, `tagger.grouped(n)` is called; then `tagger(e, k)`
// for each grouped entry e (k its index in `where`) and, with k = kNotGrouped, for each of the
// least count or below, from up to `workers` threads at once. An entry of a count past the
// buckets is tagged first, and is read again afterwards: a tagger that changes its count to
// one below the least gets a call with kNotGrouped for it as well.
// Above the complexity bound: count, place and sort, one pass each.
template <class Tagger>
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
ByCount groupAbove(std::span<const TColorCount> colors, std::int32_t least, const Workers& workers,
                   std::size_t room, Tagger&& tagger) {
    // Past the buckets only entries of more than 4096 pixels: a few thousand at most.
    constexpr std::int64_t kBuckets = 1 << 12;
    auto bucketOf = [least](std::int32_t count) { return std::int64_t(count) - least - 1; };
    // The entries of the least count or below, mixed at random with the others, are counted in
    // spare buckets by turns rather than skipped on a branch that would be mispredicted; by
    // turns, so that one such entry's count does not wait for the last one's.
    constexpr std::size_t kSpareBuckets = 8;
    auto slotOf = [](std::int64_t bucket, std::size_t e) {
        return bucket >= 0 ? static_cast<std::size_t>(bucket) : kBuckets + e % kSpareBuckets;
    };
    // Each part of the entries counts its own buckets, which then hold its next place in each.
    const int parts = partsOf(colors.size(), workers.count);
    std::vector<std::vector<std::uint32_t>> inBucket(static_cast<std::size_t>(parts));
    std::vector<std::vector<std::uint64_t>> largeIn(static_cast<std::size_t>(parts));
    runWorkers(workers.withCount(parts), [&](int part) {
        std::vector<std::uint32_t>& mine = inBucket[static_cast<std::size_t>(part)];
        mine.resize(kBuckets + kSpareBuckets); // by the part's own thread, which faults it in
        // The end taken once: the compiler cannot tell that the writes leave the size alone.
        const std::size_t end = partStart(colors.size(), part + 1, parts);
        for (std::size_t e = partStart(colors.size(), part, parts); e < end; ++e) {
            const std::int64_t bucket = bucketOf(colors[e].count);
            if (bucket < kBuckets)
                ++mine[slotOf(bucket, e)];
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

    byCount.where.reserve(placed + room);
    byCount.where.resize(placed);
    tagger.grouped(placed);
    for (std::size_t k = 0; k < large.size(); ++k) {
        const auto e = static_cast<std::uint32_t>(large[k]);
        byCount.where[k] = static_cast<std::int32_t>(e);
        tagger(e, k);
    }
    runWorkers(workers.withCount(parts), [&](int part) {
        std::vector<std::uint32_t>& next = inBucket[static_cast<std::size_t>(part)];
        const std::size_t end = partStart(colors.size(), part + 1, parts);
        for (std::size_t e = partStart(colors.size(), part, parts); e < end; ++e) {
            const std::int64_t bucket = bucketOf(colors[e].count);
            if (bucket >= kBuckets) continue;
            const bool grouped = bucket >= 0;
            const std::uint32_t k = next[slotOf(bucket, e)]++;
            std::int32_t unused = 0;
            *(grouped ? byCount.where.data() + (grouped ? k : 0) : &unused) =
                static_cast<std::int32_t>(e);
            tagger(e, grouped ? k : kNotGrouped);
        }
    });
    return byCount;
}

// The entries whose count is above the least, grouped; each such entry's count field is left
// holding ~(its index in `where`).
ByCount trackAboveLeast(std::span<TColorCount> colors, std::int32_t least, int workers,
                        std::size_t room) {
    struct InCounts {
        std::span<TColorCount> colors;
        void grouped(std::size_t /*n*/) const {}
        void operator()(std::size_t e, std::size_t k) const {
            if (k != kNotGrouped) colors[e].count = ~static_cast<std::int32_t>(k);
        }
    };
    return groupAbove(colors, least, workers, room, InCounts{colors});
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

// Puts non-negative numbers in increasing order: a few by comparing them, more by their digits
// from the lowest, two passes of up to 12 bits (any position in a census of 2^24 colours).
// `spare` is room for as many.
void sortNumbers(std::span<std::int32_t> numbers, std::vector<std::int32_t>& spare) {
    constexpr std::size_t kByDigitsFrom = 1024;
    if (numbers.size() < kByDigitsFrom) {
        std::sort(numbers.begin(), numbers.end());
        return;
    }
    const auto most = static_cast<std::uint32_t>(*std::max_element(numbers.begin(), numbers.end()));
    const int bits = (static_cast<int>(std::bit_width(most)) + 1) / 2;
    const std::uint32_t digit = (std::uint32_t{1} << bits) - 1;
    spare.resize(numbers.size());
    std::vector<std::uint32_t> start(std::size_t{digit} + 2);
    const auto pass = [&](std::span<const std::int32_t> in, std::int32_t* out, int shift) {
        std::fill(start.begin(), start.end(), 0);
        for (const std::int32_t n : in)
            ++start[(static_cast<std::uint32_t>(n) >> shift & digit) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (const std::int32_t n : in)
            out[start[static_cast<std::uint32_t>(n) >> shift & digit]++] = n;
    };
    pass(numbers, spare.data(), 0);
    pass({spare.data(), numbers.size()}, numbers.data(), bits);
}

// Swaps the entries of one phase into places first, first + 1 and so on: the tracked entries
// where[first] to where[last - 1], all of count `count`, taken in the order of their current
// positions, the first `take` of them. The entries they displace that are tracked get their
// new positions in `where`. See arrangeAsSelectionSort.
void placePhase(std::span<TColorCount> entries, Positions& where, std::size_t first,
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
        const std::size_t end = partStart(entries.size(), part + 1, parts);
        for (std::size_t e = partStart(entries.size(), part, parts); e < end; ++e)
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

// The holders of the places the steps before the least count fill, one for each entry above
// it: the tracked entry (its tag) standing there, or `untracked`. Made as the entries are
// grouped and filled by the workers that tag the entries standing in those places. `untracked`
// is the tag of a spare position past those of the tracked entries, and a spare holder follows
// the places: the steps write to them rather than test for them.
struct Holders {
    explicit Holders(std::size_t added) : room(added) {}
    std::size_t room; // the tags after the grouped entries' ones
    std::unique_ptr<std::int32_t[]> holder;
    std::size_t steps = 0;
    std::int32_t untracked = 0;
    void grouped(std::size_t n) {
        holder = std::make_unique_for_overwrite<std::int32_t[]>(n + 1);
        steps = n;
        untracked = static_cast<std::int32_t>(n + room);
    }
    void operator()(std::size_t e, std::size_t k) const {
        if (e < steps) holder[e] = k == kNotGrouped ? untracked : static_cast<std::int32_t>(k);
    }
};

// Each followed entry's tag, its index in `where`: those of the least count are added after
// the grouped entries.
std::vector<std::size_t> tagsOf(std::span<const TColorCount> entries,
                                std::span<const std::size_t> followed, std::int32_t least,
                                ByCount& byCount, Holders& holders) {
    std::vector<std::size_t> tags(followed.size());
    Positions& where = byCount.where;
    for (std::size_t f = 0; f < followed.size(); ++f) {
        const std::size_t e = followed[f];
        if (entries[e].count == least) {
            tags[f] = where.size();
            if (e < holders.steps) holders.holder[e] = static_cast<std::int32_t>(where.size());
            where.push_back(static_cast<std::int32_t>(e));
            continue;
        }
        const auto phase = std::find_if(byCount.phases.begin(), byCount.phases.end(),
                                        [&](const auto& p) { return p.count == entries[e].count; });
        const auto group = where.begin() + static_cast<std::ptrdiff_t>(phase->first);
        const auto groupEnd = where.begin() + static_cast<std::ptrdiff_t>((phase + 1)->first);
        tags[f] = static_cast<std::size_t>(
            std::lower_bound(group, groupEnd, static_cast<std::int32_t>(e)) - where.begin());
    }
    return tags;
}

// A group lists its entries in census order: first those that stood before the group's first
// place, which the earlier steps moved, then the others, each still where it stood. The number
// of the former in each group.
std::vector<std::size_t> movedIn(const ByCount& byCount) {
    const std::vector<ByCount::Phase>& phases = byCount.phases;
    std::vector<std::size_t> moved(phases.size());
    for (std::size_t phase = 0; phase + 1 < phases.size(); ++phase) {
        const auto group = byCount.where.begin() + static_cast<std::ptrdiff_t>(phases[phase].first);
        const auto groupEnd =
            byCount.where.begin() + static_cast<std::ptrdiff_t>(phases[phase + 1].first);
        moved[phase] = static_cast<std::size_t>(
            std::lower_bound(group, groupEnd, static_cast<std::int32_t>(phases[phase].first)) -
            group);
    }
    return moved;
}

// The steps of one phase: the places first, first + 1 and so on take their entries from the
// positions `from`, in increasing order, and what stood in each place goes where its entry came
// from. The places are read in order; the holders and positions written at random, fetched a
// few dozen steps ahead.
void takePhase(std::span<const std::int32_t> from, std::size_t first, Holders& holders,
               Positions& where) {
    std::int32_t* const holder = holders.holder.get();
    const std::size_t steps = holders.steps;
    constexpr std::size_t kAhead = 32;
    for (std::size_t t = 0; t < from.size(); ++t) {
        if (t + kAhead < from.size()) {
            const auto ahead = static_cast<std::size_t>(from[t + kAhead]);
            __builtin_prefetch(&holder[std::min(ahead, steps)], 1);
            __builtin_prefetch(&where[static_cast<std::size_t>(holder[first + t + kAhead])], 1);
        }
        // An entry already in its place is "displaced" onto itself, which changes nothing.
        const std::int32_t displaced = holder[first + t];
        where[static_cast<std::size_t>(displaced)] = from[t];
        holder[std::min(static_cast<std::size_t>(from[t]), steps)] = displaced;
    }
}

// Merges two runs of increasing numbers into `out`, without a branch on which run gives the
// next one: the runs interleave at random.
void mergeRuns(std::span<const std::int32_t> a, std::span<const std::int32_t> b,
               std::int32_t* out) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool fromA = a[i] < b[j];
        *out++ = fromA ? a[i] : b[j];
        i += fromA ? 1 : 0;
        j += fromA ? 0 : 1;
    }
    out = std::copy(a.begin() + static_cast<std::ptrdiff_t>(i), a.end(), out);
    std::copy(b.begin() + static_cast<std::ptrdiff_t>(j), b.end(), out);
}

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
    ByCount byCount = trackAboveLeast(entries, least, workers, 0);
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
    ByCount byCount = wanted < kSortedAboveAtMost
                          ? sortAbove(entries, threshold)
                          : trackAboveLeast(entries, threshold, workers, wanted);
    std::vector<ByCount::Phase>& phases = byCount.phases;
    Positions& where = byCount.where;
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

// The sort's steps are followed without moving any entry. Where an entry stands when its count
// comes depends only on where the entries of greater counts stand, so only those are tracked,
// with the followed ones: `where` holds each one's position, and the holders the tracked entry
// at each place the steps fill. A step at place q takes its entry from position s and moves
// whatever stood at q to s.
std::vector<std::size_t> positionsWhenTheirCountComes(std::span<const TColorCount> entries,
                                                      std::span<const std::size_t> followed,
                                                      const Workers& workers) {
    std::vector<std::size_t> positions(followed.begin(), followed.end());
    if (followed.empty()) return positions;
    std::int32_t least = entries[followed.front()].count;
    for (const std::size_t e : followed)
        least = std::min(least, entries[e].count);
    Holders holders(followed.size());
    ByCount byCount = groupAbove(entries, least, workers, followed.size() + 1, holders);
    const std::vector<std::size_t> tags = tagsOf(entries, followed, least, byCount, holders);
    byCount.where.resize(static_cast<std::size_t>(holders.untracked) + 1);
    const std::vector<std::size_t> moved = movedIn(byCount);
    const std::vector<ByCount::Phase>& phases = byCount.phases;
    Positions& where = byCount.where;
    // The followed entries tagged from `first` up to `end`, whose count comes now.
    const auto takePositions = [&](std::size_t first, std::size_t end) {
        for (std::size_t f = 0; f < followed.size(); ++f)
            if (tags[f] >= first && tags[f] < end)
                positions[f] = static_cast<std::size_t>(where[tags[f]]);
    };
    // Once every followed entry of a greater count has its position and every one of the least
    // count stands past the places the steps fill, no later step moves any of them.
    const auto settled = [&](std::size_t end) {
        return std::ranges::all_of(tags, [&](std::size_t tag) {
            return tag >= phases.back().first
                       ? static_cast<std::size_t>(where[tag]) >= holders.steps
                       : tag < end;
        });
    };
    std::vector<std::int32_t> from, spare;
    for (std::size_t phase = 0; phase + 1 < phases.size(); ++phase) {
        const std::size_t first = phases[phase].first;
        const std::size_t last = phases[phase + 1].first;
        takePositions(first, last);
        if (settled(last)) break;
        // The positions the phase takes its entries from, in increasing order: the moved ones
        // sorted, then merged with the others.
        const std::span<std::int32_t> group(where.data() + first, last - first);
        sortNumbers(group.first(moved[phase]), spare);
        from.resize(group.size());
        mergeRuns(group.first(moved[phase]), group.subspan(moved[phase]), from.data());
        takePhase(from, first, holders, where);
    }
    takePositions(phases.back().first, where.size());
    return positions;
}
