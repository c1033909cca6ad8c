// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QColor>
#include <QRgb>
#include <compare>
#include <cstdint>

// The program's colour value: a signed 32-bit integer laid out 0x00BBGGRR. The program compares
// and halves these as whole integers, so the type keeps that value and nothing else. -1 is what
// a read outside an image gives.
// Conversions to and from Qt's colours are always named calls, never implicit.
class TColor {
public:
    constexpr TColor() = default;
    constexpr explicit TColor(std::int32_t value) : value_(value) {}

    static constexpr TColor fromRgb(int red, int green, int blue) {
        return TColor(red | (green << 8) | (blue << 16));
    }

    constexpr std::int32_t value() const { return value_; }
    constexpr int red() const { return value_ & 0xFF; }
    constexpr int green() const { return (value_ >> 8) & 0xFF; }
    constexpr int blue() const { return (value_ >> 16) & 0xFF; }

    constexpr auto operator<=>(const TColor&) const = default;

private:
    std::int32_t value_ = 0;
};

constexpr TColor clBlack{0x000000};
constexpr TColor clMaroon{0x000080};
constexpr TColor clGreen{0x008000};
constexpr TColor clOlive{0x008080};
constexpr TColor clNavy{0x800000};
constexpr TColor clPurple{0x800080};
constexpr TColor clTeal{0x808000};
constexpr TColor clGray{0x808080};
constexpr TColor clSilver{0xC0C0C0};
constexpr TColor clRed{0x0000FF};
constexpr TColor clLime{0x00FF00};
constexpr TColor clYellow{0x00FFFF};
constexpr TColor clBlue{0xFF0000};
constexpr TColor clFuchsia{0xFF00FF};
constexpr TColor clAqua{0xFFFF00};
constexpr TColor clWhite{0xFFFFFF};
// What a pixel read outside an image or a control's surface gives.
constexpr TColor clOutside{-1};

// The colour actually drawn for a value: plain colours as they are, a negative value (-1, the
// read outside an image) as black.
TColor colorToRgb(TColor color);

// A drawn colour as Qt's 0xFFRRGGBB.
QRgb toQRgb(TColor color);
TColor fromQRgb(QRgb rgb);
inline QColor toQColor(TColor color) {
    return QColor::fromRgb(toQRgb(color));
}
