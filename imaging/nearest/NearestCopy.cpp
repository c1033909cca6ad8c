// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/Workers.h"
#include "imaging/census/ColorRows.h"
#include "imaging/census/ColorScratch.h"
#include "imaging/nearest/NearestPalette.h"
#include "imaging/nearest/detail/CellsHeld.h"
#include "platform/image/PixelWord.h"

#include <QtGlobal>
#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>

using namespace colorcells;
using namespace nearestcells;

namespace {

// The copies fetch table entries ahead for more colours than this.
constexpr std::size_t kFetchAheadFrom = std::size_t(1) << 16;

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
