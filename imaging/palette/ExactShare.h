// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// How much of a skin a palette keeps exactly: the figure that the window's save dialog and
// gorvik-batch's lines give for the frequency palette.

#include "imaging/Workers.h"
#include "imaging/census/pal.h"
#include "platform/image/Color.h"

#include <cstdint>
#include <span>

// Below this whole percentage of the pixels exact, the frequency palette is said to lose too
// much of the skin and the perceptual palette is suggested.
constexpr int kPerceptualAdviceBelowPercent = 80;

// The pixels counted by the census (all those of its skin) whose colour the palette holds, for a
// palette given as it is (the frequency palette tells its own: rankedPalette). A colour the
// palette holds twice counts once. A look through the census, for colours ranked
// below the first 256, is shared out to `workers`.
std::int64_t pixelsHeldExactly(const Tmakepalette& census, std::span<const TColor> palette,
                               const Workers& workers = {});

// `held` of `total` pixels as a whole percentage, rounded down, in whole numbers: a palette
// short of a single pixel is not 100 %, and 290,000 of 1,000,000 is 29, where a share taken as a
// fraction and multiplied by 100 would give 28.999... A skin without pixels is held whole.
inline int percentHeld(std::int64_t held, std::int64_t total) {
    return total == 0 ? 100 : static_cast<int>(held * 100 / total);
}
