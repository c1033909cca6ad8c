// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// A painting run: a number of kill marks laid out in rows inside a selection of the skin and
// painted onto it. The window, the batch tool and the fuzz target all paint through here.

#include "imaging/marks/PaintedColors.h"
#include "imaging/marks/detail/MarkTransfer.h"
#include "platform/image/Bitmap.h"

#include <cstdint>
#include <functional>

struct PaintingRun {
    // The selection's corners in skin coordinates: where the drag began and where it ended.
    std::int64_t startX = 0, startY = 0, endX = 0, endY = 0;
    std::int32_t count = 0; // marks to paint, at least 1
    bool reverse = false;   // fill from the bottom-right corner and turn each mark half a turn
    bool mirror = false;    // flip each mark (left to right, or top to bottom when reversed)
    bool staggered = false; // odd rows moved sideways by half a mark
    PanelLines panelLines;
};

// A mark can be painted into the selection: it has pixels, and the selection is wider and
// higher than the mark.
bool markFitsSelection(const TBitmap& mark, const PaintingRun& run);

// Paints one mark with its top-left corner at (x, y), turned and darkened as the run says.
void paintRunMark(TBitmap& skin, int x, int y, const TBitmap& mark, const PaintingRun& run,
                  PaintedColors* painted);

// Paints the run's marks onto `skin`, row by row in the order of the run, each by `paintOne`
// when one is given and by paintRunMark otherwise. The colours written go into `painted` when
// one is given. Returns the number of marks painted: those that overlap the skin, as the others
// cannot change it. The mark must fit the selection (markFitsSelection).
using PaintOneMark = std::function<void(int x, int y)>;
std::int64_t paintMarks(TBitmap& skin, const TBitmap& mark, const PaintingRun& run,
                        PaintedColors* painted, const PaintOneMark& paintOne = {});
