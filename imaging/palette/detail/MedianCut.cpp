// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/detail/MedianCut.h"

#include <algorithm>
#include <array>
#include <limits>

namespace perceptual {
namespace {

// The median cut sorts a box's points along an axis into at most this many bins.
constexpr int kMostBins = 4096;

} // namespace

std::vector<Place> MedianCut::cut(int wanted) {
    Moments all;
    for (std::size_t i = 0; i < points_.size(); ++i)
        all.add(momentsOf(points_.place[i], points_.weight[i]));
    boxes_.push_back({0, order_.size(), all});
    while (static_cast<int>(boxes_.size()) < wanted) {
        std::size_t widest = boxes_.size();
        double most = 0;
        for (std::size_t b = 0; b < boxes_.size(); ++b)
            if (const double spread = boxes_[b].moments.spread(); spread > most)
                most = spread, widest = b;
        if (widest == boxes_.size() || !split(widest)) break;
    }
    std::vector<Place> means;
    for (const Box& box : boxes_)
        means.push_back(box.moments.mean());
    return means;
}

bool MedianCut::split(std::size_t b) {
    const Box box = boxes_[b];
    std::array<std::size_t, 3> axes{0, 1, 2};
    std::stable_sort(axes.begin(), axes.end(), [&](std::size_t p, std::size_t q) {
        return box.moments.spreadAlong(p) > box.moments.spreadAlong(q);
    });
    for (const std::size_t axis : axes) {
        std::int32_t low = std::numeric_limits<std::int32_t>::max();
        std::int32_t high = std::numeric_limits<std::int32_t>::min();
        for (std::size_t k = box.begin; k < box.end; ++k) {
            const std::int32_t x = points_.place[order_[k]][axis];
            low = std::min(low, x);
            high = std::max(high, x);
        }
        if (low == high) continue;
        int shift = 0;
        while (((high - low) >> shift) >= kMostBins)
            ++shift;
        const auto binOf = [&](std::uint32_t i) {
            return static_cast<std::size_t>((points_.place[i][axis] - low) >> shift);
        };
        const auto bins = static_cast<std::size_t>((high - low) >> shift) + 1;
        bins_.assign(bins, Moments{});
        for (std::size_t k = box.begin; k < box.end; ++k)
            bins_[binOf(order_[k])].add(
                momentsOf(points_.place[order_[k]], points_.weight[order_[k]]));
        Moments left;
        double least = std::numeric_limits<double>::infinity();
        std::size_t cutAfter = bins;
        Moments bestLeft;
        for (std::size_t bin = 0; bin + 1 < bins; ++bin) {
            left.add(bins_[bin]);
            if (left.weight == 0 || left.weight == box.moments.weight) continue;
            const double spread = left.spread() + box.moments.minus(left).spread();
            if (spread < least) least = spread, cutAfter = bin, bestLeft = left;
        }
        if (cutAfter == bins) continue;
        const auto middle = std::partition(order_.begin() + static_cast<std::ptrdiff_t>(box.begin),
                                           order_.begin() + static_cast<std::ptrdiff_t>(box.end),
                                           [&](std::uint32_t i) { return binOf(i) <= cutAfter; });
        const auto split = static_cast<std::size_t>(middle - order_.begin());
        boxes_[b] = {box.begin, split, bestLeft};
        boxes_.push_back({split, box.end, box.moments.minus(bestLeft)});
        return true;
    }
    return false;
}

} // namespace perceptual
