// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/PerceptualPalette.h"

#include "imaging/Workers.h"
#include "imaging/palette/RankedPalette.h"
#include "imaging/palette/detail/KMeans.h"
#include "imaging/palette/detail/MedianCut.h"
#include "imaging/palette/detail/PalettePoints.h"
#include "imaging/palette/detail/PerceptualPlace.h"
#include "imaging/palette/detail/Repair.h"
#include "imaging/palette/detail/Snap.h"

#include <algorithm>
#include <array>
#include <numeric>

using namespace perceptual;

namespace {

// The k-means passes that move the free entries.
constexpr int kMeansPasses = 5;
// A skin of a few colours more than 256 whose frequency palette holds this percentage of its
// pixels exactly keeps those colours: the few pixels left take their nearest entries, where a
// fitted palette would blend many colours by a little.
constexpr std::int64_t kFewColoursPercent = 99;

// Whether the frequency palette, the kept painted ranks and the first others, holds at least
// kFewColoursPercent of the census's `all` pixels exactly.
bool frequencyPaletteHoldsNearlyAll(const Tmakepalette& census,
                                    const std::vector<KeptPaintedColor>& kept, std::int64_t all) {
    // Every colour past the palette's has a pixel at least: where those alone are more than the
    // share left, the ranking need not be read.
    const std::int64_t past = census.Count() - kRankedPaletteSize;
    if ((all - past) * 100 < all * kFewColoursPercent) return false;
    std::int64_t held = 0;
    std::vector<std::int32_t> keptRanks; // of those among the first 256, in rank order
    for (const KeptPaintedColor& color : kept) {
        held += color.count;
        if (color.rank >= 0) keptRanks.push_back(color.rank);
    }
    int others = kRankedPaletteSize - static_cast<int>(kept.size());
    for (std::int32_t rank = 0; others > 0 && rank < census.Count(); ++rank)
        if (!std::binary_search(keptRanks.begin(), keptRanks.end(), rank)) {
            held += census.ranked[static_cast<std::size_t>(rank)].count;
            --others;
        }
    return held * 100 >= all * kFewColoursPercent;
}

// The fitted palette: the painted colours, then the free entries of the median cut moved by the
// k-means passes and snapped. Fewer than 256 when the points lie in too few places.
std::vector<TColor> fittedColors(const std::vector<KeptPaintedColor>& kept,
                                 const CensusByCell& byCell, Workers workers) {
    std::vector<Entry> entries;
    entries.reserve(kRankedPaletteSize);
    for (const KeptPaintedColor& color : kept)
        entries.push_back({placeOf(color.color), true, true, color.color});
    const std::size_t locked = entries.size();

    const Points points = gatherPoints(byCell, workers);
    for (const Place& mean :
         MedianCut(points).cut(kRankedPaletteSize - static_cast<int>(locked), workers))
        entries.push_back({mean, false, false, TColor()});

    Means means(points, entries, workers);
    for (int pass = 0; pass < kMeansPasses; ++pass)
        means.pass();
    snap(points, means, entries);

    std::vector<TColor> colors;
    colors.reserve(entries.size());
    for (const Entry& entry : entries)
        colors.push_back(entry.exact ? entry.color
                                     : colorAt(entry.place[0], entry.place[1], entry.place[2]));
    return colors;
}

} // namespace

PerceptualPalette perceptualPalette(const Tmakepalette& census, const PaintedColors& painted,
                                    Workers workers) {
    PerceptualPalette result;
    if (census.Count() <= kRankedPaletteSize) {
        result.colors = rankedPalette(census, painted);
        return result;
    }
    workers.count = std::max(workers.count, 1);

    const std::vector<KeptPaintedColor> kept = keptPaintedColors(census, painted, workers);
    const CensusByCell byCell(census.colors, workers);
    std::vector<TColor> colors = frequencyPaletteHoldsNearlyAll(census, kept, byCell.pixels)
                                     ? rankedPalette(census, painted, workers)
                                     : fittedColors(kept, byCell, workers);
    // Entries the median cut could not make are filled below.
    colors.resize(kRankedPaletteSize, kPaletteFiller);

    // Repeated and unused entries take the colours served worst, until none is left or every
    // colour of the census is held exactly. A colour taken is held exactly from then on and an
    // entry given up held none, so each round holds more colours exactly than the one before:
    // the rounds end, almost always after one.
    std::array<std::int64_t, 256> pixels{};
    for (;;) {
        result.nearest =
            std::make_unique<NearestTable>(NearestPalette(colors, ColorSpace::Perceptual),
                                           byCell.byCell, workers, byCell.place.data());
        pixels = result.nearest->pixelsPerEntry(byCell.count.data(), workers);
        std::vector<std::size_t> bad;
        std::vector<std::int32_t> seen;
        for (std::size_t e = 0; e < colors.size(); ++e) {
            const std::int32_t value = colors[e].value();
            if (pixels[e] == 0 || std::find(seen.begin(), seen.end(), value) != seen.end())
                bad.push_back(e);
            seen.push_back(value);
        }
        if (bad.empty()) break;
        std::vector<Place> places;
        places.reserve(colors.size());
        for (const TColor color : colors)
            places.push_back(placeOf(color));
        const std::vector<TColor> worst =
            worstServed(byCell, *result.nearest, colors, places, bad.size(), workers);
        if (worst.empty()) break;
        for (std::size_t k = 0; k < worst.size(); ++k)
            colors[bad[k]] = worst[k];
    }

    // Most used first; of equally used entries, the painted ones, then the others in the order
    // they were made.
    std::array<std::uint8_t, 256> byUse{};
    std::iota(byUse.begin(), byUse.end(), std::uint8_t{0});
    std::stable_sort(byUse.begin(), byUse.end(),
                     [&](std::uint8_t p, std::uint8_t q) { return pixels[p] > pixels[q]; });
    std::array<std::uint8_t, 256> newIndex{};
    result.colors.resize(kRankedPaletteSize);
    for (std::size_t k = 0; k < byUse.size(); ++k) {
        newIndex[byUse[k]] = static_cast<std::uint8_t>(k);
        result.colors[k] = colors[byUse[k]];
    }
    result.nearest->renumber(newIndex, workers);
    return result;
}
