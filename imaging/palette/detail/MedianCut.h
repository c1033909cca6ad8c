// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The median cut that makes the free entries of the perceptual palette.

#include "imaging/palette/detail/Moments.h"
#include "imaging/palette/detail/PalettePoints.h"
#include "imaging/palette/detail/PerceptualPlace.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace perceptual {

// The median cut over the points, `order` their indices: up to `wanted` boxes, each a run of
// `order`, their means returned in the order the cuts leave them.
class MedianCut {
public:
    MedianCut(const Points& points, std::vector<std::uint32_t>& order)
        : points_(points), order_(order) {}

    std::vector<Place> cut(int wanted);

private:
    struct Box {
        std::size_t begin, end;
        Moments moments;
    };

    // Cuts box b in two across its most spread axis, where the halves are spread least; false
    // when its points all lie in one place.
    bool split(std::size_t b);

    const Points& points_;
    std::vector<std::uint32_t>& order_;
    std::vector<Box> boxes_;
    std::vector<Moments> bins_;
};

} // namespace perceptual
