// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The skin as a save writes it: 8 bits a pixel, with a palette of its most frequent colours
// that keeps the painted ones. The window's save and the batch tool both make it here.

#include "imaging/PaintedColors.h"
#include "imaging/pal.h"
#include "platform/image/Bitmap.h"

#include <functional>

// An 8-bit bitmap of the skin's size whose palette is rankedPalette(census, painted) and whose
// every pixel is the index of the entry nearest the skin's pixel. `census` is the census of
// `skin`. The copy is shared out to `workers` threads, in the tables of `scratch` when given.
// `paletteMade` runs once the palette is made, before the pixels are copied (the window tells
// the user there).
TBitmap eightBitSkin(const TBitmap& skin, const Tmakepalette& census, const PaintedColors& painted,
                     int workers, ColorScratch* scratch = nullptr,
                     const std::function<void()>& paletteMade = {});
