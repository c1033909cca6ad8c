// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/Color.h"

// Turns colour values into drawable ones and converts to and from Qt's: negatives become black,
// bits above the low 24 are dropped, and `fromQRgb` ignores alpha.
TColor colorToRgb(TColor color) {
    if (color.value() < 0) return clBlack;
    return TColor(color.value() & 0x00FFFFFF);
}

QRgb toQRgb(TColor color) {
    const TColor drawn = colorToRgb(color);
    return qRgb(drawn.red(), drawn.green(), drawn.blue());
}

TColor fromQRgb(QRgb rgb) {
    return TColor::fromRgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
}
