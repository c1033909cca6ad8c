// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Laying the marks of a painting run out in rows inside the selection.

#include <QSize>
#include <cstdint>
#include <functional>

struct MarkLayout {
    std::int32_t count = 0; // marks to paint, at least 1
    // The selection's corners in skin coordinates: (startX, startY) where the drag began and
    // (endX, endY) where it ended; the width endX - startX holds more than one mark.
    std::int64_t startX = 0, startY = 0, endX = 0, endY = 0;
    int markWidth = 1, markHeight = 1; // both at least 1
    bool reverse = false;   // fill from the bottom-right corner, right to left, bottom to top
    bool staggered = false; // odd rows moved sideways by half a mark
};

// Row r holds min(remaining, perrow) marks, perrow being the number of whole marks across the
// selection. Mark k of row r lies at
//   normal:  (startX + k*W [+ W div 2 on odd staggered rows], startY + r*H)
//   reverse: (endX - k*W - W [- W div 2 on odd staggered rows], endY - r*H - H).
// Rows go on past the selection and the skin for as long as the count needs.
//
// Calls `place(x, y)` for every mark of that layout that overlaps a skin of `skinSize`, in the
// order of the run (row by row, each row from its first mark on). A mark off the skin cannot
// change it, so those are never visited and the rows that cannot reach the skin are skipped by
// arithmetic: a count of 2^31 - 1 costs no more than the marks that land.
void layOutMarks(const MarkLayout& layout, QSize skinSize,
                 const std::function<void(int x, int y)>& place);
