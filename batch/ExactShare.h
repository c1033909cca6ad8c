// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/pal.h"
#include "platform/image/Color.h"

#include <cstdint>
#include <span>

// The share of the `pixels` pixels that the census counted (all those of its skin) whose colour
// the palette holds: 1 for a skin without pixels. A colour the palette holds twice counts once.
double shareHeldExactly(const Tmakepalette& census, std::span<const TColor> palette,
                        std::int64_t pixels);
