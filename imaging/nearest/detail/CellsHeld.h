// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The cells of the colour cube that hold some colour of a set, which the RGB search and the
// pixel copy share.

#include "imaging/census/ColorTable.h"
#include "imaging/nearest/ColorsByCell.h"
#include "platform/image/Color.h"

#include <cstdint>
#include <vector>

namespace nearestcells {

using namespace colorcells;

constexpr int kBlocks = kCells / kCellsPerBlock;

inline std::uint32_t slotOfCorner(Corner corner) {
    return ColorTable<std::uint8_t>::slotOf(
        static_cast<std::uint32_t>(TColor::fromRgb(corner.red, corner.green, corner.blue).value()));
}

// The cells of the colour cube that hold a colour of a set, a bit each: the 64 cells of a block
// make one word, a cell's place in its block the bit; 32 KiB for the whole cube.
struct CellsHeld {
    std::vector<std::uint64_t> words = std::vector<std::uint64_t>(kBlocks);

    void add(TColor color) {
        const auto cell = static_cast<unsigned>(cellOf(color));
        words[cell / kCellsPerBlock] |= std::uint64_t{1} << cell % kCellsPerBlock;
    }
    bool holds(std::uint32_t color) const {
        const auto cell = static_cast<unsigned>(cellOf(static_cast<int>(color & 0xFF),
                                                       static_cast<int>(color >> 8 & 0xFF),
                                                       static_cast<int>(color >> 16 & 0xFF)));
        return (words[cell / kCellsPerBlock] >> cell % kCellsPerBlock & 1) != 0;
    }
};

} // namespace nearestcells
