// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// A set of colours laid out by cell of the colour cube, which the nearest-entry searches and
// the perceptual palette walk cell by cell.

#include "platform/image/Color.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

// The colour cube in cells of 4 x 4 x 4 colours, the cells grouped in blocks of 4 x 4 x 4
// cells: a cell's number is its block's number (by blue, green, red) times 64 plus its place
// in the block, so the cells of a block follow one another.
namespace colorcells {

constexpr int kCellSide = 4;
constexpr int kBlockSide = 4 * kCellSide;
constexpr int kBlocksPerSide = 256 / kBlockSide;
constexpr int kCellsPerBlock = 64;
constexpr int kCells = kBlocksPerSide * kBlocksPerSide * kBlocksPerSide * kCellsPerBlock;

constexpr int cellOf(int red, int green, int blue) {
    const int block = ((blue >> 4) * kBlocksPerSide + (green >> 4)) * kBlocksPerSide + (red >> 4);
    return block * kCellsPerBlock + ((blue >> 2 & 3) << 4 | (green >> 2 & 3) << 2 | (red >> 2 & 3));
}
inline int cellOf(TColor color) {
    return cellOf(color.red(), color.green(), color.blue());
}
// The lowest red, green and blue of a cell or of a block.
struct Corner {
    int red, green, blue;
};
constexpr Corner cornerOf(int cell) {
    const int block = cell / kCellsPerBlock, inBlock = cell % kCellsPerBlock;
    return {block % kBlocksPerSide * kBlockSide + (inBlock & 3) * kCellSide,
            block / kBlocksPerSide % kBlocksPerSide * kBlockSide + (inBlock >> 2 & 3) * kCellSide,
            block / (kBlocksPerSide * kBlocksPerSide) * kBlockSide + (inBlock >> 4) * kCellSide};
}
// The bit of a colour in its cell's word: (blue % 4) * 16 + (green % 4) * 4 + red % 4.
constexpr int bitOf(int red, int green, int blue) {
    return (blue & 3) << 4 | (green & 3) << 2 | (red & 3);
}

} // namespace colorcells

// The colours, one bit each, laid out by cell: the 64 colours of a cell are the 64 bits of one
// word. 2 MiB whatever the number of colours, so a skin of millions of colours costs no list of
// them.
struct ColorsByCell {
    template <class Colors, class ColorOf>
    ColorsByCell(const Colors& colors, ColorOf&& colorOf) : words(colorcells::kCells) {
        for (const auto& entry : colors) {
            const TColor color = colorOf(entry);
            words[static_cast<std::size_t>(colorcells::cellOf(color))] |=
                std::uint64_t{1} << colorcells::bitOf(color.red(), color.green(), color.blue());
        }
        colorsBefore.resize(colorcells::kCells + 1);
        for (int cell = 0; cell < colorcells::kCells; ++cell)
            colorsBefore[cell + 1] = colorsBefore[cell] + std::popcount(words[cell]);
    }

    static TColor colorAt(int cell, int bit) {
        const colorcells::Corner corner = colorcells::cornerOf(cell);
        return TColor::fromRgb(corner.red + (bit & 3), corner.green + (bit >> 2 & 3),
                               corner.blue + (bit >> 4));
    }

    bool has(std::uint32_t color) const {
        const int red = static_cast<int>(color & 0xFF), green = static_cast<int>(color >> 8 & 0xFF),
                  blue = static_cast<int>(color >> 16 & 0xFF);
        return (words[static_cast<std::size_t>(colorcells::cellOf(red, green, blue))] >>
                    colorcells::bitOf(red, green, blue) &
                1) != 0;
    }

    std::uint32_t count() const { return colorsBefore.back(); }

    // The first cell of `part` of `parts` runs of cells with about equally many colours.
    int firstCellOf(int part, int parts) const {
        const std::uint64_t wanted = colorsBefore.back() * std::uint64_t(part) / parts;
        return static_cast<int>(
            std::lower_bound(colorsBefore.begin(), colorsBefore.end() - 1, wanted) -
            colorsBefore.begin());
    }

    // Runs visit(color) for every colour of the cell, in the order of their bits.
    template <class Visit> void forEachColorOf(int cell, Visit&& visit) const {
        for (std::uint64_t bits = words[static_cast<std::size_t>(cell)]; bits != 0;
             bits &= bits - 1)
            visit(colorAt(cell, std::countr_zero(bits)));
    }

    std::vector<std::uint64_t> words;
    std::vector<std::uint32_t> colorsBefore; // colours in the cells before each cell
};
