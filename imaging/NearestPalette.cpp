// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/NearestPalette.h"

#include "imaging/ColorRows.h"
#include "imaging/ColorTable.h"
#include "imaging/Workers.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <limits>
#include <unordered_set>

namespace {

constexpr int kCellBits = 2;
constexpr int kCellSide = 1 << kCellBits;
constexpr int kCellsPerSide = 256 / kCellSide;
constexpr int kCells = kCellsPerSide * kCellsPerSide * kCellsPerSide;

int cellOf(TColor color) {
    return ((color.blue() >> kCellBits) * kCellsPerSide + (color.green() >> kCellBits)) *
               kCellsPerSide +
           (color.red() >> kCellBits);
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
// bits of one word (bit (blue % 4) * 16 + (green % 4) * 4 + red % 4 of the cell's word). 2 MiB
// whatever the number of colours, so a skin of millions of colours costs no list of them.
struct NearestPalette::QueriesByCell {
    template <class Colors> explicit QueriesByCell(const Colors& colors) : words(kCells) {
        for (const auto& entry : colors) {
            const TColor color = colorOf(entry);
            const int bit =
                ((color.blue() & 3) << 4) | ((color.green() & 3) << 2) | (color.red() & 3);
            words[static_cast<std::size_t>(cellOf(color))] |= std::uint64_t{1} << bit;
        }
        colorsBefore.resize(kCells + 1);
        for (int cell = 0; cell < kCells; ++cell)
            colorsBefore[cell + 1] = colorsBefore[cell] + std::popcount(words[cell]);
    }

    static TColor colorAt(int cell, int bit) {
        const int red = cell % kCellsPerSide * kCellSide + (bit & 3);
        const int green = cell / kCellsPerSide % kCellsPerSide * kCellSide + (bit >> 2 & 3);
        const int blue = cell / (kCellsPerSide * kCellsPerSide) * kCellSide + (bit >> 4);
        return TColor::fromRgb(red, green, blue);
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
// of the cell, by their distance from it.
class NearestPalette::CellSearch {
public:
    explicit CellSearch(const NearestPalette& palette)
        : palette_(palette), nearest_(palette.red_.size()), farthest_(palette.red_.size()) {}

    void enter(int cell) {
        const int lowR = cell % kCellsPerSide * kCellSide;
        const int lowG = cell / kCellsPerSide % kCellsPerSide * kCellSide;
        const int lowB = cell / (kCellsPerSide * kCellsPerSide) * kCellSide;
        const int highR = lowR + kCellSide - 1, highG = lowG + kCellSide - 1,
                  highB = lowB + kCellSide - 1;
        const auto& red = palette_.red_;
        const auto& green = palette_.green_;
        const auto& blue = palette_.blue_;
        // Squared distances of every entry from the cell's nearest and farthest colour.
        for (std::size_t e = 0; e < red.size(); ++e) {
            const int nr = std::max({lowR - red[e], red[e] - highR, 0});
            const int ng = std::max({lowG - green[e], green[e] - highG, 0});
            const int nb = std::max({lowB - blue[e], blue[e] - highB, 0});
            nearest_[e] = nr * nr + ng * ng + nb * nb;
            const int fr = std::max(red[e] - lowR, highR - red[e]);
            const int fg = std::max(green[e] - lowG, highG - green[e]);
            const int fb = std::max(blue[e] - lowB, highB - blue[e]);
            farthest_[e] = fr * fr + fg * fg + fb * fb;
        }
        const int within = *std::min_element(farthest_.begin(), farthest_.end());
        candidates_.clear();
        for (std::size_t e = 0; e < red.size(); ++e)
            if (nearest_[e] <= within)
                candidates_.push_back(
                    {rankOf(nearest_[e], palette_.index_[e]), red[e], green[e], blue[e]});
        std::sort(candidates_.begin(), candidates_.end(),
                  [](const Candidate& a, const Candidate& b) { return a.reach < b.reach; });
    }

    int indexOf(TColor color) const {
        const int red = color.red(), green = color.green(), blue = color.blue();
        std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
        for (const Candidate& c : candidates_) {
            if (c.reach > best) break; // neither this entry nor any after it can win
            const int dr = c.red - red, dg = c.green - green, db = c.blue - blue;
            best = std::min(best, rankOf(dr * dr + dg * dg + db * db, 0) | (c.reach & 0xFFu));
        }
        return static_cast<int>(best & 0xFFu);
    }

private:
    const NearestPalette& palette_;
    std::vector<std::int32_t> nearest_, farthest_;
    std::vector<Candidate> candidates_;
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
void NearestPalette::findAll(const QueriesByCell& byCell, ColorTable<std::uint16_t>& found,
                             int workers) const {
    auto setFound = [&](TColor color, int index) {
        found[static_cast<std::uint32_t>(color.value())] = static_cast<std::uint16_t>(1 + index);
    };
    if (red_.empty()) {
        for (int cell = 0; cell < kCells; ++cell)
            byCell.forEachColorOf(cell, [&](TColor color) { setFound(color, 0); });
        return;
    }
    workers = std::max(workers, 1);
    runWorkers(workers, [&](int worker) {
        CellSearch search(*this);
        const int endCell = byCell.firstCellOf(worker + 1, workers);
        for (int cell = byCell.firstCellOf(worker, workers); cell < endCell; ++cell) {
            if (byCell.words[static_cast<std::size_t>(cell)] == 0) continue;
            search.enter(cell);
            byCell.forEachColorOf(cell,
                                  [&](TColor color) { setFound(color, search.indexOf(color)); });
        }
    });
}

std::vector<std::uint8_t> NearestPalette::indicesOf(const std::vector<TColor>& colors,
                                                    int workers) const {
    std::vector<std::uint8_t> result(colors.size());
    if (red_.empty()) return result;
    ColorTable<std::uint16_t> found;
    findAll(QueriesByCell(colors), found, workers);
    for (std::size_t i = 0; i < colors.size(); ++i)
        result[i] =
            static_cast<std::uint8_t>(found[static_cast<std::uint32_t>(colors[i].value())] - 1);
    return result;
}

void copyNearest(const TBitmap& source, const Tmakepalette& census, TBitmap& indexed, int workers) {
    assert(isPaletteFormat(indexed.pixelFormat()));
    assert(indexed.width() == source.width() && indexed.height() == source.height());
    workers = std::clamp(workers, 1, std::max(source.height(), 1));
    const NearestPalette nearest(indexed.palette());
    ColorTable<std::uint16_t> found; // 1 + the index found for a colour, 0 while not searched
    if (!census.colors.empty())
        nearest.findAll(NearestPalette::QueriesByCell(census.colors), found, workers);

    // The workers copy bands of rows and leave out the colours the census lacks; those are
    // searched afterwards, on this thread alone.
    QImage& out = indexed.image();
    auto copyBand = [&](int firstRow, int endRow, bool search) {
        bool lacking = false;
        forEachColorRow(
            source, firstRow, endRow, [&](int y, const std::uint32_t* words, int width) {
                uchar* line = out.scanLine(y);
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t color = words[x] & 0x00FFFFFFu;
                    std::uint16_t& index = found[color];
                    if (index == 0) {
                        lacking = true;
                        if (!search) continue;
                        index = static_cast<std::uint16_t>(
                            1 + nearest.indexOf(TColor(static_cast<std::int32_t>(color))));
                    }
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
    if (lacking) copyBand(0, source.height(), true);
}

void copyNearest(const TBitmap& source, const Tmakepalette& census, TBitmap& indexed) {
    copyNearest(source, census, indexed,
                workersFor(std::int64_t(source.width()) * source.height()));
}
