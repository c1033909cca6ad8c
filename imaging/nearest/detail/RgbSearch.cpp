// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/Workers.h"
#include "imaging/nearest/NearestPalette.h"
#include "imaging/nearest/detail/CellsHeld.h"
#include "platform/system/CpuDispatch.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>

using namespace colorcells;
using namespace nearestcells;

namespace {

// The search in RGB, where the colours of a cell are the points of a 4 x 4 x 4 lattice. Lanes of
// eight 32-bit numbers (the compiler's vector extension) measure eight entries, or eight colours
// of a cell, at a time: on a processor with AVX2 in one instruction each, elsewhere in a few.
constexpr int kLanes = 8;
using Lanes = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));
#define GORVIK_LANES_INLINE [[gnu::always_inline]] inline
// Lanes pass between functions that are always inlined, never by a call: the compiler's warning
// that returning them from a call differs with AVX does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// A place no colour is near: lists are filled up to whole lanes with entries there. A
// distance from it (at most 3 x 1279^2 < 2^23) still leaves room for the index below it.
constexpr std::int32_t kNowhere = -1024;
constexpr std::int32_t kFarthest = std::numeric_limits<std::int32_t>::max();

GORVIK_LANES_INLINE Lanes splat(std::int32_t value) {
    return Lanes{} + value;
}
GORVIK_LANES_INLINE Lanes loadLanes(const std::int32_t* from) {
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}
GORVIK_LANES_INLINE Lanes least(const Lanes& a, const Lanes& b) {
    return a < b ? a : b;
}
GORVIK_LANES_INLINE Lanes greatest(const Lanes& a, const Lanes& b) {
    return a > b ? a : b;
}
GORVIK_LANES_INLINE std::int32_t leastLane(const Lanes& lanes) {
    std::int32_t least = lanes[0];
    for (int lane = 1; lane < kLanes; ++lane)
        least = std::min(least, static_cast<std::int32_t>(lanes[lane]));
    return least;
}

// Entries of the palette, one coordinate to an array, filled up to whole lanes.
struct EntryList {
    static constexpr int kMost = 256 + kLanes;
    std::array<std::int32_t, kMost> red, green, blue, index;
    int size = 0;

    int lanesEnd() const { return (size + kLanes - 1) / kLanes * kLanes; }
    void fillLanes() {
        for (int at = size; at < lanesEnd(); ++at) {
            red[at] = green[at] = blue[at] = kNowhere;
            index[at] = 0;
        }
    }
};

// The lanes of a comparison that hold -1, one bit each.
GORVIK_LANES_INLINE unsigned lanesSet(const Lanes& test) {
#ifdef __SSE2__
    __m128 quarters[kLanes / 4];
    std::memcpy(quarters, &test, sizeof quarters);
    unsigned set = 0;
    for (int q = 0; q < kLanes / 4; ++q)
        set |= static_cast<unsigned>(_mm_movemask_ps(quarters[q])) << (4 * q);
    return set;
#else
    unsigned set = 0;
    for (int lane = 0; lane < kLanes; ++lane)
        set |= (static_cast<unsigned>(test[lane]) & 1u) << lane;
    return set;
#endif
}

// Keeps in `to` the entries of `from` that can be nearest some colour of the cube `side` wide
// from `low`: those no farther from it than the least distance within which one of the entries
// of `reaching` (`from`, or any other entries) reaches all of it. No entry that wins is left
// out, ties included; the nearer the entries of `reaching` to the cube, the fewer are kept.
GORVIK_LANES_INLINE void pick(const EntryList& from, Corner low, int side, EntryList& to,
                              const EntryList& reaching) {
    const Lanes lowRed = splat(low.red), lowGreen = splat(low.green), lowBlue = splat(low.blue);
    const Lanes span = splat(side - 1);
    Lanes within = splat(kFarthest);
    for (int at = 0; at < reaching.lanesEnd(); at += kLanes) {
        const Lanes r = loadLanes(&reaching.red[at]) - lowRed,
                    g = loadLanes(&reaching.green[at]) - lowGreen,
                    b = loadLanes(&reaching.blue[at]) - lowBlue;
        const Lanes fr = greatest(r, span - r), fg = greatest(g, span - g),
                    fb = greatest(b, span - b);
        within = least(within, fr * fr + fg * fg + fb * fb);
    }
    const Lanes reach = splat(leastLane(within));
    int kept = 0;
    for (int at = 0; at < from.lanesEnd(); at += kLanes) {
        const Lanes r = loadLanes(&from.red[at]) - lowRed,
                    g = loadLanes(&from.green[at]) - lowGreen,
                    b = loadLanes(&from.blue[at]) - lowBlue;
        const Lanes nr = greatest(greatest(-r, r - span), Lanes{}),
                    ng = greatest(greatest(-g, g - span), Lanes{}),
                    nb = greatest(greatest(-b, b - span), Lanes{});
        for (unsigned lanes = lanesSet(nr * nr + ng * ng + nb * nb <= reach); lanes != 0;
             lanes &= lanes - 1) {
            const int e = at + std::countr_zero(lanes);
            to.red[kept] = from.red[e];
            to.green[kept] = from.green[e];
            to.blue[kept] = from.blue[e];
            to.index[kept] = from.index[e];
            ++kept;
        }
    }
    to.size = kept;
    to.fillLanes();
}

// A squared distance with the entry's index below it (the distance at most 3 x 255^2 < 2^18):
// the least is the nearest entry, of equally near ones the first.
GORVIK_LANES_INLINE Lanes ranked(const Lanes& distance, const Lanes& index) {
    return distance << 8 | index;
}

// The ranks of the nearest entries of `list` to all 64 colours of the cell from `corner`, lane
// by bit of the cell's word (blue * 16 + green * 4 + red): each entry is measured against the
// whole lattice at once, its squared distance the sum of one term per coordinate.
GORVIK_LANES_INLINE void nearestRanksOfCell(const EntryList& list, Corner corner,
                                            std::array<std::int32_t, kCellsPerBlock>& ranks) {
    // Lanes 0-7 of a group: red 0-3 at green 0, then at green 1; groups alternate greens 0-1
    // and 2-3, blue going up every second group.
    constexpr Lanes kRedStep = {0, 1, 2, 3, 0, 1, 2, 3}, kGreenStep = {0, 0, 0, 0, 1, 1, 1, 1};
    constexpr int kGroups = kCellsPerBlock / kLanes;
    std::array<Lanes, kGroups> best;
    best.fill(splat(kFarthest));
    for (int e = 0; e < list.size; ++e) {
        const Lanes r = splat(list.red[static_cast<std::size_t>(e)] - corner.red) - kRedStep;
        const Lanes g = splat(list.green[static_cast<std::size_t>(e)] - corner.green) - kGreenStep;
        const Lanes g2 = g - 2;
        const Lanes index = splat(list.index[static_cast<std::size_t>(e)]);
        const Lanes lowGreens = ranked(r * r + g * g, index),
                    highGreens = ranked(r * r + g2 * g2, index);
        const int b = list.blue[static_cast<std::size_t>(e)] - corner.blue;
        for (int blue = 0; blue < kCellSide; ++blue) {
            const std::int32_t bb = (b - blue) * (b - blue) << 8;
            const auto low = 2 * static_cast<std::size_t>(blue);
            best[low] = least(best[low], lowGreens + bb);
            best[low + 1] = least(best[low + 1], highGreens + bb);
        }
    }
    std::memcpy(ranks.data(), best.data(), sizeof ranks);
}

// The place of each colour of a cell in the table, from the cell's first colour: a colour's
// slot keeps the low bits of each coordinate apart (ColorTable::slotOf).
constexpr std::array<std::uint32_t, kCellsPerBlock> kSlotInCell = [] {
    std::array<std::uint32_t, kCellsPerBlock> inCell{};
    for (std::uint32_t bit = 0; bit < kCellsPerBlock; ++bit)
        inCell[bit] =
            ColorTable<std::uint8_t>::slotOf((bit & 3) | (bit >> 2 & 3) << 8 | (bit >> 4) << 16);
    return inCell;
}();

// Gives the colours of `bits` of the cell whose first colour has slot `first` their ranks'
// indices.
GORVIK_LANES_INLINE void writeIndices(const std::array<std::int32_t, kCellsPerBlock>& ranks,
                                      std::uint64_t bits, std::uint32_t first,
                                      ColorTable<std::uint8_t>& found) {
    if (bits != ~std::uint64_t{0}) {
        for (; bits != 0; bits &= bits - 1) {
            const int bit = std::countr_zero(bits);
            found.atSlot(first + kSlotInCell[static_cast<std::size_t>(bit)]) =
                static_cast<std::uint8_t>(ranks[static_cast<std::size_t>(bit)]);
        }
        return;
    }
    // A whole cell: the four reds of each green and blue lie side by side in the table.
    std::array<std::uint8_t, kCellsPerBlock> indices;
    for (std::size_t bit = 0; bit < indices.size(); ++bit)
        indices[bit] = static_cast<std::uint8_t>(ranks[bit]);
    for (std::size_t row = 0; row < indices.size(); row += kCellSide)
        std::memcpy(&found.atSlot(first + kSlotInCell[row]), &indices[row], kCellSide);
}

// Searches the blocks the workers take one after another from `nextBlock`, each worker with
// lists of its own, in each cell that `cellsHeld` (a word a block, a bit a cell) marks: the
// colours of `colorBits` (ColorsByCell::words), or without it all 64. The whole lattice of a
// cell costs as little as a few of its colours.
GORVIK_LANES_INLINE void searchBlocksIn(const EntryList& entries, const std::uint64_t* cellsHeld,
                                        const std::uint64_t* colorBits,
                                        ColorTable<std::uint8_t>& found,
                                        std::atomic<int>& nextBlock) {
    EntryList inBlock;
    // The list of the cell searched before, a few cells away at most, bounds the next cell's
    // reach nearly as tightly as the block's whole list does, in a fraction of the time.
    std::array<EntryList, 2> inCells;
    std::array<std::int32_t, kCellsPerBlock> ranks;
    for (int block; (block = nextBlock.fetch_add(1, std::memory_order_relaxed)) < kBlocks;) {
        std::uint64_t cells = cellsHeld[block];
        if (cells == 0) continue;
        pick(entries, cornerOf(block * kCellsPerBlock), kBlockSide, inBlock, entries);
        for (std::size_t searched = 0; cells != 0; cells &= cells - 1, ++searched) {
            const int cell = block * kCellsPerBlock + std::countr_zero(cells);
            const Corner corner = cornerOf(cell);
            EntryList& inCell = inCells[searched % 2];
            pick(inBlock, corner, kCellSide, inCell,
                 searched > 0 ? inCells[(searched - 1) % 2] : inBlock);
            nearestRanksOfCell(inCell, corner, ranks);
            writeIndices(ranks,
                         colorBits ? colorBits[static_cast<std::size_t>(cell)] : ~std::uint64_t{0},
                         slotOfCorner(corner), found);
        }
    }
}

using BlockSearch = void (*)(const EntryList&, const std::uint64_t*, const std::uint64_t*,
                             ColorTable<std::uint8_t>&, std::atomic<int>&);

void searchBlocksBaseline(const EntryList& entries, const std::uint64_t* cellsHeld,
                          const std::uint64_t* colorBits, ColorTable<std::uint8_t>& found,
                          std::atomic<int>& nextBlock) {
    searchBlocksIn(entries, cellsHeld, colorBits, found, nextBlock);
}

// The same compiled for AVX2, picked at run time where the processor has it.
#ifdef GORVIK_AVX2_CODE
__attribute__((target("avx2"))) void searchBlocksAvx2(const EntryList& entries,
                                                      const std::uint64_t* cellsHeld,
                                                      const std::uint64_t* colorBits,
                                                      ColorTable<std::uint8_t>& found,
                                                      std::atomic<int>& nextBlock) {
    searchBlocksIn(entries, cellsHeld, colorBits, found, nextBlock);
}
#endif

BlockSearch blockSearch() {
    return pickedKernel<BlockSearch>(searchBlocksBaseline, GORVIK_AVX2_KERNEL(searchBlocksAvx2));
}

} // namespace

// The workers take blocks of cells one after another, as they finish: the blocks' costs differ
// by far more than their colours.
void NearestPalette::findInRgb(const std::uint64_t* cellsHeld, const std::uint64_t* colorBits,
                               ColorTable<std::uint8_t>& found, Workers workers) const {
    if (x_.empty()) return; // every colour keeps index 0
    EntryList entries;
    for (std::size_t e = 0; e < x_.size(); ++e) {
        entries.red[e] = x_[e];
        entries.green[e] = y_[e];
        entries.blue[e] = z_[e];
        entries.index[e] = index_[e];
    }
    entries.size = static_cast<int>(x_.size());
    entries.fillLanes();
    const BlockSearch search = blockSearch();
    std::atomic<int> nextBlock = 0;
    runWorkers(workers.withCount(std::max(workers.count, 1)),
               [&](int) { search(entries, cellsHeld, colorBits, found, nextBlock); });
}
