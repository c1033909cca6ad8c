// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The exact nearest search in the perceptual space over boxes of points, which the nearest
// table and the perceptual palette's k-means passes share: for a box round some points, the
// entries that can be nearest to one of them; for a point, the nearest of those.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace nearestbox {

// A squared distance and an entry's index (below 256) in one number, ordered by distance, then
// by index.
using Rank = std::uint64_t;
using Distance = std::int64_t;
using Point = std::array<std::int32_t, 3>;

constexpr Rank rankOf(Distance distance, int index) {
    return static_cast<Rank>(distance) << 8 | static_cast<Rank>(index);
}
constexpr int indexOf(Rank rank) {
    return static_cast<int>(rank & 0xFFu);
}
constexpr Distance distanceOf(Rank rank) {
    return static_cast<Distance>(rank >> 8);
}

// A box of the space: the least and the greatest of each coordinate.
struct Box {
    Point low, high;
};

constexpr Box kNoBox{
    {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
     std::numeric_limits<std::int32_t>::max()},
    {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(),
     std::numeric_limits<std::int32_t>::min()}};

inline void widen(Box& box, const Point& point) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
        box.low[axis] = std::min(box.low[axis], point[axis]);
        box.high[axis] = std::max(box.high[axis], point[axis]);
    }
}
inline void widen(Box& box, const Box& other) {
    widen(box, other.low);
    widen(box, other.high);
}

struct Candidate {
    Rank reach; // rankOf(least squared distance from the box, index)
    Point point;
    std::int32_t index;
};

// The entries of `from` that can be nearest to some point of `box`: those no farther from it
// than the least distance within which one of them reaches the whole box. No entry that can be
// nearest is left out, ties included.
inline void pick(const std::vector<Candidate>& from, const Box& box,
                 std::vector<Candidate>& picked) {
    Distance within = std::numeric_limits<Distance>::max();
    for (const Candidate& e : from) {
        Distance farthest = 0;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const Distance f =
                std::max(e.point[axis] - box.low[axis], box.high[axis] - e.point[axis]);
            farthest += f * f;
        }
        within = std::min(within, farthest);
    }
    picked.clear();
    for (const Candidate& e : from) {
        Distance nearest = 0;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const Distance n =
                std::max({box.low[axis] - e.point[axis], e.point[axis] - box.high[axis], 0});
            nearest += n * n;
        }
        if (nearest <= within) picked.push_back({rankOf(nearest, e.index), e.point, e.index});
    }
}

// The same, sorted nearest the box first, as nearestAmong needs them.
inline void pickSorted(const std::vector<Candidate>& from, const Box& box,
                       std::vector<Candidate>& picked) {
    pick(from, box, picked);
    std::sort(picked.begin(), picked.end(),
              [](const Candidate& a, const Candidate& b) { return a.reach < b.reach; });
}

// The rank of the entry nearest to `p` among `sorted` (pickSorted for a box holding `p`): the
// search stops at the first entry farther from the box than the best found.
inline Rank nearestAmong(const std::vector<Candidate>& sorted, const Point& p) {
    Rank best = std::numeric_limits<Rank>::max();
    for (const Candidate& c : sorted) {
        if (c.reach > best) break; // neither this entry nor any after it can win
        const Distance d0 = c.point[0] - p[0], d1 = c.point[1] - p[1], d2 = c.point[2] - p[2];
        best = std::min(best, rankOf(d0 * d0 + d1 * d1 + d2 * d2, c.index));
    }
    return best;
}

} // namespace nearestbox
