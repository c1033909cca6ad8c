// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/detail/KMeans.h"

#include <algorithm>

namespace perceptual {

void Means::assign() {
    sorted_.clear();
    for (std::size_t e = 0; e < entries_.size(); ++e)
        sorted_.push_back({entries_[e].place, static_cast<std::uint32_t>(e)});
    std::sort(sorted_.begin(), sorted_.end(), [](const Sorted& p, const Sorted& q) {
        return p.place[0] != q.place[0] ? p.place[0] < q.place[0] : p.entry < q.entry;
    });
    const auto size = static_cast<std::int64_t>(points_.size());
    runWorkers(workers_, [&](int worker) {
        std::vector<Moments>& sums = sums_[static_cast<std::size_t>(worker)];
        std::fill(sums.begin(), sums.end(), Moments{});
        for (std::int64_t i = size * worker / workers_.count;
             i < size * (worker + 1) / workers_.count; ++i) {
            const auto p = static_cast<std::size_t>(i);
            const auto [entry, distance] =
                nearestEntry(points_.place[p], assigned_ ? nearest_[p] : 0);
            nearest_[p] = static_cast<std::uint16_t>(entry);
            distance_[p] = distance;
            sums[entry].addMean(points_.place[p], points_.weight[p]);
        }
    });
    assigned_ = true;
    clusters_.assign(entries_.size(), Moments{});
    for (const std::vector<Moments>& sums : sums_)
        for (std::size_t e = 0; e < entries_.size(); ++e)
            clusters_[e].add(sums[e]);
}

std::pair<std::size_t, std::int64_t> Means::nearestEntry(const Place& place,
                                                         std::uint32_t guess) const {
    const auto start = static_cast<std::size_t>(
        std::lower_bound(sorted_.begin(), sorted_.end(), place[0],
                         [](const Sorted& s, std::int32_t l) { return s.place[0] < l; }) -
        sorted_.begin());
    std::int64_t best = squaredDistance(entries_[guess].place, place);
    std::uint32_t bestEntry = guess;
    auto consider = [&](const Sorted& s) {
        const std::int64_t dl = s.place[0] - place[0];
        if (dl * dl > best) return false;
        const std::int64_t d = squaredDistance(s.place, place);
        if (d < best || (d == best && s.entry < bestEntry)) best = d, bestEntry = s.entry;
        return true;
    };
    for (std::size_t k = start; k < sorted_.size() && consider(sorted_[k]); ++k) {
    }
    for (std::size_t k = start; k > 0 && consider(sorted_[k - 1]); --k) {
    }
    return {bestEntry, best};
}

void Means::move() {
    std::vector<std::size_t> empty;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        if (entries_[e].locked) continue;
        if (clusters_[e].weight > 0)
            entries_[e].place = clusters_[e].mean();
        else
            empty.push_back(e);
    }
    if (empty.empty()) return;
    std::vector<std::pair<std::int64_t, std::uint32_t>> worst; // (-error, point)
    for (std::size_t p = 0; p < points_.size(); ++p) {
        const std::pair<std::int64_t, std::uint32_t> key{-points_.weight[p] * distance_[p],
                                                         static_cast<std::uint32_t>(p)};
        if (key.first == 0) continue;
        keepLeast(worst, empty.size(), key);
    }
    std::sort(worst.begin(), worst.end());
    for (std::size_t k = 0; k < worst.size(); ++k)
        entries_[empty[k]].place = points_.place[worst[k].second];
}

} // namespace perceptual
