// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/EightBitSkin.h"

#include "imaging/NearestPalette.h"
#include "imaging/PerceptualPalette.h"
#include "imaging/RankedPalette.h"

TBitmap eightBitSkin(const TBitmap& skin, const Tmakepalette& census, const PaintedColors& painted,
                     int workers, ColorScratch* scratch, const std::function<void()>& paletteMade,
                     PaletteKind kind) {
    PerceptualPalette perceptual;
    if (kind == PaletteKind::perceptual) perceptual = perceptualPalette(census, painted, workers);
    TBitmap indexed;
    indexed.setPixelFormat(TPixelFormat::pf8bit);
    indexed.setPalette(kind == PaletteKind::perceptual ? perceptual.colors
                                                       : rankedPalette(census, painted));
    indexed.setWidth(skin.width());
    indexed.setHeight(skin.height());
    if (paletteMade) paletteMade();
    if (perceptual.nearest)
        copyThrough(skin, NearestPalette(perceptual.colors, ColorSpace::perceptual),
                    *perceptual.nearest, indexed, workers);
    else
        copyNearest(skin, census, indexed, workers, scratch);
    return indexed;
}
