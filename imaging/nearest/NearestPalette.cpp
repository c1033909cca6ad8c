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

using namespace colorcells;
using namespace nearestcells;

namespace {

TColor colorOf(TColor color) {
    return color;
}
TColor colorOf(const TColorCount& entry) {
    return entry.color;
}

} // namespace

NearestPalette::NearestPalette(const std::vector<TColor>& palette, ColorSpace space)
    : space_(space) {
    assert(palette.size() <= 256);
    // A later entry of a colour already seen never wins: it is exactly as near as the first.
    std::unordered_set<std::int32_t> seen;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const TColor color = palette[i];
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
    if (space_ == ColorSpace::Perceptual)
        if (const int own = ownEntryOf(color); own >= 0) return own;
    const Point p = pointOf(color);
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
                             Workers workers, const Places* places) const {
    if (x_.empty()) {
        for (int cell = 0; cell < kCells; ++cell)
            byCell.forEachColorOf(
                cell, [&](TColor color) { found[static_cast<std::uint32_t>(color.value())] = 0; });
        return;
    }
    if (space_ == ColorSpace::Perceptual) {
        findPerceptual(byCell, found, workers, places);
        findOwnEntries(byCell, found);
        return;
    }
    CellsHeld held;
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
        if (byCell.has(value)) found[value] = static_cast<std::uint8_t>(index_[e]);
    }
}

std::vector<std::uint8_t> NearestPalette::indicesOf(const std::vector<TColor>& colors,
                                                    Workers workers) const {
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

NearestTable::NearestTable(const NearestPalette& nearest, const std::vector<TColorCount>& colors,
                           Workers workers, const std::vector<std::array<std::int32_t, 3>>* places)
    : byCell_(
          colors, [](const TColorCount& entry) { return colorOf(entry); }, workers) {
    nearest.findAll(byCell_, found_, workers, places);
}

std::array<std::int64_t, 256> NearestTable::pixelsPerEntry(const std::vector<TColorCount>& colors) {
    std::array<std::int64_t, 256> pixels{};
    for (const TColorCount& entry : colors)
        pixels[indexOf(entry.color)] += entry.count;
    return pixels;
}

void NearestTable::renumber(const std::array<std::uint8_t, 256>& newIndex,
                            const std::vector<TColorCount>& colors, Workers workers) {
    // The census's colours are distinct: each worker writes slots of its own.
    const auto size = static_cast<std::int64_t>(colors.size());
    runWorkers(workers, [&](int worker) {
        for (std::int64_t i = size * worker / workers.count;
             i < size * (worker + 1) / workers.count; ++i) {
            std::uint8_t& index = found_[static_cast<std::uint32_t>(
                colors[static_cast<std::size_t>(i)].color.value())];
            index = newIndex[index];
        }
    });
}
