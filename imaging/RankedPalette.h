// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/pal.h"
#include "platform/Color.h"

#include <vector>

// The colour table of a skin saved at 8 bits: 256 entries, the colours of the census in rank
// order and yellow in every entry the census leaves over.
constexpr int kRankedPaletteSize = 256;
constexpr TColor kPaletteFiller{0x00FFFF};

std::vector<TColor> rankedPalette(const Tmakepalette& census);
