// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The census by runs of the colour table, each worker counting the colours of a run over the
// whole bitmap.

#include "imaging/Workers.h"
#include "imaging/census/ColorScratch.h"
#include "imaging/census/pal.h"
#include "platform/image/Bitmap.h"

#include <cstdint>
#include <vector>

namespace colorcount {

// The colour table is dealt out to the workers in runs of whole bins of 256 slots (a few cache
// lines of the byte table, so no two workers write the same line). A bin holds colours of
// equal high bits, the colours of one area of a skin: neighbouring pixels mostly fall to the
// same worker.
constexpr int kBinShift = 8;
constexpr std::uint32_t kBins = std::uint32_t(1) << (24 - kBinShift);

// Each worker w counts the colours of the bins firstBin[w] to firstBin[w + 1] - 1 over the whole
// bitmap; `scratch` prepared here, its tables left cleared when `kept`.
std::vector<TColorCount> colourRunCensus(const TBitmap& bitmap, Workers workers,
                                         ColorScratch& scratch, bool kept,
                                         const std::vector<std::uint32_t>& firstBin);

} // namespace colorcount
