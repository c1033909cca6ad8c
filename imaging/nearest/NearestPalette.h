// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/census/ColorTable.h"
#include "imaging/census/pal.h"
#include "imaging/nearest/ColorsByCell.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Color.h"
#include "platform/image/PixelWord.h"

#include <array>

class ColorScratch;
#include <cstdint>
#include <vector>

// Where the distance between two colours is measured: over red, green and blue, or between
// their places in the perceptual space (PerceptualColor.h).
enum class ColorSpace { Rgb, Perceptual };

// The entry of a palette (up to 256 entries) nearest a colour: the least squared distance in
// the palette's colour space; of equally near entries, the first entry of the colour itself
// when the colour is in the palette, otherwise the one with the lowest index. So a colour that
// is in the palette gets the first entry of that colour, also in the perceptual space, where
// some neighbouring colours (mostly saturated ones) share one place.
class NearestPalette {
public:
    explicit NearestPalette(const std::vector<TColor>& palette, ColorSpace space = ColorSpace::Rgb);

    int indexOf(TColor color) const;

    // The nearest entries of many colours, searched cell by cell of the colour cube (cells of
    // 4 x 4 x 4). Each cell first lists the entries that can be nearest to some colour in it:
    // those no farther from the cell's box than the least distance within which one entry
    // reaches the whole box, picked from a like list for the box of the cell's block of
    // 4 x 4 x 4 cells. In RGB a box is the cell itself, that least distance is taken over the
    // list of the cell searched before, and each listed entry is measured against all 64
    // colours of the cell at once; in the perceptual space a box is the box round the places of
    // the colours searched, the list is sorted nearest first and a search stops at the first
    // entry farther from the box than the best found. `workers` threads share the blocks of
    // cells; the result does not depend on their number.
    std::vector<std::uint8_t> indicesOf(const std::vector<TColor>& colors,
                                        Workers workers = {}) const;

private:
    friend class NearestTable;
    friend void copyNearest(const TBitmap& source, const Tmakepalette& census, TBitmap& indexed,
                            Workers workers, ColorScratch* scratch);
    class CellSearch; // in the perceptual space
    struct Point {
        std::int32_t x, y, z;
    };

    Point pointOf(TColor color) const;
    using Place = std::array<std::int32_t, 3>;
    // Gives every colour of `byCell` the index of its nearest entry in `found`; `places` as for
    // NearestTable.
    void findAll(const ColorsByCell& byCell, ColorTable<std::uint8_t>& found, Workers workers,
                 const Place* places = nullptr) const;
    // In RGB: gives every colour of each cell that `cellsHeld` (a word for each block of cells,
    // a bit for each cell) marks, or only those of `colorBits` (ColorsByCell::words) when given,
    // the index of its nearest entry in `found`.
    void findInRgb(const std::uint64_t* cellsHeld, const std::uint64_t* colorBits,
                   ColorTable<std::uint8_t>& found, Workers workers) const;
    void findPerceptual(const ColorsByCell& byCell, ColorTable<std::uint8_t>& found,
                        Workers workers, const Place* places) const;

    // In the perceptual space: gives each colour of `byCell` that is an entry that entry in
    // `found`, where an entry of a colour sharing its place may have been found.
    void findOwnEntries(const ColorsByCell& byCell, ColorTable<std::uint8_t>& found) const;
    // In the perceptual space, the first entry of `color` when it is one, or -1.
    int ownEntryOf(TColor color) const;

    ColorSpace space_;
    // The first entry of each distinct colour, in index order, one coordinate to an array, and
    // its colour value.
    std::vector<std::int32_t> x_, y_, z_, index_, value_;
};

// The nearest entry of every colour of a census, found together.
class NearestTable {
public:
    // `byCell`: the census's colours. `places`, when given, are the places of the colours in the
    // perceptual space in the order of ColorsByCell (cell by cell, each cell in the order of its
    // bits), which the search then need not work out again.
    NearestTable(const NearestPalette& nearest, ColorsByCell byCell, Workers workers,
                 const std::array<std::int32_t, 3>* places = nullptr);

    // The index found for a colour of the census.
    std::uint8_t indexOf(TColor color) {
        return found_[colorBits(static_cast<std::uint32_t>(color.value()))];
    }
    // The pixels each entry stands for: the counts of the colours it is the nearest entry of,
    // `counts` those of the census's colours in the order of ColorsByCell.
    std::array<std::int64_t, 256> pixelsPerEntry(const std::int32_t* counts, Workers workers);
    // Entry i becomes entry newIndex[i].
    void renumber(const std::array<std::uint8_t, 256>& newIndex, Workers workers);

private:
    friend void copyThrough(const TBitmap& source, const NearestPalette& nearest,
                            NearestTable& table, TBitmap& indexed, Workers workers);

    ColorsByCell byCell_;
    ColorTable<std::uint8_t> found_;
};

// Gives each pixel of `indexed`, a palette-format bitmap of the size of `source`, the index
// of the entry of `nearest`, the nearest search of its palette, nearest the colour of the same
// pixel of `source`: through `table` for the colours of the census it was made for, a colour
// that the census lacks searched when it is met. `workers` threads share the work; the result
// does not depend on their number.
void copyThrough(const TBitmap& source, const NearestPalette& nearest, NearestTable& table,
                 TBitmap& indexed, Workers workers);

// The same with the palette of `indexed` in RGB, the colours of `census`, the census of
// `source`, searched together. `workers` threads share the work; the result does not depend on
// their number. With `scratch` the copy finds the colours' entries in its table and leaves it
// cleared; without, in a table of its own.
void copyNearest(const TBitmap& source, const Tmakepalette& census, TBitmap& indexed,
                 Workers workers, ColorScratch* scratch = nullptr);
