// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The snap of the perceptual palette's free entries to the skin's exact colours.

#include "imaging/palette/detail/KMeans.h"
#include "imaging/palette/detail/PalettePoints.h"

#include <vector>

namespace perceptual {

// A free entry whose cluster is held for kSnapShare or more by one exact colour within a
// just-noticeable difference of the entry becomes that colour.
void snap(const Points& points, const Means& means, std::vector<Entry>& entries);

} // namespace perceptual
