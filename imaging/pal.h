// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/image/Bitmap.h"
#include "platform/image/Color.h"

#include <cstdint>
#include <vector>

class ColorScratch;

// One distinct colour of a bitmap and the number of its pixels that have it.
struct TColorCount {
    TColor color;
    std::int32_t count = 0;

    bool operator==(const TColorCount&) const = default;
};

// The colour census of a bitmap: its distinct colours with their pixel counts, and the same
// entries ranked by count, most frequent first. Built in one step, then only read.
class Tmakepalette {
public:
    // Takes the census of the bitmap with `workers` threads (in the tables of `scratch`, when
    // given), then ranks it. The bitmap is only read.
    Tmakepalette(const TBitmap& bitmap, int workers, ColorScratch* scratch = nullptr);

    // One entry per distinct colour, in the order the scan first meets it: rows from the top,
    // each row from the left.
    std::vector<TColorCount> colors;
    // The entries of `colors` in the arrangement that a selection sort on the count (greatest
    // first, swapping the chosen entry into place) gives; see Rank().
    std::vector<TColorCount> ranked;

    // Replaces `colors` by the census of the bitmap; leaves `ranked` alone.
    void Census(const TBitmap& bitmap, int workers, ColorScratch* scratch = nullptr);
    // Replaces `ranked` by the ranked copy of `colors`.
    void Rank();

    // The colour of rank i, 0 <= i < Count().
    TColor ColorAt(std::int32_t i) const { return ranked[static_cast<std::size_t>(i)].color; }
    std::int32_t Count() const { return static_cast<std::int32_t>(colors.size()); }
    // The index in `colors` of the colour, or -1 when the bitmap does not have it.
    std::int32_t IndexOf(TColor color) const;
};
