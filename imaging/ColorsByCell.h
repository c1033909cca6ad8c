// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// A set of colours laid out by cell of the colour cube, which the nearest-entry searches and
// the perceptual palette walk cell by cell.

#include "imaging/Workers.h"
#include "platform/image/Color.h"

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

// Makes the values of a vector uninitialised, for tables whose parts the workers fill: the first
// write to each fresh page then comes from the worker that fills it, in parallel.
template <class T> struct UninitializedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitializedAllocator<U>; };
    UninitializedAllocator() = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <class U, class... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// The colours, one bit each, laid out by cell: the 64 colours of a cell are the 64 bits of one
// word. 2 MiB whatever the number of colours, so a skin of millions of colours costs no list of
// them.
struct ColorsByCell {
    // `workers` threads share the work; the layout does not depend on their number.
    template <class Colors, class ColorOf>
    ColorsByCell(const Colors& colors, ColorOf&& colorOf, int workers = 1)
        : words(colorcells::kCells), colorsBefore(colorcells::kCells + 1) {
        workers = std::max(workers, 1);
        const std::size_t size = std::size(colors);
        auto setBits = [&](std::uint64_t* into, std::size_t first, std::size_t end) {
            for (std::size_t i = first; i < end; ++i) {
                const TColor color = colorOf(colors[i]);
                into[static_cast<std::size_t>(colorcells::cellOf(color))] |=
                    std::uint64_t{1} << colorcells::bitOf(color.red(), color.green(), color.blue());
            }
        };
        auto cellsOf = [&](int part) {
            return static_cast<std::size_t>(std::int64_t{colorcells::kCells} * part / workers);
        };
        // Many colours are shared out, each worker setting the bits of its part of the list in a
        // table of its own, merged afterwards: the bits of one word come from any part. A few
        // are set here after the workers have cleared the table.
        const bool shared = workers > 1 && size >= kSharedFrom;
        std::vector<Words> parts(shared ? static_cast<std::size_t>(workers) : 0);
        runWorkers(workers, [&](int w) {
            if (!shared) {
                std::fill(words.begin() + cellsOf(w), words.begin() + cellsOf(w + 1), 0);
                return;
            }
            Words& part = parts[static_cast<std::size_t>(w)];
            part.assign(colorcells::kCells, 0);
            setBits(part.data(), size * w / workers, size * (w + 1) / workers);
        });
        if (!shared) setBits(words.data(), 0, size);
        // Each worker merges and counts a run of cells, then adds the colours of the runs
        // before it.
        std::vector<std::uint32_t> runColors(static_cast<std::size_t>(workers));
        runWorkers(workers, [&](int w) {
            std::uint32_t counted = 0;
            for (std::size_t cell = cellsOf(w); cell < cellsOf(w + 1); ++cell) {
                std::uint64_t word = shared ? 0 : words[cell];
                for (const Words& part : parts)
                    word |= part[cell];
                words[cell] = word;
                counted += static_cast<std::uint32_t>(std::popcount(word));
                colorsBefore[cell + 1] = counted;
            }
            runColors[static_cast<std::size_t>(w)] = counted;
        });
        colorsBefore[0] = 0;
        runWorkers(workers, [&](int w) {
            std::uint32_t before = 0;
            for (int run = 0; run < w; ++run)
                before += runColors[static_cast<std::size_t>(run)];
            if (before == 0) return;
            for (std::size_t cell = cellsOf(w); cell < cellsOf(w + 1); ++cell)
                colorsBefore[cell + 1] += before;
        });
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

    using Words = std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>>;
    Words words;
    // The colours in the cells before each cell.
    std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> colorsBefore;

private:
    // From this many colours on, the workers set the bits in tables of their own: each of those
    // costs 2 MiB of fresh pages, which the bits of a few colours set on one thread do not repay.
    static constexpr std::size_t kSharedFrom = std::size_t(1) << 18;
};
