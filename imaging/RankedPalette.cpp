// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/RankedPalette.h"

#include <algorithm>

// Fills a 256-entry palette from a census in rank order, while holding places for painted colours
// that rank too low to get in by themselves. One pass collects the ranks of painted colours,
// ascending because it walks the census in order; the palette is then a merge of those ranks with
// the best remaining ones.
std::vector<std::int32_t> keptPaintedRanks(const Tmakepalette& census,
                                           const PaintedColors& painted) {
    // The walk ends once every painted colour is found or the most are kept.
    const int keepable = std::min(painted.size(), kMaxKeptPaintedColors);
    std::vector<std::int32_t> keptRanks;
    keptRanks.reserve(static_cast<std::size_t>(keepable));
    const std::int32_t count = census.Count();
    for (std::int32_t i = 0; i < count && static_cast<int>(keptRanks.size()) < keepable; ++i)
        if (painted.contains(census.ColorAt(i))) keptRanks.push_back(i);
    return keptRanks;
}

std::vector<TColor> rankedPalette(const Tmakepalette& census, const PaintedColors& painted) {
    const std::int32_t count = census.Count();
    if (count <= kRankedPaletteSize || painted.empty()) {
        std::vector<TColor> palette(kRankedPaletteSize, kPaletteFiller);
        const int ranked = std::min(count, kRankedPaletteSize);
        for (int i = 0; i < ranked; ++i)
            palette[static_cast<std::size_t>(i)] = census.ColorAt(i);
        return palette;
    }

    const std::vector<std::int32_t> keptRanks = keptPaintedRanks(census, painted);

    // Merges the kept ranks with the first ranks not kept, in rank order.
    const int others = kRankedPaletteSize - static_cast<int>(keptRanks.size());
    std::vector<TColor> palette;
    palette.reserve(kRankedPaletteSize);
    auto nextKept = keptRanks.begin();
    int othersTaken = 0;
    // Needs no check of `i` against `count`: more than 256 ranks exist here, so kept and other
    // ranks together always fill the palette. With kept ranks 10 and 300, `others` is 254: ranks 0
    // to 254 fill 255 entries, 255 to 299 are skipped, and 300 takes the last.
    for (std::int32_t i = 0; static_cast<int>(palette.size()) < kRankedPaletteSize; ++i) {
        if (nextKept != keptRanks.end() && *nextKept == i) {
            ++nextKept;
        } else if (othersTaken < others) {
            ++othersTaken;
        } else {
            continue;
        }
        palette.push_back(census.ColorAt(i));
    }
    return palette;
}
