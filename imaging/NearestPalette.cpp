// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/NearestPalette.h"

#include "imaging/ColorRows.h"
#include "imaging/ColorScratch.h"
#include "imaging/ColorTable.h"
#include "imaging/Workers.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <limits>
#include <optional>
#include <unordered_set>

namespace {

// The colour cube in cells of 4 x 4 x 4 colours, the cells grouped in blocks of 4 x 4 x 4
// cells: a cell's number is its block's number (by blue, green, red) times 64 plus its place
// in the block, so the cells of a block follow one another.
constexpr int kCellBits = 2;
constexpr int kCellSide = 1 << kCellBits;
constexpr int kBlockSide = 4 * kCellSide;
constexpr int kBlocksPerSide = 256 / kBlockSide;
constexpr int kCellsPerBlock = 64;
constexpr int kCells = kBlocksPerSide * kBlocksPerSide * kBlocksPerSide * kCellsPerBlock;

constexpr int cellOf(int red, int green, int blue) {
    const int block = ((blue >> 4) * kBlocksPerSide + (green >> 4)) * kBlocksPerSide + (red >> 4);
    return block * kCellsPerBlock + ((blue >> 2 & 3) << 4 | (green >> 2 & 3) << 2 | (red >> 2 & 3));
}
int cellOf(TColor color) {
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

// A squared distance and a palette index in one number, ordered by distance, then by index.
constexpr std::uint32_t rankOf(int distance, int index) {
    return static_cast<std::uint32_t>(distance) << 8 | static_cast<std::uint32_t>(index);
}

struct Candidate {
    std::uint32_t reach; // rankOf(least squared distance from the cell, index)
    std::int32_t red, green, blue;
};

TColor colorOf(TColor color) {
    return color;
}
TColor colorOf(const TColorCount& entry) {
    return entry.color;
}

} // namespace

// The colours to search, one bit each, laid out by cell: the 64 colours of a cell are the 64
// bits of one word. 2 MiB whatever the number of colours, so a skin of millions of colours
// costs no list of them.
struct NearestPalette::QueriesByCell {
    template <class Colors> explicit QueriesByCell(const Colors& colors) : words(kCells) {
        for (const auto& entry : colors) {
            const TColor color = colorOf(entry);
            words[static_cast<std::size_t>(cellOf(color))] |=
                std::uint64_t{1} << bitOf(color.red(), color.green(), color.blue());
        }
        colorsBefore.resize(kCells + 1);
        for (int cell = 0; cell < kCells; ++cell)
            colorsBefore[cell + 1] = colorsBefore[cell] + std::popcount(words[cell]);
    }

    static TColor colorAt(int cell, int bit) {
        const Corner corner = cornerOf(cell);
        return TColor::fromRgb(corner.red + (bit & 3), corner.green + (bit >> 2 & 3),
                               corner.blue + (bit >> 4));
    }

    bool has(std::uint32_t color) const {
        const int red = static_cast<int>(color & 0xFF), green = static_cast<int>(color >> 8 & 0xFF),
                  blue = static_cast<int>(color >> 16 & 0xFF);
        return (words[static_cast<std::size_t>(cellOf(red, green, blue))] >>
                    bitOf(red, green, blue) &
                1) != 0;
    }

    // The first cell of `part` of `parts` runs of cells with about equally many colours.
    int firstCellOf(int part, int parts) const {
        const std::uint64_t wanted = colorsBefore.back() * std::uint64_t(part) / parts;
        return static_cast<int>(
            std::lower_bound(colorsBefore.begin(), colorsBefore.end() - 1, wanted) -
            colorsBefore.begin());
    }

    // Runs visit(color) for every colour of the cell.
    template <class Visit> void forEachColorOf(int cell, Visit&& visit) const {
        for (std::uint64_t bits = words[static_cast<std::size_t>(cell)]; bits != 0;
             bits &= bits - 1)
            visit(colorAt(cell, std::countr_zero(bits)));
    }

    std::vector<std::uint64_t> words;
    std::vector<std::uint32_t> colorsBefore; // colours in the cells before each cell
};

// The entries as the searches of one cell need them: those that can be nearest to some colour
// of the cell, by their distance from it. They are picked from those that can be nearest to
// some colour of the cell's block, picked once for all the block's cells: an entry nearest to
// a colour is within the least distance in which one entry reaches the whole block, as it is
// for the cell, so no entry that can win is left out.
class NearestPalette::CellSearch {
public:
    explicit CellSearch(const NearestPalette& palette) {
        for (std::size_t e = 0; e < palette.red_.size(); ++e)
            entries_.push_back(
                {0, palette.red_[e], palette.green_[e], palette.blue_[e], palette.index_[e]});
    }

    void enter(int cell) {
        const int block = cell / kCellsPerBlock;
        if (block != block_) {
            block_ = block;
            pick(entries_, cornerOf(block * kCellsPerBlock), kBlockSide, inBlock_);
        }
        pick(inBlock_, cornerOf(cell), kCellSide, inCell_);
        std::sort(inCell_.begin(), inCell_.end(),
                  [](const Entry& a, const Entry& b) { return a.reach < b.reach; });
    }

    int indexOf(TColor color) const {
        const int red = color.red(), green = color.green(), blue = color.blue();
        std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
        for (const Entry& c : inCell_) {
            if (c.reach > best) break; // neither this entry nor any after it can win
            const int dr = c.red - red, dg = c.green - green, db = c.blue - blue;
            best = std::min(best, rankOf(dr * dr + dg * dg + db * db, c.index));
        }
        return static_cast<int>(best & 0xFFu);
    }

private:
    struct Entry {
        std::uint32_t reach; // rankOf(least squared distance from the cell, index)
        std::int32_t red, green, blue, index;
    };

    // The entries of `from` that can be nearest to some colour of the cube of `side` colours
    // from `low`: those no farther from it than the least distance within which one of them
    // reaches the whole cube.
    static void pick(const std::vector<Entry>& from, Corner low, int side,
                     std::vector<Entry>& picked) {
        const int highR = low.red + side - 1, highG = low.green + side - 1,
                  highB = low.blue + side - 1;
        int within = std::numeric_limits<int>::max();
        for (const Entry& e : from) {
            const int fr = std::max(e.red - low.red, highR - e.red);
            const int fg = std::max(e.green - low.green, highG - e.green);
            const int fb = std::max(e.blue - low.blue, highB - e.blue);
            within = std::min(within, fr * fr + fg * fg + fb * fb);
        }
        picked.clear();
        for (const Entry& e : from) {
            const int nr = std::max({low.red - e.red, e.red - highR, 0});
            const int ng = std::max({low.green - e.green, e.green - highG, 0});
            const int nb = std::max({low.blue - e.blue, e.blue - highB, 0});
            const int nearest = nr * nr + ng * ng + nb * nb;
            if (nearest <= within)
                picked.push_back({rankOf(nearest, e.index), e.red, e.green, e.blue, e.index});
        }
    }

    std::vector<Entry> entries_, inBlock_, inCell_;
    int block_ = -1;
};

NearestPalette::NearestPalette(const std::vector<TColor>& palette) {
    assert(palette.size() <= 256);
    // A later entry of a colour already seen never wins: it is exactly as near as the first.
    std::unordered_set<std::int32_t> seen;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const TColor color = palette[i];
        if (!seen.insert(color.value() & 0x00FFFFFF).second) continue;
        red_.push_back(color.red());
        green_.push_back(color.green());
        blue_.push_back(color.blue());
        index_.push_back(static_cast<std::int32_t>(i));
    }
}

int NearestPalette::indexOf(TColor color) const {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < red_.size(); ++i) {
        const int dr = red_[i] - color.red(), dg = green_[i] - color.green(),
                  db = blue_[i] - color.blue();
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) { // strictly less: the entries are in index order
            bestDistance = distance;
            best = index_[i];
        }
    }
    return best;
}

// `workers` threads share the cells, each writing the colours of its own cells only. A palette
// without entries gives every colour index 0.
void NearestPalette::findAll(const QueriesByCell& byCell, ColorTable<std::uint8_t>& found,
                             int workers) const {
    if (red_.empty()) {
        for (int cell = 0; cell < kCells; ++cell)
            byCell.forEachColorOf(
                cell, [&](TColor color) { found[static_cast<std::uint32_t>(color.value())] = 0; });
        return;
    }
    workers = std::max(workers, 1);
    runWorkers(workers, [&](int worker) {
        CellSearch search(*this);
        const int endCell = byCell.firstCellOf(worker + 1, workers);
        for (int cell = byCell.firstCellOf(worker, workers); cell < endCell; ++cell) {
            if (byCell.words[static_cast<std::size_t>(cell)] == 0) continue;
            search.enter(cell);
            byCell.forEachColorOf(cell, [&](TColor color) {
                found[static_cast<std::uint32_t>(color.value())] =
                    static_cast<std::uint8_t>(search.indexOf(color));
            });
        }
    });
}

std::vector<std::uint8_t> NearestPalette::indicesOf(const std::vector<TColor>& colors,
                                                    int workers) const {
    std::vector<std::uint8_t> result(colors.size());
    if (red_.empty()) return result;
    ColorTable<std::uint8_t> found;
    findAll(QueriesByCell(colors), found, workers);
    for (std::size_t i = 0; i < colors.size(); ++i)
        result[i] = found[static_cast<std::uint32_t>(colors[i].value())];
    return result;
}

namespace {

// Puts back to zero the entries of the census's colours, the only ones a copy sets.
void clearFound(const Tmakepalette& census, ColorTable<std::uint8_t>& found, int workers) {
    const std::size_t colors = census.colors.size();
    runWorkers(workers, [&](int w) {
        const std::size_t end = colors * static_cast<std::size_t>(w + 1) / workers;
        for (std::size_t i = colors * static_cast<std::size_t>(w) / workers; i < end; ++i)
            found[static_cast<std::uint32_t>(census.colors[i].color.value())] = 0;
    });
}

} // namespace

void copyNearest(const TBitmap& source, const Tmakepalette& census, TBitmap& indexed, int workers,
                 ColorScratch* kept) {
    assert(isPaletteFormat(indexed.pixelFormat()));
    assert(indexed.width() == source.width() && indexed.height() == source.height());
    workers = std::clamp(workers, 1, std::max(source.height(), 1));
    const NearestPalette nearest(indexed.palette());
    // The index found for each colour of the census; whether a colour is one of them, the bits
    // of the queries tell.
    const NearestPalette::QueriesByCell byCell(census.colors);
    std::optional<ColorTable<std::uint8_t>> own; // for this copy alone, not worth clearing
    ColorTable<std::uint8_t>& found = kept ? kept->nearest() : own.emplace();
    try {
        nearest.findAll(byCell, found, workers);
        nearest.copyIndices(source, byCell, found, indexed, workers);
    } catch (...) {
        if (kept) kept->discard(); // a copy cut short may leave entries behind
        throw;
    }
    if (kept) clearFound(census, found, workers);
}

// The workers copy bands of rows and leave out the colours the census lacks; those are
// searched afterwards, on this thread alone, each colour once.
void NearestPalette::copyIndices(const TBitmap& source, const QueriesByCell& byCell,
                                 ColorTable<std::uint8_t>& found, TBitmap& indexed,
                                 int workers) const {
    // The rows are written through one pointer taken here: the workers must not each ask the
    // image for its rows, which would copy a shared image once per worker.
    QImage& out = indexed.ownPixels();
    uchar* const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    std::optional<ColorTable<std::uint16_t>> lackingFound; // 1 + the index, 0 until searched
    auto copyBand = [&](int firstRow, int endRow, bool search) {
        bool lacking = false;
        forEachColorRow(
            source, firstRow, endRow, [&](int y, const std::uint32_t* words, int width) {
                uchar* line = bits + stride * y;
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t color = words[x] & 0x00FFFFFFu;
                    // A colour the census lacks reads 0 from the table: only then is the
                    // census asked.
                    if (const std::uint8_t index = found[color]; index != 0 || byCell.has(color)) {
                        line[x] = index;
                        continue;
                    }
                    lacking = true;
                    if (!search) continue;
                    std::uint16_t& index = (*lackingFound)[color];
                    if (index == 0)
                        index = static_cast<std::uint16_t>(
                            1 + indexOf(TColor(static_cast<std::int32_t>(color))));
                    line[x] = static_cast<uchar>(index - 1);
                }
            });
        return lacking;
    };
    std::atomic<bool> lacking = false;
    runWorkers(workers, [&](int worker) {
        if (copyBand(bandStart(source, worker, workers), bandStart(source, worker + 1, workers),
                     false))
            lacking = true;
    });
    if (lacking) {
        lackingFound.emplace();
        copyBand(0, source.height(), true);
    }
}
