// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/image/Bitmap.h"

#include <QGuiApplication>
#include <QPalette>
#include <iomanip>
#include <ostream>
#include <vector>

// Lets failures print colour values as the 0x00BBGGRR numbers the program compares.
inline void PrintTo(const TColor& color, std::ostream* out) {
    *out << "0x" << std::hex << std::setw(8) << std::setfill('0')
         << static_cast<std::uint32_t>(color.value()) << std::dec;
}

// What a box shows where nothing is drawn on it: the application's window colour.
inline TColor windowBackground() {
    return fromQRgb(QGuiApplication::palette().color(QPalette::Window).rgb());
}

// Every pixel of a bitmap, row by row, for comparing whole images.
inline std::vector<TColor> pixelsOf(const TBitmap& bitmap) {
    std::vector<TColor> all;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            all.push_back(bitmap.pixel(x, y));
    return all;
}

// The entry of `entries` nearest a colour (squared distance over red, green and blue), the
// lowest index of equally near ones: worked out here apart from the program's searches.
inline TColor nearestEntry(const std::vector<TColor>& entries, TColor color) {
    auto distance = [&](TColor e) {
        const int dr = e.red() - color.red(), dg = e.green() - color.green(),
                  db = e.blue() - color.blue();
        return dr * dr + dg * dg + db * db;
    };
    TColor best = entries.at(0);
    for (TColor entry : entries)
        if (distance(entry) < distance(best)) best = entry;
    return best;
}
