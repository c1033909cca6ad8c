// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The median cut that makes the free entries of the perceptual palette.

#include "imaging/Workers.h"
#include "imaging/palette/detail/Moments.h"
#include "imaging/palette/detail/PalettePoints.h"
#include "imaging/palette/detail/PerceptualPlace.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace perceptual {

// The median cut over the points: up to `wanted` boxes, their means returned in the order the
// cuts leave them. Each time the box of the most spread points is cut.
class MedianCut {
public:
    explicit MedianCut(const Points& points);

    // With two workers or more and many points, the two halves of the first cut are cut apart at
    // once, then their cuts taken in the order the cut of the whole would take them: the same
    // boxes in the same order.
    std::vector<Place> cut(int wanted, Workers workers = 1);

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
    // A box cut: box `b` of its part became `left`, and `right` was put after the part's boxes.
    struct Cut {
        std::size_t b;
        Box left, right;
    };
    // The boxes of some of the points and their cuts, most spread first, in the order made;
    // `failed`: the box `failedAt` was the most spread and its points lie in one place.
    struct Part {
        std::vector<Box> boxes;
        std::vector<Cut> cuts;
        std::vector<Moments> bins;
        bool failed = false;
        std::size_t failedAt = 0;
        // For the other half cut at the same time: how many cuts so far, the last one's spread.
        std::atomic<std::size_t> cutsMade{0};
        std::atomic<double> lastSpread{0};
    };

    // The cut of all the points on this thread alone.
    std::vector<Place> cutWhole(int wanted);

    // Cuts the part's most spread box until it has `wanted` boxes or none is left to cut, or,
    // with the `other` half cut at the same time, until the cut of the whole needs no more of
    // this half's (`wanted` boxes in all the halves' but one).
    void cutPart(Part& part, std::size_t wanted, const Part* other = nullptr);

    // The moments of the box's points in `bins`, by their bin along the axis.
    void binAlong(const Box& box, std::size_t axis, std::int32_t low, int shift, std::size_t bins,
                  std::vector<Moments>& into);

    // Cuts box b of the part in two across its most spread axis, where the halves are spread
    // least; false when its points all lie in one place.
    bool split(Part& part, std::size_t b);

    // Left unset when sized: the constructor writes them.
    std::vector<Item, UninitializedAllocator<Item>> items_;
    Moments all_;                   // of all the points
    bool weightsBelow2To31_ = true; // which the binning in vectors needs
    // The binning of binAlong, in vectors where the processor has them.
    void (*binPoints_)(const Item*, const Item*, std::size_t, std::int32_t, int,
                       Moments*) = nullptr;
};

} // namespace perceptual
