// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The 32-bit word a direct-format bitmap stores for each pixel: bytes R, G, B, 0xFF in memory
// order (QImage::Format_RGBX8888), read as a little-endian word 0xFFBBGGRR. Its low 24 bits are
// the pixel's TColor.

#include "platform/image/Color.h"

#include <QList>
#include <QRgb>
#include <array>
#include <cstdint>

// The colour value's bits of a stored word, and the fourth byte, always 0xFF.
constexpr std::uint32_t kColorBits = 0x00FFFFFFu;
constexpr std::uint32_t kOpaqueBits = 0xFF000000u;

// The colour value of a stored word (or of a colour row's word, whose high byte may be anything).
constexpr std::uint32_t colorBits(std::uint32_t word) {
    return word & kColorBits;
}
constexpr TColor colorOfWord(std::uint32_t word) {
    return TColor(static_cast<std::int32_t>(colorBits(word)));
}

// The word stored for a colour value of 24 bits.
constexpr std::uint32_t storedWord(std::uint32_t colorValue) {
    return kOpaqueBits | colorValue;
}
// The word stored for a drawn colour (a plain one, as colorToRgb gives).
constexpr std::uint32_t storedWord(TColor drawn) {
    return storedWord(static_cast<std::uint32_t>(drawn.value()) & kColorBits);
}

// The stored word of every index of a colour table; indices past the table read as black.
inline std::array<std::uint32_t, 256> storedWordsOf(const QList<QRgb>& table) {
    std::array<std::uint32_t, 256> words;
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = i < static_cast<std::size_t>(table.size())
                       ? storedWord(fromQRgb(table[static_cast<qsizetype>(i)]))
                       : storedWord(clBlack);
    return words;
}
