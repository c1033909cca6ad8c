// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/pal.h"

#include "imaging/ColorCensus.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <utility>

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

ByCount trackAboveLeast(std::vector<TColorCount>& colors, std::int32_t least) {
    constexpr std::int64_t kBuckets = 1 << 16;
    auto bucketOf = [least](std::int32_t count) { return std::int64_t(count) - least - 1; };
    std::vector<std::size_t> inBucket(kBuckets);
    std::vector<std::uint64_t> large; // (~count << 32) | index
    for (std::size_t e = 0; e < colors.size(); ++e) {
        const std::int64_t bucket = bucketOf(colors[e].count);
        if (bucket < 0) continue;
        if (bucket < kBuckets)
            ++inBucket[static_cast<std::size_t>(bucket)];
        else
            large.push_back(std::uint64_t(~static_cast<std::uint32_t>(colors[e].count)) << 32 | e);
    }
    std::sort(large.begin(), large.end());

    ByCount byCount;
    std::size_t placed = 0;
    for (const std::uint64_t key : large) {
        const auto count = static_cast<std::int32_t>(~static_cast<std::uint32_t>(key >> 32));
        if (byCount.phases.empty() || byCount.phases.back().count != count)
            byCount.phases.push_back({count, placed});
        ++placed;
    }
    // From here on `inBucket` holds each bucket's next place.
    for (std::int64_t bucket = kBuckets - 1; bucket >= 0; --bucket) {
        std::size_t& size = inBucket[static_cast<std::size_t>(bucket)];
        if (size == 0) continue;
        byCount.phases.push_back({static_cast<std::int32_t>(bucket + least + 1), placed});
        placed += std::exchange(size, placed);
    }
    byCount.phases.push_back({least, placed});

    byCount.where.resize(placed);
    for (std::size_t k = 0; k < large.size(); ++k) {
        const auto e = static_cast<std::uint32_t>(large[k]);
        byCount.where[k] = static_cast<std::int32_t>(e);
        colors[e].count = ~static_cast<std::int32_t>(k);
    }
    for (std::size_t e = 0; e < colors.size(); ++e) {
        const std::int64_t bucket = bucketOf(colors[e].count);
        if (bucket < 0 || bucket >= kBuckets) continue;
        const std::size_t k = inBucket[static_cast<std::size_t>(bucket)]++;
        byCount.where[k] = static_cast<std::int32_t>(e);
        colors[e].count = ~static_cast<std::int32_t>(k);
    }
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
void arrangeAsSelectionSort(std::vector<TColorCount>& entries) {
    if (entries.empty()) return;
    const std::int32_t least =
        std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.count < b.count;
        })->count;
    ByCount byCount = trackAboveLeast(entries, least);
    std::vector<std::int32_t>& where = byCount.where; // current position of each tracked entry

    // A swap reaches the entry it displaces and that entry's position at random places: both
    // are fetched a few dozen swaps ahead.
    constexpr std::size_t kAhead = 64;
    std::vector<std::uint64_t> marks(entries.size() / 64 + 1);
    for (std::size_t phase = 0; phase + 1 < byCount.phases.size(); ++phase) {
        const std::size_t first = byCount.phases[phase].first;
        const std::size_t last = byCount.phases[phase + 1].first;
        const std::span<std::int32_t> positions(where.data() + first, last - first);
        sortPositions(positions, marks);
        for (std::size_t t = 0; t < positions.size(); ++t) {
            if (t + kAhead < positions.size())
                __builtin_prefetch(&entries[static_cast<std::size_t>(positions[t + kAhead])]);
            if (t + kAhead / 2 < positions.size()) {
                const std::int32_t tag =
                    entries[static_cast<std::size_t>(positions[t + kAhead / 2])].count;
                if (tag < 0) __builtin_prefetch(&where[static_cast<std::size_t>(~tag)]);
            }
            const std::size_t place = first + t;
            const auto from = static_cast<std::size_t>(positions[t]);
            std::swap(entries[place], entries[from]);
            entries[place].count = byCount.phases[phase].count;
            if (const std::int32_t tag = entries[from].count; tag < 0)
                where[static_cast<std::size_t>(~tag)] = static_cast<std::int32_t>(from);
        }
    }
}

} // namespace

Tmakepalette::Tmakepalette(const TBitmap& bitmap, int workers, ColorScratch* scratch) {
    Census(bitmap, workers, scratch);
    Rank();
}

void Tmakepalette::Census(const TBitmap& bitmap, int workers, ColorScratch* scratch) {
    colors = colorCensus(bitmap, workers, scratch);
}

void Tmakepalette::Rank() {
    ranked = colors;
    arrangeAsSelectionSort(ranked);
}

std::int32_t Tmakepalette::IndexOf(TColor color) const {
    const auto found =
        std::find_if(colors.begin(), colors.end(),
                     [color](const TColorCount& entry) { return entry.color == color; });
    return found == colors.end() ? -1 : static_cast<std::int32_t>(found - colors.begin());
}
