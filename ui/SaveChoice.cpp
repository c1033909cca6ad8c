// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/SaveChoice.h"

#include "imaging/Workers.h"
#include "imaging/palette/ExactShare.h"
#include "imaging/palette/RankedPalette.h"

#include <QLocale>
#include <algorithm>
#include <iterator>

namespace {

// The options in the order the dialog lists them.
constexpr PaletteKind kPalettes[] = {PaletteKind::Frequent, PaletteKind::Perceptual};

// "58,565 colours: the frequency palette keeps 16 % of the pixels exact; ...". The count is
// written with a comma between thousands whatever the system's language, as every other text
// of the window is English.
QString noteOf(const Tmakepalette& census, const PaintedColors& painted, std::int64_t pixels,
               const Workers& workers) {
    // The share comes from the counts the palette is made from, as gorvik-batch's does.
    std::int64_t held = 0;
    rankedPalette(census, painted, workers, &held);
    const int percent = percentHeld(held, pixels);
    QString note = QStringLiteral("%1 colour%2: the frequency palette keeps %3 % of the pixels "
                                  "exact")
                       .arg(QLocale(QLocale::English).toString(census.Count()))
                       .arg(census.Count() == 1 ? "" : "s")
                       .arg(percent);
    if (percent < kPerceptualAdviceBelowPercent)
        note += QStringLiteral("; the perceptual palette keeps the picture closer");
    return note;
}

} // namespace

TDialogChoice paletteChoice(PaletteKind kind, const TBitmap& skin, const PaintedColors& painted,
                            const CensusSlot& census, Workers workers) {
    TDialogChoice choice;
    choice.caption = QStringLiteral("Palette");
    choice.options = {QStringLiteral("frequent"), QStringLiteral("perceptual")};
    choice.chosen = static_cast<int>(std::ranges::find(kPalettes, kind) - std::begin(kPalettes));
    choice.note = QStringLiteral("counting the skin's colours...");
    choice.noteLater = [&skin, &painted, census, workers] {
        *census = std::make_unique<Tmakepalette>(skin, workers);
        return noteOf(**census, painted, std::int64_t{skin.width()} * skin.height(), workers);
    };
    return choice;
}

PaletteKind chosenPalette(const TDialogChoice& choice) {
    return choice.chosen >= 0 && choice.chosen < static_cast<int>(std::size(kPalettes))
               ? kPalettes[choice.chosen]
               : PaletteKind::Frequent;
}
