// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/nearest/NearestPalette.h"

#include "imaging/Workers.h"
#include "imaging/nearest/detail/CellsHeld.h"
#include "imaging/palette/PerceptualColor.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <unordered_set>
#include <utility>

using namespace colorcells;
using namespace nearestcells;

namespace {

// Finds the palette entry nearest a colour, one colour at a time or for a whole set. The
// constructor boils the palette down to its distinct colours in parallel arrays, which a single
// lookup scans from start to end. A set is first grouped into cells, and findAll then fills a
// table indexed by colour through the search for the palette's space. NearestTable keeps both the
// grouping and the filled table, so that pixel counts can be summed per entry and entries
// renumbered without another search.
TColor colorOf(TColor color) {
    return color;
}

} // namespace

NearestPalette::NearestPalette(const std::vector<TColor>& palette, ColorSpace space)
    : space_(space) {
    // Found indices are stored in one byte each, so position 255 is the last that fits.
    assert(palette.size() <= 256);
    // A later entry of a colour already seen never wins: it is exactly as near as the first.
    std::unordered_set<std::int32_t> seen;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const TColor color = palette[i];
        // Skipped entries still advance i, so index_ keeps positions in the original palette: red,
        // red, blue leaves index_ as 0, 2.
        if (!seen.insert(color.value() & 0x00FFFFFF).second) continue;
        const Point point = pointOf(color);
        value_.push_back(color.value() & 0x00FFFFFF);
        x_.push_back(point.x);
        y_.push_back(point.y);
        z_.push_back(point.z);
        index_.push_back(static_cast<std::int32_t>(i));
    }
}

NearestPalette::Point NearestPalette::pointOf(TColor color) const {
    if (space_ == ColorSpace::Rgb) return {color.red(), color.green(), color.blue()};
    const PerceptualColor p = perceptualOf(color);
    return {p.l, p.a, p.b};
}

int NearestPalette::ownEntryOf(TColor color) const {
    const auto found = std::find(value_.begin(), value_.end(), color.value() & 0x00FFFFFF);
    return found == value_.end() ? -1 : index_[static_cast<std::size_t>(found - value_.begin())];
}

int NearestPalette::indexOf(TColor color) const {
    // Distinct colours may share a perceptual place, so distance alone could pick a lower entry of
    // another colour. In RGB, distance 0 already means the same colour.
    if (space_ == ColorSpace::Perceptual)
        if (const int own = ownEntryOf(color); own >= 0) return own;
    const Point p = pointOf(color);
    // Stays 0 when the palette has no entries.
    int best = 0;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < x_.size(); ++i) {
        const std::int64_t dx = x_[i] - p.x, dy = y_[i] - p.y, dz = z_[i] - p.z;
        const std::int64_t distance = dx * dx + dy * dy + dz * dz;
        if (distance < bestDistance) { // strictly less: the entries are in index order
            bestDistance = distance;
            best = index_[i];
        }
    }
    return best;
}

// `workers` threads share the cells, each writing the colours of its own cells only. A palette
// without entries gives every colour index 0.
void NearestPalette::findAll(const ColorsByCell& byCell, ColorTable<std::uint8_t>& found,
                             Workers workers, const Place* places) const {
    if (x_.empty()) {
        for (int cell = 0; cell < kCells; ++cell)
            byCell.forEachColorOf(
                cell, [&](TColor color) { found[static_cast<std::uint32_t>(color.value())] = 0; });
        return;
    }
    if (space_ == ColorSpace::Perceptual) {
        findPerceptual(byCell, found, workers, places);
        // Must follow findPerceptual, since it overwrites results that went to another entry at
        // the same place.
        findOwnEntries(byCell, found);
        return;
    }
    CellsHeld held;
    // Marks each cell that has colours, one bit per cell: with 64 cells to a block, cell 135 sets
    // bit 7 of word 2.
    for (int cell = 0; cell < kCells; ++cell)
        if (byCell.words[static_cast<std::size_t>(cell)] != 0)
            held.words[static_cast<std::size_t>(cell / kCellsPerBlock)] |= std::uint64_t{1}
                                                                           << cell % kCellsPerBlock;
    findInRgb(held.words.data(), byCell.words.data(), found, workers);
}

void NearestPalette::findOwnEntries(const ColorsByCell& byCell,
                                    ColorTable<std::uint8_t>& found) const {
    for (std::size_t e = 0; e < value_.size(); ++e) {
        const auto value = static_cast<std::uint32_t>(value_[e]);
        // Entries outside the set are passed over, so their slots stay untouched.
        if (byCell.has(value)) found[value] = static_cast<std::uint8_t>(index_[e]);
    }
}

std::vector<std::uint8_t> NearestPalette::indicesOf(const std::vector<TColor>& colors,
                                                    Workers workers) const {
    // Starts zeroed, so an empty palette yields index 0 for every colour.
    std::vector<std::uint8_t> result(colors.size());
    if (x_.empty()) return result;
    ColorTable<std::uint8_t> found;
    findAll(ColorsByCell(
                colors, [](TColor color) { return colorOf(color); }, workers),
            found, workers);
    for (std::size_t i = 0; i < colors.size(); ++i)
        result[i] = found[static_cast<std::uint32_t>(colors[i].value())];
    return result;
}

NearestTable::NearestTable(const NearestPalette& nearest, ColorsByCell byCell, Workers workers,
                           const std::array<std::int32_t, 3>* places)
    : byCell_(std::move(byCell)) {
    // Reads the member, because the parameter has been moved from by now.
    nearest.findAll(byCell_, found_, workers, places);
}

// Each worker walks a run of cells: the slots of a cell's colours lie within a kibibyte.
std::array<std::int64_t, 256> NearestTable::pixelsPerEntry(const std::int32_t* counts,
                                                           Workers workers) {
    workers.count = std::max(workers.count, 1);
    // Each worker adds into totals of its own, so no locking is needed; they are summed after all
    // have finished.
    std::vector<std::array<std::int64_t, 256>> parts(static_cast<std::size_t>(workers.count));
    runWorkers(workers, [&](int worker) {
        std::array<std::int64_t, 256>& pixels = parts[static_cast<std::size_t>(worker)];
        pixels.fill(0);
        const int first = byCell_.firstCellOf(worker, workers.count);
        const int end = byCell_.firstCellOf(worker + 1, workers.count);
        // Skips the counts of all earlier cells; the pointer then moves one count per colour, so
        // counts must follow the cell order exactly.
        const std::int32_t* count = counts + byCell_.colorsBefore[static_cast<std::size_t>(first)];
        for (int cell = first; cell < end; ++cell)
            byCell_.forEachColorOf(cell, [&](TColor color) { pixels[indexOf(color)] += *count++; });
    });
    std::array<std::int64_t, 256> pixels{};
    for (const std::array<std::int64_t, 256>& part : parts)
        for (std::size_t e = 0; e < pixels.size(); ++e)
            pixels[e] += part[e];
    return pixels;
}

// Rewrites the table in place, so each call maps the indices left by the one before: swapping 0
// and 1 twice restores them. The NearestPalette searched keeps its old numbering.
void NearestTable::renumber(const std::array<std::uint8_t, 256>& newIndex, Workers workers) {
    workers.count = std::max(workers.count, 1);
    runWorkers(workers, [&](int worker) {
        const int end = byCell_.firstCellOf(worker + 1, workers.count);
        for (int cell = byCell_.firstCellOf(worker, workers.count); cell < end; ++cell)
            byCell_.forEachColorOf(cell, [&](TColor color) {
                std::uint8_t& index = found_[static_cast<std::uint32_t>(color.value())];
                index = newIndex[index];
            });
    });
}
