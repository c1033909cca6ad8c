// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/pal.h"
#include "platform/image/Bitmap.h"

#include <vector>

class ColorScratch;

// The distinct colours of a bitmap with their pixel counts, in the order the scan first meets
// them: rows from the top, each row from the left. `workers` threads (at most 64) share the
// work; the result is the same for any number of them. With `scratch` the census counts in its
// tables and leaves them cleared; without, in tables of its own.
std::vector<TColorCount> colorCensus(const TBitmap& bitmap, int workers,
                                     ColorScratch* scratch = nullptr);
