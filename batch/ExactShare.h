// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/pal.h"
#include "platform/image/Color.h"

#include <cstdint>
#include <span>

// The pixels counted by the census (all those of its skin) whose colour the palette holds. A
// colour the palette holds twice counts once.
std::int64_t pixelsHeldExactly(const Tmakepalette& census, std::span<const TColor> palette);
