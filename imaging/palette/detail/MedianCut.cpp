// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/detail/MedianCut.h"

#include "platform/system/CpuDispatch.h"

#include <algorithm>
#include <array>
#include <limits>

#ifdef GORVIK_AVX2_CODE
#include <immintrin.h>
#endif

namespace perceptual {
namespace {

// The median cut sorts a box's points along an axis into at most this many bins.
constexpr int kMostBins = 4096;

using Item = MedianCut::Item;

// The moments of the points from `first` to `end` added to `bins`, each to that of its bin
// along the axis. Neighbouring points mostly share a bin: their moments are summed apart until
// the bin changes, not each added to the bin's in memory after the one before.
[[gnu::always_inline]] inline void binPointsIn(const Item* first, const Item* end, std::size_t axis,
                                               std::int32_t low, int shift, Moments* bins) {
    std::size_t runBin = MedianCut::binOf(*first, axis, low, shift);
    Moments run;
    for (const Item* item = first; item != end; ++item) {
        if (const std::size_t itemBin = MedianCut::binOf(*item, axis, low, shift);
            itemBin != runBin) {
            bins[runBin].add(run);
            run = Moments{};
            runBin = itemBin;
        }
        run.addPoint(item->wide(), item->weight);
    }
    bins[runBin].add(run);
}

using BinPoints = void (*)(const Item*, const Item*, std::size_t, std::int32_t, int, Moments*);

void binPointsBaseline(const Item* first, const Item* end, std::size_t axis, std::int32_t low,
                       int shift, Moments* bins) {
    binPointsIn(first, end, axis, low, shift, bins);
}

#ifdef GORVIK_AVX2_CODE
// The sums and squares of a run, lanes {x, y, z, 0}, added to its bin's moments.
__attribute__((target("avx2"))) inline void addRun(Moments& bin, std::int64_t weight, __m256i sum,
                                                   __m256i squares) {
    alignas(32) std::array<std::int64_t, 4> sums{}, squareSums{};
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums.data()), sum);
    _mm256_store_si256(reinterpret_cast<__m256i*>(squareSums.data()), squares);
    bin.weight += weight;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        bin.sum[axis] += sums[axis];
        bin.squares[axis] += squareSums[axis];
    }
}

// As binPointsIn, a point's place in one vector of four 64-bit lanes: each product is one
// signed 32 x 32-bit multiplication of the lanes (a weight below 2^31, a place and its square
// below 2^30), exact, where the baseline code takes nine 64-bit ones.
__attribute__((target("avx2"))) void binPointsAvx2(const Item* first, const Item* end,
                                                   std::size_t axis, std::int32_t low, int shift,
                                                   Moments* bins) {
    std::size_t runBin = MedianCut::binOf(*first, axis, low, shift);
    std::int64_t weight = 0;
    __m256i sum = _mm256_setzero_si256(), squares = _mm256_setzero_si256();
    for (const Item* item = first; item != end; ++item) {
        if (const std::size_t itemBin = MedianCut::binOf(*item, axis, low, shift);
            itemBin != runBin) {
            addRun(bins[runBin], weight, sum, squares);
            weight = 0;
            sum = squares = _mm256_setzero_si256();
            runBin = itemBin;
        }
        const __m256i place = _mm256_cvtepi16_epi64(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(item->place.data())));
        const __m256i lanesWeight = _mm256_set1_epi64x(item->weight);
        sum = _mm256_add_epi64(sum, _mm256_mul_epi32(lanesWeight, place));
        squares = _mm256_add_epi64(squares,
                                   _mm256_mul_epi32(lanesWeight, _mm256_mul_epi32(place, place)));
        weight += item->weight;
    }
    addRun(bins[runBin], weight, sum, squares);
}
#endif

// The binning the processor runs; the one in vectors needs every weight below 2^31.
BinPoints binPointsHere(bool weightsBelow2To31) {
#ifdef GORVIK_AVX2_CODE
    if (weightsBelow2To31 && avx2Wanted()) {
        notePicked(CpuCode::Avx2);
        return binPointsAvx2;
    }
#endif
    notePicked(CpuCode::Baseline);
    return binPointsBaseline;
}

} // namespace

MedianCut::MedianCut(const Points& points) {
    items_.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        items_.push_back({{static_cast<std::int16_t>(points.place[i][0]),
                           static_cast<std::int16_t>(points.place[i][1]),
                           static_cast<std::int16_t>(points.place[i][2]), 0},
                          points.weight[i]});
        if (points.weight[i] >= std::int64_t{1} << 31) weightsBelow2To31_ = false;
    }
}

std::vector<Place> MedianCut::cut(int wanted) {
    binPoints_ = binPointsHere(weightsBelow2To31_);
    Moments all;
    for (const Item& item : items_)
        all.addPoint(item.wide(), item.weight);
    boxes_.push_back({0, items_.size(), all, all.spread()});
    while (static_cast<int>(boxes_.size()) < wanted) {
        std::size_t widest = boxes_.size();
        double most = 0;
        for (std::size_t b = 0; b < boxes_.size(); ++b)
            if (boxes_[b].spread > most) most = boxes_[b].spread, widest = b;
        if (widest == boxes_.size() || !split(widest)) break;
    }
    std::vector<Place> means;
    for (const Box& box : boxes_)
        means.push_back(box.moments.mean());
    return means;
}

void MedianCut::binAlong(const Box& box, std::size_t axis, std::int32_t low, int shift,
                         std::size_t bins) {
    bins_.assign(bins, Moments{});
    binPoints_(items_.data() + box.begin, items_.data() + box.end, axis, low, shift, bins_.data());
}

bool MedianCut::split(std::size_t b) {
    const Box box = boxes_[b];
    std::array<std::size_t, 3> axes{0, 1, 2};
    std::stable_sort(axes.begin(), axes.end(), [&](std::size_t p, std::size_t q) {
        return box.moments.spreadAlong(p) > box.moments.spreadAlong(q);
    });
    for (const std::size_t axis : axes) {
        // In 16 bits, as the places are held, so that the compiler's vectors take eight at once.
        std::int16_t lowest = std::numeric_limits<std::int16_t>::max();
        std::int16_t highest = std::numeric_limits<std::int16_t>::min();
        for (std::size_t k = box.begin; k < box.end; ++k) {
            const std::int16_t x = items_[k].place[axis];
            lowest = std::min(lowest, x);
            highest = std::max(highest, x);
        }
        const std::int32_t low = lowest, high = highest;
        if (low == high) continue;
        int shift = 0;
        while (((high - low) >> shift) >= kMostBins)
            ++shift;
        const auto bins = static_cast<std::size_t>((high - low) >> shift) + 1;
        binAlong(box, axis, low, shift, bins);
        Moments left;
        double least = std::numeric_limits<double>::infinity();
        std::size_t cutAfter = bins;
        Moments bestLeft;
        for (std::size_t bin = 0; bin + 1 < bins; ++bin) {
            // An empty bin leaves the halves, and so their spread, as the bin before did.
            if (bins_[bin].weight == 0) continue;
            left.add(bins_[bin]);
            if (left.weight == 0 || left.weight == box.moments.weight) continue;
            const double spread = left.spread() + box.moments.minus(left).spread();
            if (spread < least) least = spread, cutAfter = bin, bestLeft = left;
        }
        if (cutAfter == bins) continue;
        const auto middle = std::partition(
            items_.begin() + static_cast<std::ptrdiff_t>(box.begin),
            items_.begin() + static_cast<std::ptrdiff_t>(box.end),
            [&](const Item& item) { return binOf(item, axis, low, shift) <= cutAfter; });
        const auto split = static_cast<std::size_t>(middle - items_.begin());
        const Moments right = box.moments.minus(bestLeft);
        boxes_[b] = {box.begin, split, bestLeft, bestLeft.spread()};
        boxes_.push_back({split, box.end, right, right.spread()});
        return true;
    }
    return false;
}

} // namespace perceptual
