// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/census/pal.h"
#include "platform/image/Bitmap.h"

#include <span>

// Draws a swatch for each colour into `picture`, a bitmap of a direct pixel format: swatch i
// at column i % perRow and row i / perRow of a grid of squares of `side` pixels, outlined in
// black one pixel wide and filled with the colour, exactly as the canvas's rectangle draws it.
// Swatches past the picture's edges are cut off; pixels of no swatch are left as they are.
// Writes the rows directly: a picture of a skin's million colours holds tens of thousands of
// swatches.
void drawSwatches(TBitmap& picture, std::span<const TColorCount> colors, int side, int perRow);
