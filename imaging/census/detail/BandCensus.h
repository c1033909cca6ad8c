// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The census by bands of rows, each worker counting a band.

#include "imaging/Workers.h"
#include "imaging/census/pal.h"
#include "platform/image/Bitmap.h"

#include <cstddef>
#include <vector>

class ColorScratch;

namespace colorcount {

// A band lists at most this many colours in the order it meets them, 8 MiB. A band with more
// (a skin of millions of colours) drops its lists, and the colours are found in scan order by a
// second pass over the rows instead: lists of every colour of every band would take eight bytes
// a colour for each band that has it, gigabytes for a large skin of all colours.
constexpr std::size_t kMostListedPerBand = std::size_t(1) << 20;

// The rows are cut into one band per worker and each band is counted on its own; then each
// worker merges the bands' counts of the colours dealt to it. The mergers' lists, each in scan
// order, are merged last by position, so the result does not depend on the number of workers.
// When a band has too many colours to list, each band instead passes over its rows again for
// the colours it is the first to have, and the bands' results follow one another.
std::vector<TColorCount> bandCensus(const TBitmap& bitmap, Workers workers, ColorScratch& scratch,
                                    bool kept, std::size_t mostListed);

} // namespace colorcount
