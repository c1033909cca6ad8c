// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/detail/MedianCut.h"

#include "platform/system/CpuDispatch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

#ifdef GORVIK_AVX2_CODE
#include <immintrin.h>
#endif

namespace perceptual {
namespace {

// The median cut sorts a box's points along an axis into at most this many bins.
constexpr int kMostBins = 4096;
// The halves of the first cut are cut apart from this many points.
constexpr std::size_t kPartedFrom = std::size_t(1) << 15;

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
    return pickedKernel<BinPoints>(binPointsBaseline, GORVIK_AVX2_KERNEL(binPointsAvx2),
                                   weightsBelow2To31);
}

} // namespace

MedianCut::MedianCut(const Points& points) : items_(points.size()) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Place& place = points.place[i];
        const std::int64_t weight = points.weight[i];
        items_[i] = {{static_cast<std::int16_t>(place[0]), static_cast<std::int16_t>(place[1]),
                      static_cast<std::int16_t>(place[2]), 0},
                     weight};
        all_.addPoint(place, weight);
        if (weight >= std::int64_t{1} << 31) weightsBelow2To31_ = false;
    }
}

std::vector<Place> MedianCut::cut(int wanted, Workers workers) {
    binPoints_ = binPointsHere(weightsBelow2To31_);
    Part whole;
    whole.boxes.push_back({0, items_.size(), all_, all_.spread()});
    const auto boxesWanted = static_cast<std::size_t>(std::max(wanted, 1));
    if (workers.count < 2 || items_.size() < kPartedFrom || boxesWanted < 3 ||
        !(whole.boxes[0].spread > 0) || !split(whole, 0))
        return cutWhole(wanted);
    // The halves apart: neither takes more than all the cuts still wanted, nor cuts a box the
    // cut of the whole would not reach, as far as it can tell from the other's cuts so far.
    std::array<Part, 2> halves;
    for (std::size_t h = 0; h < halves.size(); ++h)
        halves[h].boxes.push_back(whole.boxes[h]);
    runWorkers(workers.withCount(2), [&](int worker) {
        const auto h = static_cast<std::size_t>(worker);
        cutPart(halves[h], boxesWanted - 1, &halves[1 - h]);
    });
    // The cut of the whole again, each box's cut taken from its half's.
    struct Held {
        Box box;
        std::size_t half, b; // the box's place among its half's
    };
    std::vector<Held> boxes{{whole.boxes[0], 0, 0}, {whole.boxes[1], 1, 0}};
    std::array<std::size_t, 2> cutsTaken{}, boxesOf{1, 1};
    while (boxes.size() < boxesWanted) {
        std::size_t widest = boxes.size();
        double most = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b)
            if (boxes[b].box.spread > most) most = boxes[b].box.spread, widest = b;
        if (widest == boxes.size()) break;
        const std::size_t h = boxes[widest].half;
        const Part& half = halves[h];
        // A half cuts its boxes in the order the whole would: its most spread box is the whole's
        // most spread of its boxes, which come in the same order in both.
        if (cutsTaken[h] == half.cuts.size() && half.failed && half.failedAt == boxes[widest].b)
            break;
        if (cutsTaken[h] == half.cuts.size() || half.cuts[cutsTaken[h]].b != boxes[widest].b)
            return cutWhole(wanted); // never so; the cut on one thread would serve
        const Cut& next = half.cuts[cutsTaken[h]++];
        boxes[widest].box = next.left;
        boxes.push_back({next.right, h, boxesOf[h]++});
    }
    std::vector<Place> means;
    means.reserve(boxes.size());
    for (const Held& held : boxes)
        means.push_back(held.box.moments.mean());
    return means;
}

std::vector<Place> MedianCut::cutWhole(int wanted) {
    // The order of the points within a box does not change its sums, so the points may have
    // been moved by cuts before.
    Part whole;
    whole.boxes.push_back({0, items_.size(), all_, all_.spread()});
    cutPart(whole, static_cast<std::size_t>(std::max(wanted, 1)));
    std::vector<Place> means;
    means.reserve(whole.boxes.size());
    for (const Box& box : whole.boxes)
        means.push_back(box.moments.mean());
    return means;
}

void MedianCut::cutPart(Part& part, std::size_t wanted, const Part* other) {
    while (part.boxes.size() < wanted) {
        std::size_t widest = part.boxes.size();
        double most = 0;
        for (std::size_t b = 0; b < part.boxes.size(); ++b)
            if (part.boxes[b].spread > most) most = part.boxes[b].spread, widest = b;
        if (widest == part.boxes.size()) return;
        if (other) {
            // The other half's cuts of more spread boxes come before this one in the cut of the
            // whole: with this half's, enough for it, this one is not needed. Its count is read
            // first: the spread read after it is of that cut or of a later, less spread one.
            const std::size_t cutsThere = other->cutsMade.load(std::memory_order_acquire);
            if (other->lastSpread.load(std::memory_order_relaxed) > most &&
                part.cuts.size() + cutsThere >= wanted - 1)
                return;
        }
        if (!split(part, widest)) {
            part.failed = true;
            part.failedAt = widest;
            return;
        }
        part.lastSpread.store(most, std::memory_order_relaxed);
        part.cutsMade.store(part.cuts.size(), std::memory_order_release);
    }
}

void MedianCut::binAlong(const Box& box, std::size_t axis, std::int32_t low, int shift,
                         std::size_t bins, std::vector<Moments>& into) {
    into.assign(bins, Moments{});
    binPoints_(items_.data() + box.begin, items_.data() + box.end, axis, low, shift, into.data());
}

bool MedianCut::split(Part& part, std::size_t b) {
    const Box box = part.boxes[b];
    const std::vector<Moments>& binned = part.bins;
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
        binAlong(box, axis, low, shift, bins, part.bins);
        Moments left;
        double least = std::numeric_limits<double>::infinity();
        std::size_t cutAfter = bins;
        Moments bestLeft;
        for (std::size_t bin = 0; bin + 1 < bins; ++bin) {
            // An empty bin leaves the halves, and so their spread, as the bin before did.
            if (binned[bin].weight == 0) continue;
            left.add(binned[bin]);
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
        const Box leftBox{box.begin, split, bestLeft, bestLeft.spread()};
        const Box rightBox{split, box.end, right, right.spread()};
        part.boxes[b] = leftBox;
        part.boxes.push_back(rightBox);
        part.cuts.push_back({b, leftBox, rightBox});
        return true;
    }
    return false;
}

} // namespace perceptual
