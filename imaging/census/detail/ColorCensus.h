// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/Workers.h"
#include "imaging/census/pal.h"
#include "platform/image/Bitmap.h"

#include <vector>

class ColorScratch;

// How the census shares out its counting. The result is the same every way; only the time and
// the memory differ. The program lets a sample of the rows decide; the tests name each way.
enum class CensusCounting {
    // One worker by colour runs; more as the sample decides: by colour runs where it meets many
    // colours, by bands where few.
    bySample,
    // Each worker counts the colours of a run of the colour table over all the rows.
    byColourRuns,
    // Each worker counts a band of rows and the bands' lists are merged; a band meeting more
    // colours than it lists finds them in a second pass over its rows instead.
    byBands,
    // By bands, every band finding its colours in the second pass.
    byBandsInASecondPass,
};

// The distinct colours of a bitmap with their pixel counts, in the order the scan first meets
// them: rows from the top, each row from the left. `workers` threads (at most 64) share the
// work; the result is the same for any number of them. With `scratch` the census counts in its
// tables and leaves them cleared; without, in tables of its own.
std::vector<TColorCount> colorCensus(const TBitmap& bitmap, Workers workers,
                                     ColorScratch* scratch = nullptr,
                                     CensusCounting counting = CensusCounting::bySample);
