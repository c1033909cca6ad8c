// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/pal.h"

#include "imaging/ColorCensus.h"
#include "imaging/Workers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <utility>

namespace {

// Census indices, greatest count first, each as (~count << 32) | index: a radix sort on the
// count, a byte at a time, that skips the bytes all counts have in common.
std::vector<std::uint64_t> byCountDescending(const std::vector<TColorCount>& colors) {
    const std::size_t n = colors.size();
    std::vector<std::uint64_t> keys(n), spare(n);
    std::array<std::array<std::size_t, 256>, 4> histogram{};
    for (std::size_t e = 0; e < n; ++e) {
        const auto key = ~static_cast<std::uint32_t>(colors[e].count);
        keys[e] = (std::uint64_t(key) << 32) | e;
        for (int d = 0; d < 4; ++d)
            ++histogram[d][(key >> (8 * d)) & 0xFF];
    }
    for (int d = 0; d < 4; ++d) {
        auto& start = histogram[d];
        if (std::find(start.begin(), start.end(), n) != start.end()) continue;
        std::size_t sum = 0;
        for (std::size_t& bucket : start)
            sum += std::exchange(bucket, sum);
        for (const std::uint64_t key : keys)
            spare[start[(key >> (32 + 8 * d)) & 0xFF]++] = key;
        keys.swap(spare);
    }
    return keys;
}

// Puts distinct positions in increasing order: through the bitmap `marks` (all clear, and
// clear again afterwards) when they lie close together, otherwise by sorting.
void sortPositions(std::vector<std::int32_t>& positions, std::vector<std::uint64_t>& marks) {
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

// The census index of the entry at each position of the selection sort's arrangement.
//
// The selection sort picks, at each position, the first remaining entry of the greatest
// remaining count and swaps it into place. While that count is M, the entries it picks are the
// count-M entries in the order of their current positions, and a swap moves only the entry it
// displaces, which has a smaller count. So the ranking runs in phases, one per count from the
// greatest down: sort the current positions of the count-M entries, swap each into the next
// place, and note where the displaced entries went. The last phase finds its entries already
// in place. The result is the selection sort's arrangement in O(n log n).
//
// The ranking by count is made before the position tables, and all of them are released on
// return, before `ranked` is made: for a skin of millions of colours they are the largest part of
// a census's memory.
std::vector<std::int32_t> selectionOrder(const std::vector<TColorCount>& colors) {
    const std::size_t n = colors.size();
    const std::vector<std::uint64_t> byCount = byCountDescending(colors);
    std::vector<std::int32_t> at(n);    // census index of the entry at each position
    std::vector<std::int32_t> where(n); // position of each census entry
    std::iota(at.begin(), at.end(), 0);
    std::iota(where.begin(), where.end(), 0);

    std::vector<std::uint64_t> marks(n / 64 + 1);
    std::vector<std::int32_t> positions;
    for (std::size_t first = 0; first < n;) {
        const std::uint64_t phaseCount = byCount[first] >> 32;
        std::size_t last = first;
        while (last < n && (byCount[last] >> 32) == phaseCount)
            ++last;
        if (last == n) break;
        positions.clear();
        for (std::size_t k = first; k < last; ++k)
            positions.push_back(where[static_cast<std::uint32_t>(byCount[k])]);
        sortPositions(positions, marks);
        for (std::size_t t = 0; t < positions.size(); ++t) {
            const auto place = static_cast<std::int32_t>(first + t);
            const std::int32_t from = positions[t];
            std::swap(at[place], at[from]);
            where[at[place]] = place;
            where[at[from]] = from;
        }
        first = last;
    }
    return at;
}

} // namespace

Tmakepalette::Tmakepalette(const TBitmap& bitmap) {
    Census(bitmap);
    Rank();
}

void Tmakepalette::Census(const TBitmap& bitmap) {
    colors = colorCensus(bitmap, workersFor(std::int64_t(bitmap.width()) * bitmap.height()));
}

void Tmakepalette::Rank() {
    const std::vector<std::int32_t> at = selectionOrder(colors);
    ranked.resize(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i)
        ranked[i] = colors[at[i]];
}

std::int32_t Tmakepalette::IndexOf(TColor color) const {
    const auto found =
        std::find_if(colors.begin(), colors.end(),
                     [color](const TColorCount& entry) { return entry.color == color; });
    return found == colors.end() ? -1 : static_cast<std::int32_t>(found - colors.begin());
}
