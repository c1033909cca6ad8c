// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/Workers.h"
#include "imaging/census/pal.h"
#include "imaging/marks/PaintedColors.h"
#include "platform/image/Color.h"

#include <cstdint>
#include <vector>

// The colour table of a skin saved at 8 bits: 256 entries in rank order.
//
// A census of at most 256 colours gives all of them, then yellow in every entry left over. A
// larger one gives the painted colours that the census holds, the first 128 of them in rank
// order, and as many of the highest-ranked other colours as fill the table, all listed in rank
// order: so the marks keep their colours on a skin whose own colours would fill the table.
constexpr int kRankedPaletteSize = 256;
constexpr int kMaxKeptPaintedColors = 128;
constexpr TColor kPaletteFiller{0x00FFFF};

// A painted colour that the census holds, with its pixel count. `rank` is its rank when it is
// among the census's first 256; -1 when it ranks further down, behind every one of those.
struct KeptPaintedColor {
    TColor color;
    std::int32_t count = 0;
    std::int32_t rank = -1;

    bool operator==(const KeptPaintedColor&) const = default;
};

// The painted colours that the census holds, the first 128 of them in rank order. The ranking
// is read only as far as its first 256, unless painted colours of equal counts further down
// need it to tell their order. The looks through the census are shared out to `workers`.
std::vector<KeptPaintedColor> keptPaintedColors(const Tmakepalette& census,
                                                const PaintedColors& painted,
                                                const Workers& workers = {});

// The palette; when `heldExactly` is given, it receives the pixels of the skin whose colour the
// palette holds (as pixelsHeldExactly gives them), from the counts the palette is made from.
std::vector<TColor> rankedPalette(const Tmakepalette& census,
                                  const PaintedColors& painted = PaintedColors(),
                                  const Workers& workers = {}, std::int64_t* heldExactly = nullptr);
