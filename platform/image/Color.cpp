// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/Color.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// The system colours the program uses, by their index in the low byte.
constexpr int kSysWindowText = 0x08;
constexpr int kSysBtnFace = 0x0F;

TColor systemColor(int index) {
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case kSysBtnFace:
        return fromQRgb(palette.color(QPalette::Window).rgb());
    case kSysWindowText:
        return fromQRgb(palette.color(QPalette::WindowText).rgb());
    default:
        return clBlack; // no such system colour: drawn black, as -1 is
    }
}

} // namespace

TColor colorToRgb(TColor color) {
    if (color.value() < 0) return systemColor(color.value() & 0xFF);
    return TColor(color.value() & 0x00FFFFFF);
}

QRgb toQRgb(TColor color) {
    const TColor drawn = colorToRgb(color);
    return qRgb(drawn.red(), drawn.green(), drawn.blue());
}

TColor fromQRgb(QRgb rgb) {
    return TColor::fromRgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
}
