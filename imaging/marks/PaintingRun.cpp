// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/PaintingRun.h"

#include "imaging/marks/detail/MarkLayout.h"

// Checks that a mark fits, then paints a run by passing each laid-out position to one painter.
// Both comparisons are strict: a mark 32 wide needs endX - startX of at least 33, and a drag
// ending left of its start is refused.
bool markFitsSelection(const TBitmap& mark, const PaintingRun& run) {
    // A mark without pixels is refused too: the layout needs a width to divide by.
    return !mark.empty() && mark.width() < run.endX - run.startX &&
           mark.height() < run.endY - run.startY;
}

void paintRunMark(TBitmap& skin, int x, int y, const TBitmap& mark, const PaintingRun& run,
                  PaintedColors* painted) {
    transferMark(skin, x, y, mark, markOrientation(run.reverse, run.mirror), run.panelLines,
                 painted);
}

std::int64_t paintMarks(TBitmap& skin, const TBitmap& mark, const PaintingRun& run,
                        PaintedColors* painted, const PaintOneMark& paintOne) {
    MarkLayout layout;
    layout.count = run.count;
    layout.startX = run.startX;
    layout.startY = run.startY;
    layout.endX = run.endX;
    layout.endY = run.endY;
    layout.markWidth = mark.width();
    layout.markHeight = mark.height();
    // The layout takes reverse but not mirror, which changes a mark's pixels and not its place.
    layout.reverse = run.reverse;
    layout.staggered = run.staggered;
    std::int64_t marks = 0;
    layOutMarks(layout, QSize(skin.width(), skin.height()), [&](int x, int y) {
        // A given paintOne replaces paintRunMark entirely, so `painted` gets nothing here.
        if (paintOne)
            paintOne(x, y);
        else
            paintRunMark(skin, x, y, mark, run, painted);
        ++marks;
    });
    return marks;
}
