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

MedianCut::MedianCut(const Points& points) {
    items_.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        items_.push_back({{static_cast<std::int16_t>(points.place[i][0]),
                           static_cast<std::int16_t>(points.place[i][1]),
                           static_cast<std::int16_t>(points.place[i][2])},
                          points.weight[i]});
}

std::vector<Place> MedianCut::cut(int wanted) {
    Moments all;
    for (const Item& item : items_)
        all.addPoint(item.wide(), item.weight);
    boxes_.push_back({0, items_.size(), all, all.spread()});
    while (static_cast<int>(boxes_.size()) < wanted) {
        std::size_t widest = boxes_.size();
        double most = 0;
        for (std::size_t b = 0; b < boxes_.size(); ++b)
            if (boxes_[b].spread > most) most = boxes_[b].spread, widest = b;
        if (widest == boxes_.size() || !split(widest)) break;
    }
    std::vector<Place> means;
    for (const Box& box : boxes_)
        means.push_back(box.moments.mean());
    return means;
}

void MedianCut::binAlong(const Box& box, std::size_t axis, std::int32_t low, int shift,
                         std::size_t bins) {
    bins_.assign(bins, Moments{});
    // Neighbouring points mostly share a bin: their moments are summed here until the bin
    // changes, not each added to the bin's in memory after the one before.
    std::size_t runBin = binOf(items_[box.begin], axis, low, shift);
    Moments run;
    for (std::size_t k = box.begin; k < box.end; ++k) {
        if (const std::size_t itemBin = binOf(items_[k], axis, low, shift); itemBin != runBin) {
            bins_[runBin].add(run);
            run = Moments{};
            runBin = itemBin;
        }
        run.addPoint(items_[k].wide(), items_[k].weight);
    }
    bins_[runBin].add(run);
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
            const std::int32_t x = items_[k].place[axis];
            low = std::min(low, x);
            high = std::max(high, x);
        }
        if (low == high) continue;
        int shift = 0;
        while (((high - low) >> shift) >= kMostBins)
            ++shift;
        const auto bins = static_cast<std::size_t>((high - low) >> shift) + 1;
        binAlong(box, axis, low, shift, bins);
        Moments left;
        double least = std::numeric_limits<double>::infinity();
        std::size_t cutAfter = bins;
        Moments bestLeft;
        for (std::size_t bin = 0; bin + 1 < bins; ++bin) {
            // An empty bin leaves the halves, and so their spread, as the bin before did.
            if (bins_[bin].weight == 0) continue;
            left.add(bins_[bin]);
            if (left.weight == 0 || left.weight == box.moments.weight) continue;
            const double spread = left.spread() + box.moments.minus(left).spread();
            if (spread < least) least = spread, cutAfter = bin, bestLeft = left;
        }
        if (cutAfter == bins) continue;
        const auto middle = std::partition(
            items_.begin() + static_cast<std::ptrdiff_t>(box.begin),
            items_.begin() + static_cast<std::ptrdiff_t>(box.end),
            [&](const Item& item) { return binOf(item, axis, low, shift) <= cutAfter; });
        const auto split = static_cast<std::size_t>(middle - items_.begin());
        const Moments right = box.moments.minus(bestLeft);
        boxes_[b] = {box.begin, split, bestLeft, bestLeft.spread()};
        boxes_.push_back({split, box.end, right, right.spread()});
        return true;
    }
    return false;
}

} // namespace perceptual
