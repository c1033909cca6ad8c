// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/detail/Repair.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace perceptual {

// Ranks the census's colours by how badly their table entries serve them and returns the worst.
// Each worker walks its own run of cells and keeps its least keys in a list of its own; the lists
// are then joined, sorted and cut to `wanted`. Errors and pixel counts are negated, so the least
// key is the worst colour.
std::vector<TColor> worstServed(const CensusByCell& census, NearestTable& table,
                                const std::vector<TColor>& colors,
                                const std::vector<Place>& entryPlaces, std::size_t wanted,
                                Workers workers) {
    // (-error, -pixels of a colour at its entry's place, colour value)
    using Key = std::tuple<std::int64_t, std::int64_t, std::uint32_t>;
    std::vector<std::vector<Key>> parts(static_cast<std::size_t>(workers.count));
    const ColorsByCell& byCell = census.byCell;
    runWorkers(workers, [&](int worker) {
        std::vector<Key>& worst = parts[static_cast<std::size_t>(worker)];
        worst.reserve(wanted);
        const int end = byCell.firstCellOf(worker + 1, workers.count);
        for (int cell = byCell.firstCellOf(worker, workers.count); cell < end; ++cell) {
            std::size_t at = byCell.colorsBefore[static_cast<std::size_t>(cell)];
            byCell.forEachColorOf(cell, [&](TColor color) {
                const std::uint8_t entry = table.indexOf(color);
                const std::int32_t count = census.count[at];
                const std::int64_t error =
                    std::int64_t(count) * squaredDistance(census.place[at], entryPlaces[entry]);
                // Moves on before the early return, or the cell's later colours would read the
                // wrong count and place.
                ++at;
                if (error == 0 && colors[entry].value() == color.value()) return;
                // 10 pixels at squared distance 9 give (-90, 0, value), ahead of any zero-error
                // key such as (0, -500, value).
                keepLeast(worst, wanted,
                          Key{-error, error == 0 ? -std::int64_t(count) : 0,
                              static_cast<std::uint32_t>(color.value())});
            });
        }
    });
    std::vector<Key> all;
    for (const std::vector<Key>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    // A colour among the worst overall is also among its worker's worst, so the parts suffice.
    std::sort(all.begin(), all.end());
    all.resize(std::min(all.size(), wanted));
    std::vector<TColor> worst;
    worst.reserve(all.size());
    for (const Key& key : all)
        worst.push_back(TColor(static_cast<std::int32_t>(std::get<2>(key))));
    return worst;
}

} // namespace perceptual
