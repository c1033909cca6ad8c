// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Copying one kill mark onto the skin, pixel by pixel.

#include "imaging/marks/PaintedColors.h"
#include "platform/image/Bitmap.h"

// How the mark is turned or flipped on its way to the skin.
enum class MarkOrientation {
    Normal,        // as stored
    Reverse,       // half a turn: both axes flipped
    Mirror,        // flipped left to right
    ReverseMirror, // flipped top to bottom
};

MarkOrientation markOrientation(bool reverse, bool mirror);

// Darkening of mark pixels over panel lines: a skin pixel whose whole colour value is at most
// `color` counts as panel line, and a mark pixel painted there is halved as one integer.
struct PanelLines {
    bool detect = false;
    TColor color = clWhite;
};

// Paints `mark` onto `skin` with its top-left corner at (x, y): the skin pixel (x + i, y + j)
// takes the mark pixel that the orientation maps offset (i, j) to, unless that pixel has the
// key colour (the mark's own top-left pixel). Nothing is written outside the skin. Every colour
// value written goes into `painted` when one is given.
void transferMark(TBitmap& skin, int x, int y, const TBitmap& mark, MarkOrientation orientation,
                  PanelLines panelLines, PaintedColors* painted = nullptr);
