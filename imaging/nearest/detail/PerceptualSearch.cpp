// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/Workers.h"
#include "imaging/nearest/EntriesNearBox.h"
#include "imaging/nearest/NearestPalette.h"
#include "imaging/palette/PerceptualColor.h"

#include <algorithm>
#include <atomic>
#include <limits>

using namespace colorcells;
using namespace nearestbox;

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
        pickSorted(inBlock_, boxOfCell(cell), inCell_);
        cell_ = cell;
    }

    // Runs found(color, index) for each colour of the cell entered, with its nearest entry.
    template <class Found> void searchCell(Found&& found) const {
        std::size_t k = placesBefore_[static_cast<std::size_t>(cell_ % kCellsPerBlock)];
        byCell_.forEachColorOf(cell_, [&](TColor color) {
            found(color, nearestbox::indexOf(nearestAmong(inCell_, places_[k++])));
        });
    }

private:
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

    const ColorsByCell& byCell_;
    const Place* known_;
    std::vector<Candidate> entries_, inBlock_, inCell_;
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
