// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/EightBitSkin.h"

#include "imaging/nearest/NearestPalette.h"
#include "imaging/palette/PerceptualPalette.h"
#include "imaging/palette/RankedPalette.h"
#include "platform/system/Errors.h"

#include <QDir>

// Saves a painted skin as an 8-bit bitmap: a palette is made from the census, each pixel becomes
// an index into it, and the result is written and, if asked, read back into the skin.
// saveEightBitSkin runs the other steps in that order, and the skin changes only in the last. The
// name is settled separately: "a.bmp" stays, while "a.BMP" and a bare ".bmp" each gain ".bmp".
QString savedSkinName(const QString& chosen) {
    const QString extension = QStringLiteral(".bmp");
    const QString last =
        chosen.size() > extension.size() ? chosen.right(extension.size()) : QString();
    return last == extension ? chosen : chosen + extension;
}

SavedSkin saveEightBitSkin(TBitmap& skin, const Tmakepalette& census, const PaintedColors& painted,
                           const QString& fileName, const EightBitSave& how) {
    SavedSkin saved;
    // The frequency palette's exact share comes from the counts it is made from.
    std::int64_t heldExactly = 0;
    // With the perceptual palette the request is dropped, so exactPixels stays empty instead of
    // reading 0.
    const bool countExact = how.countExact && how.kind == PaletteKind::Frequent;
    saved.indexed = eightBitSkin(skin, census, painted, how.workers, how.scratch, how.paletteMade,
                                 how.kind, countExact ? &heldExactly : nullptr);
    if (countExact) saved.exactPixels = heldExactly;
    if (how.pixelsCopied) how.pixelsCopied();
    saved.indexed.saveToFile(fileName, how.existing, how.observer);
    if (how.readBack) {
        // Read back into the 8-bit copy, not the skin: a file emptied or replaced in the
        // meantime leaves the skin as it was.
        try {
            // The skin is passed here only for its size; it is overwritten on the next line, once
            // the read and the size check have succeeded.
            readSavedFileBack(fileName, saved.indexed, skin, how.observer);
            takeSavedPixels(skin, saved.indexed);
        } catch (const std::exception& error) {
            throw ESavedNotReadBack(errorMessage(error));
        }
    }
    return saved;
}

TBitmap eightBitSkin(const TBitmap& skin, const Tmakepalette& census, const PaintedColors& painted,
                     Workers workers, ColorScratch* scratch,
                     const std::function<void()>& paletteMade, PaletteKind kind,
                     std::int64_t* heldExactly) {
    PerceptualPalette perceptual;
    if (kind == PaletteKind::Perceptual) perceptual = perceptualPalette(census, painted, workers);
    TBitmap indexed;
    // copyNearest asserts a palette format and equal sizes and takes its entries from this bitmap,
    // so format, palette and size must all be set before the copy.
    indexed.setPixelFormat(TPixelFormat::pf8bit);
    indexed.setPalette(kind == PaletteKind::Perceptual
                           ? perceptual.colors
                           : rankedPalette(census, painted, workers, heldExactly));
    indexed.setWidth(skin.width());
    indexed.setHeight(skin.height());
    if (paletteMade) paletteMade();
    // For the frequency palette `perceptual` is still default-made, and the copy searches by RGB
    // distance.
    if (perceptual.nearest)
        copyThrough(skin, NearestPalette(perceptual.colors, ColorSpace::Perceptual),
                    *perceptual.nearest, indexed, workers);
    else
        copyNearest(skin, census, indexed, workers, scratch);
    return indexed;
}

void readSavedFileBack(const QString& fileName, TBitmap& written, const TBitmap& skin,
                       TFileObserver* observer) {
    written.reloadFromFile(fileName, observer);
    // By now `written` already holds what was read, so a throw here leaves it changed.
    if (written.width() != skin.width() || written.height() != skin.height())
        throw EPlatformError(QStringLiteral("File \"%1\" no longer holds the picture just saved")
                                 .arg(QDir::toNativeSeparators(fileName)));
}

void takeSavedPixels(TBitmap& skin, const TBitmap& readBack) {
    // Each index turns into its palette colour, so the skin ends with at most 256 different
    // colours.
    skin.assignAs(readBack, TPixelFormat::pf24bit);
}
