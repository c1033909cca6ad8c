// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/nearest/NearestPalette.h"

#include "imaging/Workers.h"
#include "imaging/census/ColorRows.h"
#include "imaging/census/ColorScratch.h"
#include "imaging/palette/PerceptualColor.h"
#include "platform/image/PixelWord.h"
#include "platform/system/CpuDispatch.h"

#include <QtGlobal>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>

using namespace colorcells;

namespace {

// A squared distance in the perceptual space and a palette index in one number, ordered by
// distance, then by index.
using Rank = std::uint64_t;
using Distance = std::int64_t;

constexpr Rank rankOf(Distance distance, int index) {
    return static_cast<Rank>(distance) << 8 | static_cast<Rank>(index);
}

// A box of the space: the least and the greatest of each coordinate.
struct Box {
    std::array<std::int32_t, 3> low, high;
};

constexpr Box kNoBox{
    {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
     std::numeric_limits<std::int32_t>::max()},
    {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(),
     std::numeric_limits<std::int32_t>::min()}};

void widen(Box& box, const std::array<std::int32_t, 3>& point) {
    for (int axis = 0; axis < 3; ++axis) {
        box.low[axis] = std::min(box.low[axis], point[axis]);
        box.high[axis] = std::max(box.high[axis], point[axis]);
    }
}

TColor colorOf(TColor color) {
    return color;
}
TColor colorOf(const TColorCount& entry) {
    return entry.color;
}

} // namespace

// The search in the perceptual space: the entries as the searches of one cell need them, those
// that can be nearest to some colour of the cell, by their distance from the box round the
// places of its colours, nearest first. They are picked from those that can be nearest to some
// colour of the cell's block, picked once for all the block's cells: an entry nearest to a
// colour is within the least distance in which one entry reaches the whole block's box, as it is
// for the cell's, so no entry that can win is left out. The places of the block's colours are
// worked out once, on entering the block.
class NearestPalette::CellSearch {
public:
    CellSearch(const NearestPalette& palette, const ColorsByCell& byCell, const Places* known)
        : byCell_(byCell), known_(known) {
        for (std::size_t e = 0; e < palette.x_.size(); ++e)
            entries_.push_back(
                {0, {palette.x_[e], palette.y_[e], palette.z_[e]}, palette.index_[e]});
    }

    void enter(int cell) {
        const int block = cell / kCellsPerBlock;
        if (block != block_) {
            block_ = block;
            pick(entries_, boxOfBlock(block), inBlock_);
        }
        pick(inBlock_, boxOfCell(cell), inCell_);
        std::sort(inCell_.begin(), inCell_.end(),
                  [](const Entry& a, const Entry& b) { return a.reach < b.reach; });
        cell_ = cell;
    }

    // Runs found(color, index) for each colour of the cell entered, with its nearest entry.
    template <class Found> void searchCell(Found&& found) const {
        std::size_t k = placesBefore_[static_cast<std::size_t>(cell_ % kCellsPerBlock)];
        byCell_.forEachColorOf(cell_, [&](TColor color) { found(color, nearestTo(places_[k++])); });
    }

private:
    struct Entry {
        Rank reach; // rankOf(least squared distance from the box, index)
        std::array<std::int32_t, 3> point;
        std::int32_t index;
    };

    int nearestTo(const std::array<std::int32_t, 3>& p) const {
        Rank best = std::numeric_limits<Rank>::max();
        for (const Entry& c : inCell_) {
            if (c.reach > best) break; // neither this entry nor any after it can win
            const Distance d0 = c.point[0] - p[0], d1 = c.point[1] - p[1], d2 = c.point[2] - p[2];
            best = std::min(best, rankOf(d0 * d0 + d1 * d1 + d2 * d2, c.index));
        }
        return static_cast<int>(best & 0xFFu);
    }

    Box boxOfBlock(int block) {
        const int first = block * kCellsPerBlock;
        places_.clear();
        Box box = kNoBox;
        for (int inBlock = 0; inBlock < kCellsPerBlock; ++inBlock) {
            placesBefore_[static_cast<std::size_t>(inBlock)] = places_.size();
            Box& cellBox = cellBoxes_[static_cast<std::size_t>(inBlock)];
            cellBox = kNoBox;
            std::size_t at = byCell_.colorsBefore[static_cast<std::size_t>(first) +
                                                  static_cast<std::size_t>(inBlock)];
            byCell_.forEachColorOf(first + inBlock, [&](TColor color) {
                if (known_) {
                    places_.push_back((*known_)[at++]);
                } else {
                    const PerceptualColor p = perceptualOf(color);
                    places_.push_back({p.l, p.a, p.b});
                }
                widen(cellBox, places_.back());
                widen(box, places_.back());
            });
        }
        return box;
    }

    Box boxOfCell(int cell) const {
        return cellBoxes_[static_cast<std::size_t>(cell % kCellsPerBlock)];
    }

    // The entries of `from` that can be nearest to some point of `box`: those no farther from
    // it than the least distance within which one of them reaches the whole box.
    static void pick(const std::vector<Entry>& from, const Box& box, std::vector<Entry>& picked) {
        Distance within = std::numeric_limits<Distance>::max();
        for (const Entry& e : from) {
            Distance farthest = 0;
            for (int axis = 0; axis < 3; ++axis) {
                const Distance f =
                    std::max(e.point[axis] - box.low[axis], box.high[axis] - e.point[axis]);
                farthest += f * f;
            }
            within = std::min(within, farthest);
        }
        picked.clear();
        for (const Entry& e : from) {
            Distance nearest = 0;
            for (int axis = 0; axis < 3; ++axis) {
                const Distance n =
                    std::max({box.low[axis] - e.point[axis], e.point[axis] - box.high[axis], 0});
                nearest += n * n;
            }
            if (nearest <= within) picked.push_back({rankOf(nearest, e.index), e.point, e.index});
        }
    }

    const ColorsByCell& byCell_;
    const Places* known_;
    std::vector<Entry> entries_, inBlock_, inCell_;
    int block_ = -1, cell_ = -1;
    // The places of the entered block's colours, cell by cell in the order of their bits, and the
    // box of each cell.
    std::vector<std::array<std::int32_t, 3>> places_;
    std::array<std::size_t, kCellsPerBlock> placesBefore_{};
    std::array<Box, kCellsPerBlock> cellBoxes_{};
};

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

constexpr int kBlocks = kCells / kCellsPerBlock;

std::uint32_t slotOfCorner(Corner corner) {
    return ColorTable<std::uint8_t>::slotOf(
        static_cast<std::uint32_t>(TColor::fromRgb(corner.red, corner.green, corner.blue).value()));
}

// The copies fetch table entries ahead for more colours than this.
constexpr std::size_t kFetchAheadFrom = std::size_t(1) << 16;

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
#ifdef GORVIK_AVX2_CODE
    if (avx2Wanted()) {
        notePicked(CpuCode::Avx2);
        return searchBlocksAvx2;
    }
#endif
    notePicked(CpuCode::Baseline);
    return searchBlocksBaseline;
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

void NearestPalette::findPerceptual(const ColorsByCell& byCell, ColorTable<std::uint8_t>& found,
                                    Workers workers, const Places* places) const {
    std::atomic<int> nextBlock = 0;
    runWorkers(workers.withCount(std::max(workers.count, 1)), [&](int) {
        CellSearch search(*this, byCell, places);
        for (int block; (block = nextBlock.fetch_add(1)) < kCells / kCellsPerBlock;) {
            for (int cell = block * kCellsPerBlock; cell < (block + 1) * kCellsPerBlock; ++cell) {
                if (byCell.words[static_cast<std::size_t>(cell)] == 0) continue;
                search.enter(cell);
                search.searchCell([&](TColor color, int index) {
                    found[static_cast<std::uint32_t>(color.value())] =
                        static_cast<std::uint8_t>(index);
                });
            }
        }
    });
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

namespace {

// Gives each pixel of `indexed` the index `found` holds for the colour of the same pixel of
// `source`; a colour that reads 0 there while known(colour) says the table lacks it is searched.
// `fetchAhead`: the table is used by so many colours that its entries are fetched ahead. The
// workers copy bands of rows and leave out the colours the table lacks; those are searched
// afterwards, on this thread alone, each colour once.
template <class Known>
// Above the complexity bound: the copy and the search after it share state.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void copyIndices(const TBitmap& source, const NearestPalette& nearest, const Known& known,
                 bool fetchAhead, ColorTable<std::uint8_t>& found, TBitmap& indexed,
                 Workers workers) {
    // The rows are written through one pointer taken here: the workers must not each ask the
    // image for its rows, which would copy a shared image once per worker.
    QImage& out = indexed.ownPixels();
    uchar* const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    std::optional<ColorTable<std::uint16_t>> lackingFound; // 1 + the index, 0 until searched
    // Read through a pointer of its own, which the stores of the indices cannot change.
    const std::uint8_t* const table = &found.atSlot(0);
    constexpr auto slotOf = ColorTable<std::uint8_t>::slotOf;
    auto copyBand = [&](int firstRow, int endRow, bool search) {
        bool lacking = false;
        forEachColorRow(
            source, firstRow, endRow, [&](int y, const std::uint32_t* words, int width) {
                uchar* line = bits + stride * y;
                // A table of many colours is reached at random places, past the caches: each
                // pixel fetches ahead the entry of the pixel this many on, so the fetches
                // overlap. The part of the table few colours use stays in the caches.
                constexpr int kAhead = 64;
                const int fetchEnd = fetchAhead ? width - kAhead : 0;
                for (int x = 0; x < width; ++x) {
                    // A slot ignores the high byte of the word.
                    if (x < fetchEnd) __builtin_prefetch(table + slotOf(words[x + kAhead]));
                    const std::uint32_t color = colorBits(words[x]);
                    // A colour the table lacks reads 0: only then is `known` asked.
                    if (const std::uint8_t index = table[slotOf(words[x])];
                        index != 0 || known(color)) {
                        line[x] = index;
                        continue;
                    }
                    lacking = true;
                    if (!search) continue;
                    std::uint16_t& index = (*lackingFound)[color];
                    if (index == 0)
                        index = static_cast<std::uint16_t>(
                            1 + nearest.indexOf(TColor(static_cast<std::int32_t>(color))));
                    line[x] = static_cast<uchar>(index - 1);
                }
            });
        return lacking;
    };
    std::atomic<bool> lacking = false;
    runWorkers(workers, [&](int worker) {
        if (copyBand(bandStart(source, worker, workers.count),
                     bandStart(source, worker + 1, workers.count), false))
            lacking = true;
    });
    if (lacking) {
        lackingFound.emplace();
        copyBand(0, source.height(), true);
    }
}

// The cells of the census's colours, by `workers` threads, each marking those of its part of
// the list in cells of its own. A census of a quarter of all colours or more is taken to hold
// every cell, which it nearly does.
CellsHeld cellsHeldBy(const std::vector<TColorCount>& colors, Workers workers) {
    CellsHeld held;
    if (colors.size() >= (std::size_t(1) << 22)) {
        std::fill(held.words.begin(), held.words.end(), ~std::uint64_t{0});
        return held;
    }
    std::vector<CellsHeld> parts(static_cast<std::size_t>(workers.count));
    runWorkers(workers, [&](int w) {
        CellsHeld& part = parts[static_cast<std::size_t>(w)];
        const std::size_t end = colors.size() * static_cast<std::size_t>(w + 1) / workers.count;
        for (std::size_t i = colors.size() * static_cast<std::size_t>(w) / workers.count; i < end;
             ++i)
            part.add(colors[i].color);
    });
    for (const CellsHeld& part : parts)
        for (std::size_t block = 0; block < held.words.size(); ++block)
            held.words[block] |= part.words[block];
    return held;
}

// Puts back to zero the entries a copy set, those of the cells `held` marks: the table's page of
// each block that has one of them. The colours of a block fill the slots of one page
// (ColorTable::slotOf), which a sweep zeroes faster than its colours one by one at random places.
void clearFound(const CellsHeld& held, ColorTable<std::uint8_t>& found, Workers workers) {
    constexpr std::uint32_t kColorsPerBlock = kBlockSide * kBlockSide * kBlockSide;
    static_assert(ColorTable<std::uint8_t>::slotOf(0x0F0F0F) == kColorsPerBlock - 1);
    runWorkers(workers, [&](int w) {
        for (int block = kBlocks * w / workers.count; block < kBlocks * (w + 1) / workers.count;
             ++block) {
            if (held.words[static_cast<std::size_t>(block)] == 0) continue;
            const std::uint32_t first = slotOfCorner(cornerOf(block * kCellsPerBlock));
            found.zeroSlots(first, first + kColorsPerBlock);
        }
    });
}

} // namespace

void copyThrough(const TBitmap& source, const NearestPalette& nearest, NearestTable& table,
                 TBitmap& indexed, Workers workers) {
    assert(isPaletteFormat(indexed.pixelFormat()));
    assert(indexed.width() == source.width() && indexed.height() == source.height());
    workers.count = std::clamp(workers.count, 1, std::max(source.height(), 1));
    const ColorsByCell& byCell = table.byCell_;
    copyIndices(
        source, nearest, [&](std::uint32_t color) { return byCell.has(color); },
        byCell.count() > kFetchAheadFrom, table.found_, indexed, workers);
}

void copyNearest(const TBitmap& source, const Tmakepalette& census, TBitmap& indexed,
                 Workers workers, ColorScratch* kept) {
    assert(isPaletteFormat(indexed.pixelFormat()));
    assert(indexed.width() == source.width() && indexed.height() == source.height());
    workers.count = std::clamp(workers.count, 1, std::max(source.height(), 1));
    const NearestPalette nearest(indexed.palette());
    // Every colour of each cell that holds a colour of the census has its entry found: a whole
    // cell costs the search no more than a few of its colours, and the copy then asks of a
    // colour missing from the table only whether its cell is one of them.
    const CellsHeld held = cellsHeldBy(census.colors, workers);
    std::optional<ColorTable<std::uint8_t>> own; // for this copy alone, not worth clearing
    ColorTable<std::uint8_t>& found = kept ? kept->nearest() : own.emplace();
    try {
        nearest.findInRgb(held.words.data(), nullptr, found, workers);
        copyIndices(
            source, nearest, [&](std::uint32_t color) { return held.holds(color); },
            census.colors.size() > kFetchAheadFrom, found, indexed, workers);
    } catch (...) {
        if (kept) kept->discard(); // a copy cut short may leave entries behind
        throw;
    }
    if (kept) clearFound(held, found, workers);
}
