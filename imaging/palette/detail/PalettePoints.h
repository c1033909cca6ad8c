// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The census's colours laid out by cell, and the points the palette is fitted to, gathered
// from them.

#include "imaging/Workers.h"
#include "imaging/census/pal.h"
#include "imaging/nearest/ColorsByCell.h"
#include "imaging/palette/detail/PerceptualPlace.h"
#include "platform/image/Color.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace perceptual {

// The census's colours laid out by cell, with the pixel count and the place of each colour in
// cell order, and the census's pixels in all.
struct CensusByCell {
    CensusByCell(const std::vector<TColorCount>& colors, Workers workers);

    ColorsByCell byCell;
    // Left unset at first, then filled by the workers, which so touch their fresh pages first.
    std::vector<std::int32_t, UninitializedAllocator<std::int32_t>> count;
    std::vector<Place, UninitializedAllocator<Place>> place;
    std::int64_t pixels = 0;
};

// The points the palette is fitted to: each colour, or each group of neighbouring colours, at
// its weighted mean, weighed by its pixels, with its most frequent colour.
struct Points {
    // Left unset when sized: the workers write them.
    std::vector<Place, UninitializedAllocator<Place>> place;
    std::vector<std::int64_t, UninitializedAllocator<std::int64_t>> weight;
    std::vector<TColor> dominant;
    std::vector<std::int32_t, UninitializedAllocator<std::int32_t>> dominantCount;

    std::size_t size() const { return place.size(); }
};

// Each colour of the census as a point, or, for a census of more than 2^18 colours, each group
// of neighbouring colours (the corners of a cell, or whole cells).
Points gatherPoints(const CensusByCell& census, Workers workers);

} // namespace perceptual
