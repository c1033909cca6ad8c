// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The enlarged picture of the zoom box: every view pixel around a point becomes a square cell of
// zoom x zoom pixels.

#include "platform/image/Bitmap.h"

#include <QPoint>

// The half-width f of the zoom picture for a factor of 1 or more: the cells show the 2f + 1
// view columns centre.x - f to centre.x + f and the f + 1 rows from centre.y - f div 2 on.
// An odd factor takes (zoom + 100) div zoom, so that its grid still reaches across the box.
int zoomHalfWidth(int zoom);

// Draws the cells onto `target`: view pixel (centre.x - f + i, centre.y - f div 2 + j) fills
// the square from (i * zoom, j * zoom) to (i * zoom + zoom, j * zoom + zoom), right and bottom
// edges left out, clipped to the target. Points outside `view` read -1 and are drawn black.
// Pixels beyond the grid are left as they were. The picture equals drawing each cell as a
// rectangle in its own colour; the view is sampled once per cell and rows are written whole.
void drawZoomCells(TBitmap& target, const TBitmap& view, QPoint centre, int zoom);
