// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Where a colour lies in the perceptual space, the distance between two places, and the
// bounded heap the palette's stages keep their worst cases in.

#include "imaging/palette/PerceptualColor.h"
#include "platform/image/Color.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace perceptual {

// Keeps the `limit` least of the keys offered, in a heap whose top is the greatest kept.
template <class Key> void keepLeast(std::vector<Key>& kept, std::size_t limit, const Key& key) {
    if (kept.size() < limit) {
        kept.push_back(key);
        std::push_heap(kept.begin(), kept.end());
    } else if (limit > 0 && key < kept.front()) {
        std::pop_heap(kept.begin(), kept.end());
        kept.back() = key;
        std::push_heap(kept.begin(), kept.end());
    }
}

using Place = std::array<std::int32_t, 3>;

inline Place placeOf(TColor color) {
    const PerceptualColor p = perceptualOf(color);
    return {p.l, p.a, p.b};
}

inline std::int64_t squaredDistance(const Place& p, const Place& q) {
    const std::int64_t d0 = p[0] - q[0], d1 = p[1] - q[1], d2 = p[2] - q[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

} // namespace perceptual
