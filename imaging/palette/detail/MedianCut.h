// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The median cut that makes the free entries of the perceptual palette.

#include "imaging/palette/detail/Moments.h"
#include "imaging/palette/detail/PalettePoints.h"
#include "imaging/palette/detail/PerceptualPlace.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace perceptual {

// The median cut over the points: up to `wanted` boxes, their means returned in the order the
// cuts leave them.
class MedianCut {
public:
    explicit MedianCut(const Points& points);

    std::vector<Place> cut(int wanted);

    // The points' places and weights, each box's a run of them, moved as the boxes are cut, so
    // that a box's points are read one after another. A place fits 16 bits on each axis (the
    // space spans some thousands of units), which makes an item 16 bytes rather than 24; its
    // fourth number is 0, so that a place loads as one lane of four.
    struct Item {
        std::array<std::int16_t, 4> place;
        std::int64_t weight;

        Place wide() const { return {place[0], place[1], place[2]}; }
    };
    static std::size_t binOf(const Item& item, std::size_t axis, std::int32_t low, int shift) {
        return static_cast<std::size_t>((item.place[axis] - low) >> shift);
    }

private:
    struct Box {
        std::size_t begin, end;
        Moments moments;
        double spread; // moments.spread()
    };

    // The moments of the box's points in `bins_`, by their bin along the axis.
    void binAlong(const Box& box, std::size_t axis, std::int32_t low, int shift, std::size_t bins);

    // Cuts box b in two across its most spread axis, where the halves are spread least; false
    // when its points all lie in one place.
    bool split(std::size_t b);

    std::vector<Item> items_;
    bool weightsBelow2To31_ = true; // which the binning in vectors needs
    // The binning of binAlong, in vectors where the processor has them.
    void (*binPoints_)(const Item*, const Item*, std::size_t, std::int32_t, int,
                       Moments*) = nullptr;
    std::vector<Box> boxes_;
    std::vector<Moments> bins_;
};

} // namespace perceptual
