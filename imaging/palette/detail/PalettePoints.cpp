// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/detail/PalettePoints.h"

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
std::size_t cellOrderOf(const ColorsByCell& byCell, TColor color) {
    const int cell = cellOf(color);
    const int bit = bitOf(color.red(), color.green(), color.blue());
    const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
    return byCell.colorsBefore[static_cast<std::size_t>(cell)] +
           static_cast<std::size_t>(
               std::popcount(byCell.words[static_cast<std::size_t>(cell)] & below));
}

// The masks of the bits of a cell's word that gather into one point: the 2 x 2 x 2 corners of
// the cell.
constexpr std::array<std::uint64_t, 8> kCornerMasks = [] {
    std::array<std::uint64_t, 8> masks{};
    for (int bit = 0; bit < 64; ++bit) {
        const int red = bit & 3, green = bit >> 2 & 3, blue = bit >> 4;
        masks[static_cast<std::size_t>((red >> 1) | (green >> 1) << 1 | (blue >> 1) << 2)] |=
            std::uint64_t{1} << bit;
    }
    return masks;
}();

// 1: every colour its own point; 2: the corners of a cell; 4: whole cells. The finest that
// gives at most kMostPoints points.
int groupSide(const ColorsByCell& byCell) {
    if (byCell.count() <= kMostPoints) return 1;
    std::size_t corners = 0;
    for (const std::uint64_t word : byCell.words)
        for (const std::uint64_t mask : kCornerMasks)
            corners += (word & mask) != 0 ? 1 : 0;
    return corners <= kMostPoints ? 2 : 4;
}

} // namespace

CensusByCell::CensusByCell(const std::vector<TColorCount>& colors, Workers workers)
    : byCell(
          colors, [](const TColorCount& entry) { return entry.color; }, workers),
      count(colors.size()), place(colors.size()) {
    // The colours are distinct: each worker writes counts of its own.
    std::vector<std::int64_t> pixelsOf(static_cast<std::size_t>(workers.count));
    const auto size = static_cast<std::int64_t>(colors.size());
    runWorkers(workers, [&](int worker) {
        std::int64_t sum = 0;
        for (std::int64_t i = size * worker / workers.count;
             i < size * (worker + 1) / workers.count; ++i) {
            const TColorCount& entry = colors[static_cast<std::size_t>(i)];
            count[cellOrderOf(byCell, entry.color)] = entry.count;
            sum += entry.count;
        }
        pixelsOf[static_cast<std::size_t>(worker)] = sum;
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
    const int side = groupSide(byCell);
    std::vector<Points> parts(static_cast<std::size_t>(workers.count));
    // Above the complexity bound: one loop nest over cells and colours.
    // NOLINTNEXTLINE(readability-function-cognitive-complexity)
    runWorkers(workers, [&](int worker) {
        Points& part = parts[static_cast<std::size_t>(worker)];
        const int first = byCell.firstCellOf(worker, workers.count);
        const int end = byCell.firstCellOf(worker + 1, workers.count);
        const std::size_t expected = byCell.colorsBefore[static_cast<std::size_t>(end)] -
                                     byCell.colorsBefore[static_cast<std::size_t>(first)];
        const std::size_t room = side == 1 ? expected : expected / 2 + 1;
        part.place.reserve(room);
        part.weight.reserve(room);
        part.dominant.reserve(room);
        part.dominantCount.reserve(room);
        auto gather = [&](int cell, std::uint64_t bits) {
            const std::uint64_t word = byCell.words[static_cast<std::size_t>(cell)];
            const std::size_t before = byCell.colorsBefore[static_cast<std::size_t>(cell)];
            std::int64_t weight = 0;
            std::array<std::int64_t, 3> sum{};
            std::int32_t most = 0;
            int mostBit = 0;
            for (; bits != 0; bits &= bits - 1) {
                const int bit = std::countr_zero(bits);
                const std::size_t at =
                    before +
                    static_cast<std::size_t>(std::popcount(word & ((std::uint64_t{1} << bit) - 1)));
                const std::int32_t count = census.count[at];
                weight += count;
                for (int axis = 0; axis < 3; ++axis)
                    sum[static_cast<std::size_t>(axis)] +=
                        std::int64_t(count) * census.place[at][static_cast<std::size_t>(axis)];
                if (count > most) most = count, mostBit = bit;
            }
            Place mean{};
            for (int axis = 0; axis < 3; ++axis)
                mean[static_cast<std::size_t>(axis)] = static_cast<std::int32_t>(
                    std::lrint(static_cast<double>(sum[static_cast<std::size_t>(axis)]) /
                               static_cast<double>(weight)));
            part.place.push_back(mean);
            part.weight.push_back(weight);
            part.dominant.push_back(ColorsByCell::colorAt(cell, mostBit));
            part.dominantCount.push_back(most);
        };
        for (int cell = first; cell < end; ++cell) {
            const std::uint64_t word = byCell.words[static_cast<std::size_t>(cell)];
            if (word == 0) continue;
            if (side == 4) {
                gather(cell, word);
            } else if (side == 2) {
                for (const std::uint64_t mask : kCornerMasks)
                    if ((word & mask) != 0) gather(cell, word & mask);
            } else {
                for (std::uint64_t bits = word; bits != 0; bits &= bits - 1)
                    gather(cell, bits & (~bits + 1));
            }
        }
    });
    Points points;
    std::size_t total = 0;
    for (const Points& part : parts)
        total += part.size();
    points.place.reserve(total);
    points.weight.reserve(total);
    points.dominant.reserve(total);
    points.dominantCount.reserve(total);
    for (const Points& part : parts) {
        points.place.insert(points.place.end(), part.place.begin(), part.place.end());
        points.weight.insert(points.weight.end(), part.weight.begin(), part.weight.end());
        points.dominant.insert(points.dominant.end(), part.dominant.begin(), part.dominant.end());
        points.dominantCount.insert(points.dominantCount.end(), part.dominantCount.begin(),
                                    part.dominantCount.end());
    }
    return points;
}

} // namespace perceptual
