// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/pal.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Color.h"

#include <cstdint>
#include <vector>

template <class T> class ColorTable;
class ColorScratch;

// The entry of a palette (up to 256 entries) nearest a colour: the least squared distance over
// red, green and blue, and of equally near entries the one with the lowest index, so a colour
// that is in the palette gets the first entry of that colour.
class NearestPalette {
public:
    explicit NearestPalette(const std::vector<TColor>& palette);

    int indexOf(TColor color) const;

    // The nearest entries of many colours, searched cell by cell of the colour cube (cells of
    // 4 x 4 x 4). Each cell first lists the entries that can be nearest to some colour in it:
    // those no farther from the cell than the least distance within which one entry reaches the
    // whole cell, nearest first, picked from a like list for the cell's block of 4 x 4 x 4
    // cells. A search goes down that list and stops at the first entry
    // farther from the cell than the best found, for a palette of a skin's own colours after a
    // dozen entries or so. `workers` threads share the cells; the result does not depend on
    // their number.
    std::vector<std::uint8_t> indicesOf(const std::vector<TColor>& colors, int workers = 1) const;

    friend void copyNearest(const TBitmap& source, const Tmakepalette& census, TBitmap& indexed,
                            int workers, ColorScratch* scratch);

private:
    class CellSearch;
    struct QueriesByCell;

    // Gives every colour of `byCell` the index of its nearest entry in `found`.
    void findAll(const QueriesByCell& byCell, ColorTable<std::uint8_t>& found, int workers) const;
    // Gives each pixel of `indexed` the index `found` holds for the colour of the same pixel of
    // `source`, searching the colours `byCell` lacks.
    void copyIndices(const TBitmap& source, const QueriesByCell& byCell,
                     ColorTable<std::uint8_t>& found, TBitmap& indexed, int workers) const;

    // The first entry of each distinct colour, in index order, one channel to an array.
    std::vector<std::int32_t> red_, green_, blue_, index_;
};

// Gives each pixel of `indexed`, a palette-format bitmap of the size of `source`, the index of
// the entry of its palette nearest the colour of the same pixel of `source`. The colours of
// `census`, the census of `source`, are searched together; a colour of `source` that the census
// lacks is searched when it is met. `workers` threads share the work; the result does not
// depend on their number. With `scratch` the copy finds the colours' entries in its table and
// leaves it cleared; without, in a table of its own.
void copyNearest(const TBitmap& source, const Tmakepalette& census, TBitmap& indexed, int workers,
                 ColorScratch* scratch = nullptr);
