// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// A set of colours laid out by cell of the colour cube, which the nearest-entry searches and
// the perceptual palette walk cell by cell.

#include "imaging/Workers.h"
#include "platform/image/Color.h"
#include "platform/system/UninitializedAllocator.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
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
    // `workers` threads share the work; the layout does not depend on their number.
    template <class Colors, class ColorOf>
    ColorsByCell(const Colors& colors, ColorOf&& colorOf, Workers workers = {})
        : words(colorcells::kCells), colorsBefore(colorcells::kCells + 1) {
        workers.count = std::max(workers.count, 1);
        const std::size_t size = std::size(colors);
        std::vector<Part> parts(static_cast<std::size_t>(workers.count));
        runWorkers(workers, [&](int w) {
            const std::size_t first = size * static_cast<std::size_t>(w) / workers.count,
                              end = size * static_cast<std::size_t>(w + 1) / workers.count;
            Part& part = parts[static_cast<std::size_t>(w)];
            part.start(end - first);
            for (std::size_t i = first; i < end; ++i)
                part.add(colorOf(colors[i]));
        });
        merge(parts, workers);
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

    // Every word is written once, by the worker that merges its cell.
    std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>> words;
    // The colours in the cells before each cell.
    std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> colorsBefore;

private:
    static constexpr int kBlocks = colorcells::kCells / colorcells::kCellsPerBlock;

    // The bits of one worker's part of the list: the words of only those blocks of cells its
    // colours fall in, block after block as they first come, so that they stay in its caches.
    struct Part {
        std::vector<std::int32_t> placeOfBlock; // of its first word in `words`, or -1
        std::vector<std::uint64_t> words;

        void start(std::size_t colors) {
            placeOfBlock.assign(kBlocks, -1);
            // Room that takes pages only as blocks come, so that `words` never moves.
            words.reserve(std::min(colors, std::size_t{kBlocks}) * colorcells::kCellsPerBlock);
        }
        void add(TColor color) {
            const int cell = colorcells::cellOf(color);
            std::int32_t& place =
                placeOfBlock[static_cast<std::size_t>(cell / colorcells::kCellsPerBlock)];
            if (place < 0) {
                place = static_cast<std::int32_t>(words.size());
                words.resize(words.size() + colorcells::kCellsPerBlock, 0);
            }
            words[static_cast<std::size_t>(place) +
                  static_cast<std::size_t>(cell % colorcells::kCellsPerBlock)] |=
                std::uint64_t{1} << colorcells::bitOf(color.red(), color.green(), color.blue());
        }
    };

    // Each worker merges and counts a run of blocks, then adds the colours of the runs before it.
    // Above the complexity bound: its two passes read best together.
    // NOLINTNEXTLINE(readability-function-cognitive-complexity)
    void merge(const std::vector<Part>& parts, Workers workers) {
        auto blocksOf = [&](int run) { return kBlocks * run / workers.count; };
        std::vector<std::uint32_t> runColors(static_cast<std::size_t>(workers.count));
        runWorkers(workers, [&](int w) {
            std::vector<const std::uint64_t*> from;
            std::uint32_t counted = 0;
            for (int block = blocksOf(w); block < blocksOf(w + 1); ++block) {
                from.clear();
                for (const Part& part : parts)
                    if (const std::int32_t place =
                            part.placeOfBlock[static_cast<std::size_t>(block)];
                        place >= 0)
                        from.push_back(&part.words[static_cast<std::size_t>(place)]);
                const auto first = static_cast<std::size_t>(block) * colorcells::kCellsPerBlock;
                for (std::size_t cell = first; cell < first + colorcells::kCellsPerBlock; ++cell) {
                    std::uint64_t word = 0;
                    for (const std::uint64_t* blockWords : from)
                        word |= blockWords[cell - first];
                    words[cell] = word;
                    if (word != 0) counted += static_cast<std::uint32_t>(std::popcount(word));
                    colorsBefore[cell + 1] = counted;
                }
            }
            runColors[static_cast<std::size_t>(w)] = counted;
        });
        colorsBefore[0] = 0;
        runWorkers(workers, [&](int w) {
            std::uint32_t before = 0;
            for (int run = 0; run < w; ++run)
                before += runColors[static_cast<std::size_t>(run)];
            if (before == 0) return;
            const auto first = static_cast<std::size_t>(blocksOf(w)) * colorcells::kCellsPerBlock,
                       end = static_cast<std::size_t>(blocksOf(w + 1)) * colorcells::kCellsPerBlock;
            for (std::size_t cell = first; cell < end; ++cell)
                colorsBefore[cell + 1] += before;
        });
    }
};
