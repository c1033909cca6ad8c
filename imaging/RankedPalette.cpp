// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/RankedPalette.h"

#include <algorithm>

std::vector<TColor> rankedPalette(const Tmakepalette& census) {
    std::vector<TColor> palette(kRankedPaletteSize, kPaletteFiller);
    const int ranked = std::min(census.Count(), kRankedPaletteSize);
    for (int i = 0; i < ranked; ++i)
        palette[static_cast<std::size_t>(i)] = census.ColorAt(i);
    return palette;
}
