// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The save dialog's palette choice and what its note says of the skin.

#include "imaging/EightBitSkin.h"
#include "imaging/census/pal.h"
#include "imaging/marks/PaintedColors.h"
#include "platform/desktop/Desktop.h"
#include "platform/image/Bitmap.h"

#include <memory>

// The census the dialog's note is worked out from, kept for the save that follows.
using CensusSlot = std::shared_ptr<std::unique_ptr<Tmakepalette>>;

// The choice between the frequency and the perceptual palette, offered on `kind`. Its note
// tells how many colours the skin has and what share of its pixels the frequency palette keeps
// exactly, from a census of the skin as it stands, taken once the dialog shows and left in
// `census` (by `workers`). The skin and the painted colours must stay as they are while the
// dialog runs.
TDialogChoice paletteChoice(PaletteKind kind, const TBitmap& skin, const PaintedColors& painted,
                            const CensusSlot& census, Workers workers);

// The palette chosen in the choice.
PaletteKind chosenPalette(const TDialogChoice& choice);
