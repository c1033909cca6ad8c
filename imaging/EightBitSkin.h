// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The save as a 256-colour bitmap: the name it writes under, the skin at 8 bits a pixel with a
// palette that keeps the painted colours, the write and the read back. The window's save and the
// batch tool both save through saveEightBitSkin; the window puts its status texts and palette
// window around it.

#include "imaging/Workers.h"
#include "imaging/census/pal.h"
#include "imaging/marks/PaintedColors.h"
#include "platform/image/Bitmap.h"
#include "platform/system/Errors.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class ColorScratch;
class TFileObserver;

// Which palette a save writes: the skin's most frequent colours (rankedPalette, each pixel at
// its nearest entry in RGB), or the perceptual palette (perceptualPalette, each pixel at its
// nearest entry in the perceptual space).
enum class PaletteKind { Frequent, Perceptual };

// The name a skin is saved under: the name chosen in the dialog, with ".bmp" appended unless it
// ends in exactly ".bmp" (case counts) after at least one other character.
QString savedSkinName(const QString& chosen);

// How a save runs, besides what it saves.
struct EightBitSave {
    PaletteKind kind = PaletteKind::Frequent;
    Workers workers;                         // the threads the palette and the copy share out to
    ColorScratch* scratch = nullptr;         // tables for the frequency palette's copy, when given
    TExisting existing = TExisting::Replace; // what becomes of a file that has the name
    // The skin becomes what the file holds, read back from it (the window, whose user works on
    // the saved colours from then on); otherwise the skin is left as painted.
    bool readBack = true;
    // The frequency palette's exact share is counted (gorvik-batch reports it; the window's
    // save dialog counted it already, so its save asks for no walk of the census).
    bool countExact = false;
    std::function<void()> paletteMade; // runs once the palette is made, before the pixels are
                                       // copied (the window tells the user there)
    // Runs once the pixels are copied, before the file is written; the save reads the census no
    // more from then on (gorvik-batch gives a large one's memory back meanwhile).
    std::function<void()> pixelsCopied;
    TFileObserver* observer = nullptr; // told of the write and of every read back, when given
};

// What a save wrote, as one result: the palette with the skin's pixels as indices into it (the
// 8-bit bitmap, the file's picture where it was read back), and for the frequency palette, when
// asked (`countExact`), the pixels of the skin that the palette holds exactly (pixelsHeldExactly).
struct SavedSkin {
    TBitmap indexed;
    std::optional<std::int64_t> exactPixels;

    std::vector<TColor> palette() const { return indexed.palette(); }
};

// The file was written, but reading it back failed; the message is the reader's. The skin is as
// it was.
class ESavedNotReadBack : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

// Writes `skin` to `fileName` as an 8-bit BMP with the palette of `how.kind` (eightBitSkin
// below), then, when asked, reads the file back into the skin (readSavedFileBack and
// takeSavedPixels below). `census` is the census of `skin`. Raises the writer's errors, and
// ESavedNotReadBack where the read back fails; the skin is then as it was.
SavedSkin saveEightBitSkin(TBitmap& skin, const Tmakepalette& census, const PaintedColors& painted,
                           const QString& fileName, const EightBitSave& how);

// ---- the save's steps, each by itself ----

// An 8-bit bitmap of the skin's size with the palette of that kind, whose every pixel is the
// index of the entry nearest the skin's pixel. `census` is the census of `skin`. The work is
// shared out to `workers` threads; the frequency palette's copy uses the tables of `scratch`
// when given. `paletteMade` runs once the palette is made, before the pixels are copied. For the
// frequency palette, `heldExactly`, when given, receives the pixels the palette holds exactly.
TBitmap eightBitSkin(const TBitmap& skin, const Tmakepalette& census, const PaintedColors& painted,
                     Workers workers, ColorScratch* scratch = nullptr,
                     const std::function<void()>& paletteMade = {},
                     PaletteKind kind = PaletteKind::Frequent, std::int64_t* heldExactly = nullptr);

// Reads the file back into `written`, the bitmap the save wrote to it, into its own pixel memory
// where the file still holds that picture. Raises EPlatformError with the reader's message, or
// "File "<name>" no longer holds the picture just saved" when the picture read (an emptied file
// reads as an empty one) is not the size of `skin`. The observer, if any, hears of every read.
void readSavedFileBack(const QString& fileName, TBitmap& written, const TBitmap& skin,
                       TFileObserver* observer = nullptr);

// The skin takes the pixels read back, held in 24 bits, converted into the skin's own memory.
void takeSavedPixels(TBitmap& skin, const TBitmap& readBack);
