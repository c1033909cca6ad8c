// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Bits per pixel of a bitmap. The palette formats hold up to 2, 16 or 256 colours.
enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

constexpr int bitsPerPixel(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf4bit:
        return 4;
    case TPixelFormat::pf8bit:
        return 8;
    case TPixelFormat::pf24bit:
        return 24;
    case TPixelFormat::pf32bit:
        return 32;
    }
    return 24;
}

constexpr bool isPaletteFormat(TPixelFormat format) {
    return bitsPerPixel(format) <= 8;
}

// 2, 16, 256; 0 for the direct formats.
constexpr int paletteCapacity(TPixelFormat format) {
    return isPaletteFormat(format) ? 1 << bitsPerPixel(format) : 0;
}
