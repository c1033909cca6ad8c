// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The colours the perceptual palette's repair gives to its repeated and unused entries.

#include "imaging/Workers.h"
#include "imaging/nearest/NearestPalette.h"
#include "imaging/palette/detail/PalettePoints.h"
#include "imaging/palette/detail/PerceptualPlace.h"
#include "platform/image/Color.h"

#include <cstddef>
#include <vector>

namespace perceptual {

// The colours of the census served worst by the table, at most `wanted` of them, worst first:
// the most pixels times the squared distance to their entry, then those whose entry lies on
// their own place but is another colour (some neighbouring colours share a place), the most
// pixels first. A colour its entry holds exactly is never among them.
std::vector<TColor> worstServed(const CensusByCell& census, NearestTable& table,
                                const std::vector<TColor>& colors,
                                const std::vector<Place>& entryPlaces, std::size_t wanted,
                                Workers workers);

} // namespace perceptual
