// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/detail/Snap.h"

#include "imaging/palette/PerceptualColor.h"
#include "imaging/palette/detail/PerceptualPlace.h"

#include <cstddef>
#include <cstdint>

namespace perceptual {
namespace {

// A just-noticeable difference, and the share of its cluster's pixels that one colour must have
// to become the entry, in the snap.
constexpr std::int64_t kJustNoticeable = kPerceptualUnits;
constexpr double kSnapShare = 0.2;

} // namespace

void snap(const Points& points, const Means& means, std::vector<Entry>& entries) {
    std::vector<std::size_t> mostOf(entries.size(), points.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
        std::size_t& most = mostOf[means.nearest()[p]];
        if (most == points.size() || points.dominantCount[p] > points.dominantCount[most]) most = p;
    }
    for (std::size_t e = 0; e < entries.size(); ++e) {
        Entry& entry = entries[e];
        const std::size_t p = mostOf[e];
        if (entry.locked || p == points.size()) continue;
        const double share = static_cast<double>(points.dominantCount[p]) /
                             static_cast<double>(means.clusters()[e].weight);
        const Place exact = placeOf(points.dominant[p]);
        if (share >= kSnapShare &&
            squaredDistance(exact, entry.place) <= kJustNoticeable * kJustNoticeable) {
            entry.exact = true;
            entry.color = points.dominant[p];
            entry.place = exact;
        }
    }
}

} // namespace perceptual
