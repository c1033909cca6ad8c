// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/EightBitSkin.h"

#include "imaging/NearestPalette.h"
#include "imaging/RankedPalette.h"

TBitmap eightBitSkin(const TBitmap& skin, const Tmakepalette& census, const PaintedColors& painted,
                     int workers, ColorScratch* scratch, const std::function<void()>& paletteMade) {
    TBitmap indexed;
    indexed.setPixelFormat(TPixelFormat::pf8bit);
    indexed.setPalette(rankedPalette(census, painted));
    indexed.setWidth(skin.width());
    indexed.setHeight(skin.height());
    if (paletteMade) paletteMade();
    copyNearest(skin, census, indexed, workers, scratch);
    return indexed;
}
