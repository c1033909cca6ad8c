// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/ExactShare.h"

#include "imaging/palette/RankedPalette.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The palette's colours not yet met in the census, a few hundred at most, sorted, behind one
// bit per hashed colour value: a walk over a census of millions of colours mostly tests one bit
// of a table that stays in the nearest cache.
class SoughtColors {
public:
    explicit SoughtColors(std::span<const TColor> palette) {
        for (const TColor color : palette)
            values_.push_back(color.value());
        std::ranges::sort(values_);
        values_.erase(std::unique(values_.begin(), values_.end()), values_.end());
        for (const std::int32_t value : values_)
            filter_[slot(value) / 64] |= std::uint64_t{1} << (slot(value) % 64);
    }

    bool empty() const { return values_.empty(); }

    // Whether the colour is sought; it is then sought no longer.
    bool take(std::int32_t value) {
        if ((filter_[slot(value) / 64] >> (slot(value) % 64) & 1) == 0) return false;
        const auto found = std::ranges::lower_bound(values_, value);
        if (found == values_.end() || *found != value) return false;
        values_.erase(found);
        return true;
    }

private:
    static constexpr int kSlotBits = 12;

    // Fibonacci hashing: the top bits of the product depend on every bit of the value.
    static std::uint32_t slot(std::int32_t value) {
        return static_cast<std::uint32_t>(value) * 0x9E3779B1u >> (32 - kSlotBits);
    }

    std::array<std::uint64_t, (1 << kSlotBits) / 64> filter_{};
    std::vector<std::int32_t> values_;
};

// Below this many colours one thread looks the census through.
constexpr std::size_t kColorsPerLooker = std::size_t{1} << 16;

} // namespace

std::int64_t pixelsHeldExactly(const Tmakepalette& census, std::span<const TColor> palette,
                               const Workers& workers) {
    SoughtColors sought(palette);
    std::int64_t exact = 0;
    // The frequency palette is the census's most frequent colours, ranked already, and maybe
    // painted colours of any rank, which a look through the whole census finds, shared out to
    // the workers; each colour is in the census once, so a look ends once every colour sought is
    // met.
    const std::size_t ranked =
        std::min(census.ranked.size(), static_cast<std::size_t>(kRankedPaletteSize));
    for (const TColorCount& entry : census.ranked.first(ranked))
        if (sought.take(entry.color.value())) exact += entry.count;
    const std::size_t colors = census.colors.size();
    if (sought.empty() || colors <= ranked) return exact;
    const int lookers = static_cast<int>(std::clamp<std::size_t>(
        colors / kColorsPerLooker, 1, static_cast<std::size_t>(std::max(workers.count, 1))));
    std::vector<std::int64_t> found(static_cast<std::size_t>(lookers));
    runWorkers(workers.withCount(lookers), [&](int w) {
        SoughtColors mine = sought;
        std::int64_t pixels = 0;
        const auto part = [&](int k) {
            return census.colors.begin() +
                   static_cast<std::ptrdiff_t>(colors * static_cast<std::size_t>(k) /
                                               static_cast<std::size_t>(lookers));
        };
        const auto end = part(w + 1);
        for (auto entry = part(w); !mine.empty() && entry != end; ++entry)
            if (mine.take(entry->color.value())) pixels += entry->count;
        found[static_cast<std::size_t>(w)] = pixels;
    });
    for (const std::int64_t pixels : found)
        exact += pixels;
    return exact;
}
