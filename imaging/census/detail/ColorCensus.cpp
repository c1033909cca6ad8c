// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/detail/ColorCensus.h"

#include "imaging/Workers.h"
#include "imaging/census/ColorBits.h"
#include "imaging/census/ColorRows.h"
#include "imaging/census/ColorScratch.h"
#include "imaging/census/ColorTable.h"
#include "imaging/census/detail/BandCensus.h"
#include "imaging/census/detail/RunCensus.h"
#include "platform/image/PixelWord.h"

#include <algorithm>
#include <optional>

using namespace colorcount;

namespace {

// The bins are weighed on every this-many-th row only: an even share needs no exact count.
constexpr int kWeighedRowStride = 8;

// Fewer bins than this met in the sample: few enough colours (a few hundred thousand at most)
// to be counted by bands of rows instead.
constexpr std::uint32_t kFewBins = 4096;

// The first bin of each worker's run, and kBins at the end: runs of about equally many pixels,
// weighed on a sample of the rows (each band of rows by a worker of its own). Nothing when the
// sample meets few bins, unless `evenIfFew`.
std::optional<std::vector<std::uint32_t>> binRuns(const TBitmap& bitmap, Workers workers,
                                                  bool evenIfFew) {
    std::vector<std::uint32_t> firstBin(static_cast<std::size_t>(workers.count) + 1, kBins);
    firstBin[0] = 0;
    if (workers.count == 1) return firstBin;
    // Buffers are made on this thread, here and below: the workers are new threads each time,
    // and what they allocate themselves stays with the allocator's arena of each thread.
    std::vector<std::vector<std::uint32_t>> weights(static_cast<std::size_t>(workers.count),
                                                    std::vector<std::uint32_t>(kBins));
    runWorkers(workers, [&](int w) {
        std::vector<std::uint32_t>& weight = weights[static_cast<std::size_t>(w)];
        int first = bandStart(bitmap, w, workers.count);
        first += (kWeighedRowStride - first % kWeighedRowStride) % kWeighedRowStride;
        const int end = bandStart(bitmap, w + 1, workers.count);
        for (int y = first; y < end; y += kWeighedRowStride)
            forEachColorRow(bitmap, y, y + 1, [&](int, const std::uint32_t* words, int width) {
                for (int x = 0; x < width; ++x)
                    ++weight[ColorTable<std::uint8_t>::slotOf(colorBits(words[x])) >> kBinShift];
            });
    });
    std::vector<std::uint64_t> total(kBins);
    std::uint64_t all = 0;
    std::uint32_t met = 0;
    for (std::uint32_t bin = 0; bin < kBins; ++bin) {
        for (const std::vector<std::uint32_t>& weight : weights)
            total[bin] += weight[bin];
        all += total[bin];
        met += total[bin] != 0 ? 1 : 0;
    }
    if (met < kFewBins && !evenIfFew) return std::nullopt;
    std::uint64_t before = 0;
    std::size_t next = 1;
    for (std::uint32_t bin = 0; bin < kBins && next < firstBin.size() - 1; ++bin) {
        while (next < firstBin.size() - 1 && before >= all * next / workers.count)
            firstBin[next++] = bin;
        before += total[bin];
    }
    return firstBin;
}

// Counts by the way asked for, or as the sample decides: by runs of the colour table where the
// sample meets many colours, by bands where few.
std::vector<TColorCount> runCensus(const TBitmap& bitmap, Workers workers, ColorScratch* kept,
                                   CensusCounting counting) {
    workers.count = std::clamp(workers.count, 1, 64);
    std::optional<ColorScratch> own; // tables for this census alone, not worth clearing
    ColorScratch& scratch = kept ? *kept : own.emplace();
    if (counting == CensusCounting::byBands)
        return bandCensus(bitmap, workers, scratch, kept != nullptr, kMostListedPerBand);
    if (counting == CensusCounting::byBandsInASecondPass)
        return bandCensus(bitmap, workers, scratch, kept != nullptr, 0);
    const std::optional<std::vector<std::uint32_t>> colorRuns =
        binRuns(bitmap, workers, counting == CensusCounting::byColourRuns);
    if (!colorRuns)
        return bandCensus(bitmap, workers, scratch, kept != nullptr, kMostListedPerBand);
    return colourRunCensus(bitmap, workers, scratch, kept != nullptr, *colorRuns);
}

} // namespace

std::vector<TColorCount> colorCensus(const TBitmap& bitmap, Workers workers, ColorScratch* kept,
                                     CensusCounting counting) {
    if (bitmap.empty()) return {};
    try {
        return runCensus(bitmap, workers, kept, counting);
    } catch (...) {
        if (kept) kept->discard(); // a census cut short leaves counts behind
        throw;
    }
}
