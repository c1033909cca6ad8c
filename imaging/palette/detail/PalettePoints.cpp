// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/detail/PalettePoints.h"

#include "platform/system/CpuDispatch.h"

#include <array>
#include <bit>
#include <cmath>

using namespace colorcells;

namespace perceptual {
namespace {

// At most this many points go into the median cut and the k-means passes.
constexpr std::size_t kMostPoints = std::size_t(1) << 18;
// The colours whose places are worked out together.
constexpr std::size_t kPlacesAtOnce = 512;

// The place in cell order (ColorsByCell) of a colour of the set.
[[gnu::always_inline]] inline std::size_t cellOrderOf(const ColorsByCell& byCell, TColor color) {
    const int cell = cellOf(color);
    const int bit = bitOf(color.red(), color.green(), color.blue());
    const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
    return byCell.colorsBefore[static_cast<std::size_t>(cell)] +
           static_cast<std::size_t>(
               std::popcount(byCell.words[static_cast<std::size_t>(cell)] & below));
}

// The 2 x 2 x 2 corner of its cell that the colour of a bit of a cell's word lies in, and the
// masks of the bits of each corner, which gather into one point.
constexpr std::size_t cornerOfBit(int bit) {
    const int red = bit & 3, green = bit >> 2 & 3, blue = bit >> 4;
    return static_cast<std::size_t>((red >> 1) | (green >> 1) << 1 | (blue >> 1) << 2);
}
constexpr std::array<std::uint64_t, 8> kCornerMasks = [] {
    std::array<std::uint64_t, 8> masks{};
    for (int bit = 0; bit < 64; ++bit)
        masks[cornerOfBit(bit)] |= std::uint64_t{1} << bit;
    return masks;
}();

// The points of each worker's run of cells (ColorsByCell::firstCellOf) when its cells are
// gathered `side` wide (1: every colour its own point; 2: the corners of a cell; 4: whole
// cells), the finest that gives at most kMostPoints points in all.
struct PointsOfRuns {
    int side = 1;
    std::vector<std::size_t> points;
};
PointsOfRuns pointsOfRuns(const ColorsByCell& byCell, Workers workers) {
    const auto parts = static_cast<std::size_t>(workers.count);
    PointsOfRuns runs;
    runs.points.resize(parts);
    const auto cellsOf = [&](std::size_t part) {
        return std::pair{byCell.firstCellOf(static_cast<int>(part), workers.count),
                         byCell.firstCellOf(static_cast<int>(part) + 1, workers.count)};
    };
    if (byCell.count() <= kMostPoints) {
        for (std::size_t part = 0; part < parts; ++part) {
            const auto [first, end] = cellsOf(part);
            runs.points[part] = byCell.colorsBefore[static_cast<std::size_t>(end)] -
                                byCell.colorsBefore[static_cast<std::size_t>(first)];
        }
        return runs;
    }
    std::vector<std::size_t> cells(parts), corners(parts);
    runWorkers(workers, [&](int worker) {
        const auto part = static_cast<std::size_t>(worker);
        const auto [first, end] = cellsOf(part);
        for (int cell = first; cell < end; ++cell) {
            const std::uint64_t word = byCell.words[static_cast<std::size_t>(cell)];
            if (word == 0) continue;
            ++cells[part];
            for (const std::uint64_t mask : kCornerMasks)
                corners[part] += (word & mask) != 0 ? 1 : 0;
        }
    });
    std::size_t allCorners = 0;
    for (const std::size_t count : corners)
        allCorners += count;
    runs.side = allCorners <= kMostPoints ? 2 : 4;
    runs.points = runs.side == 2 ? corners : cells;
    return runs;
}

// Writes the count of each colour of `first` to `end` at its place in cell order; returns their
// sum. One pop count for each colour: built for the baseline processor, where the pop count is
// a call, and with the processor's own instruction beside AVX2.
[[gnu::always_inline]] inline std::int64_t placeCountsIn(const ColorsByCell& byCell,
                                                         const TColorCount* first,
                                                         const TColorCount* end,
                                                         std::int32_t* counts) {
    std::int64_t sum = 0;
    for (const TColorCount* entry = first; entry != end; ++entry) {
        counts[cellOrderOf(byCell, entry->color)] = entry->count;
        sum += entry->count;
    }
    return sum;
}

using PlaceCounts = std::int64_t (*)(const ColorsByCell&, const TColorCount*, const TColorCount*,
                                     std::int32_t*);

std::int64_t placeCountsBaseline(const ColorsByCell& byCell, const TColorCount* first,
                                 const TColorCount* end, std::int32_t* counts) {
    return placeCountsIn(byCell, first, end, counts);
}

#ifdef GORVIK_AVX2_CODE
__attribute__((target("avx2,popcnt"))) std::int64_t placeCountsAvx2(const ColorsByCell& byCell,
                                                                    const TColorCount* first,
                                                                    const TColorCount* end,
                                                                    std::int32_t* counts) {
    return placeCountsIn(byCell, first, end, counts);
}
#endif

PlaceCounts placeCountsHere() {
#ifdef GORVIK_AVX2_CODE
    if (avx2Wanted()) return placeCountsAvx2;
#endif
    return placeCountsBaseline;
}

} // namespace

CensusByCell::CensusByCell(const std::vector<TColorCount>& colors, Workers workers)
    : byCell(
          colors, [](const TColorCount& entry) { return entry.color; }, workers),
      count(colors.size()), place(colors.size()) {
    // The colours are distinct: each worker writes counts of its own.
    std::vector<std::int64_t> pixelsOf(static_cast<std::size_t>(workers.count));
    const auto size = static_cast<std::size_t>(colors.size());
    const auto parts = static_cast<std::size_t>(workers.count);
    const PlaceCounts placeCounts = placeCountsHere();
    runWorkers(workers, [&](int worker) {
        const auto part = static_cast<std::size_t>(worker);
        pixelsOf[part] = placeCounts(byCell, colors.data() + size * part / parts,
                                     colors.data() + size * (part + 1) / parts, count.data());
    });
    for (const std::int64_t sum : pixelsOf)
        pixels += sum;
    // The places in cell order, a run of cells to each worker, some hundreds of colours at once.
    runWorkers(workers, [&](int worker) {
        const int end = byCell.firstCellOf(worker + 1, workers.count);
        std::array<TColor, kPlacesAtOnce> batch;
        std::size_t inBatch = 0;
        std::size_t at =
            byCell
                .colorsBefore[static_cast<std::size_t>(byCell.firstCellOf(worker, workers.count))];
        const auto flush = [&] {
            perceptualPlacesOf(batch.data(), inBatch, place.data() + at);
            at += inBatch;
            inBatch = 0;
        };
        for (int cell = byCell.firstCellOf(worker, workers.count); cell < end; ++cell)
            byCell.forEachColorOf(cell, [&](TColor color) {
                batch[inBatch++] = color;
                if (inBatch == batch.size()) flush();
            });
        flush();
    });
}

// Above the complexity bound: a worker's cell walk and the parts' merge.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
Points gatherPoints(const CensusByCell& census, Workers workers) {
    const ColorsByCell& byCell = census.byCell;
    const PointsOfRuns runs = pointsOfRuns(byCell, workers);
    const int side = runs.side;
    std::vector<std::size_t> before(runs.points.size() + 1);
    for (std::size_t part = 0; part < runs.points.size(); ++part)
        before[part + 1] = before[part] + runs.points[part];
    // Each worker writes the points of its run of cells where they go.
    Points points;
    points.place.resize(before.back());
    points.weight.resize(before.back());
    points.dominant.resize(before.back());
    points.dominantCount.resize(before.back());
    // Above the complexity bound: one loop nest over cells and colours.
    // NOLINTNEXTLINE(readability-function-cognitive-complexity)
    runWorkers(workers, [&](int worker) {
        std::size_t next = before[static_cast<std::size_t>(worker)];
        const int first = byCell.firstCellOf(worker, workers.count);
        const int end = byCell.firstCellOf(worker + 1, workers.count);
        // The colours of a cell come in the order of their bits, so their places in cell order
        // follow one another.
        struct Group {
            std::int64_t weight = 0;
            std::array<std::int64_t, 3> sum{};
            std::int32_t most = 0;
            int mostBit = 0;

            void add(const CensusByCell& from, std::size_t at, int bit) {
                const std::int32_t count = from.count[at];
                weight += count;
                for (std::size_t axis = 0; axis < 3; ++axis)
                    sum[axis] += std::int64_t(count) * from.place[at][axis];
                if (count > most) most = count, mostBit = bit;
            }
        };
        const auto addPoint = [&](int cell, const Group& group) {
            Place mean{};
            for (std::size_t axis = 0; axis < 3; ++axis)
                mean[axis] = static_cast<std::int32_t>(std::lrint(
                    static_cast<double>(group.sum[axis]) / static_cast<double>(group.weight)));
            points.place[next] = mean;
            points.weight[next] = group.weight;
            points.dominant[next] = ColorsByCell::colorAt(cell, group.mostBit);
            points.dominantCount[next] = group.most;
            ++next;
        };
        for (int cell = first; cell < end; ++cell) {
            const std::uint64_t word = byCell.words[static_cast<std::size_t>(cell)];
            if (word == 0) continue;
            std::size_t at = byCell.colorsBefore[static_cast<std::size_t>(cell)];
            if (side == 4) {
                Group group;
                for (std::uint64_t bits = word; bits != 0; bits &= bits - 1)
                    group.add(census, at++, std::countr_zero(bits));
                addPoint(cell, group);
            } else if (side == 2) {
                std::array<Group, kCornerMasks.size()> corners{};
                for (std::uint64_t bits = word; bits != 0; bits &= bits - 1) {
                    const int bit = std::countr_zero(bits);
                    corners[cornerOfBit(bit)].add(census, at++, bit);
                }
                for (std::size_t corner = 0; corner < corners.size(); ++corner)
                    if ((word & kCornerMasks[corner]) != 0) addPoint(cell, corners[corner]);
            } else {
                for (std::uint64_t bits = word; bits != 0; bits &= bits - 1) {
                    Group group;
                    group.add(census, at++, std::countr_zero(bits));
                    addPoint(cell, group);
                }
            }
        }
    });
    return points;
}

} // namespace perceptual
