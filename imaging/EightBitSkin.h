// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The skin as a save writes it: 8 bits a pixel, with a palette that keeps the painted colours.
// The window's save and the batch tool both make it here.

#include "imaging/PaintedColors.h"
#include "imaging/pal.h"
#include "platform/image/Bitmap.h"

#include <functional>

class ColorScratch;

// Which palette a save writes: the skin's most frequent colours (rankedPalette, each pixel at
// its nearest entry in RGB), or the perceptual palette (perceptualPalette, each pixel at its
// nearest entry in the perceptual space).
enum class PaletteKind { frequent, perceptual };

// An 8-bit bitmap of the skin's size with the palette of that kind, whose every pixel is the
// index of the entry nearest the skin's pixel. `census` is the census of `skin`. The work is
// shared out to `workers` threads; the frequency palette's copy uses the tables of `scratch`
// when given. `paletteMade` runs once the palette is made, before the pixels are copied (the
// window tells the user there).
TBitmap eightBitSkin(const TBitmap& skin, const Tmakepalette& census, const PaintedColors& painted,
                     int workers, ColorScratch* scratch = nullptr,
                     const std::function<void()>& paletteMade = {},
                     PaletteKind kind = PaletteKind::frequent);
