// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/Workers.h"
#include "imaging/nearest/NearestPalette.h"
#include "imaging/palette/PerceptualColor.h"

#include <algorithm>
#include <atomic>
#include <limits>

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
    CellSearch(const NearestPalette& palette, const ColorsByCell& byCell, const Place* known)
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
                    places_.push_back(known_[at++]);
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
    const Place* known_;
    std::vector<Entry> entries_, inBlock_, inCell_;
    int block_ = -1, cell_ = -1;
    // The places of the entered block's colours, cell by cell in the order of their bits, and the
    // box of each cell.
    std::vector<std::array<std::int32_t, 3>> places_;
    std::array<std::size_t, kCellsPerBlock> placesBefore_{};
    std::array<Box, kCellsPerBlock> cellBoxes_{};
};

void NearestPalette::findPerceptual(const ColorsByCell& byCell, ColorTable<std::uint8_t>& found,
                                    Workers workers, const Place* places) const {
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
