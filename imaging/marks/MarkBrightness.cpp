// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/MarkBrightness.h"

#include "platform/image/PixelWord.h"

#include <algorithm>
#include <array>
#include <cstdint>

int brightnessOffset(int position) {
    if (position > kUnchangedBrightness) return (position - kUnchangedBrightness) * 16;
    if (position < kUnchangedBrightness) return -(kUnchangedBrightness + 1 - position) * 16;
    return 0;
}

TColor adjustedBrightness(TColor color, int offset) {
    const std::int32_t c = color.value();
    int r = c & 0xFF;
    int g = (c >> 8) & 0xFF;
    int b = (c >> 16) & 0xFF;
    if (g < b && r < b) b += offset;
    if (g < r && b < r) r += offset;
    if (r < g && b < g) g += offset;
    if (g == b) {
        b += offset;
        g += offset;
    }
    if (g == r) {
        r += offset;
        g += offset;
    }
    if (b == r) {
        b += offset;
        r += offset;
    }
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    return TColor::fromRgb(r, g, b);
}

namespace {

bool sameLayout(const TBitmap& a, const TBitmap& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           isPaletteFormat(a.pixelFormat()) == isPaletteFormat(b.pixelFormat());
}

// Direct formats: every stored word is the colour topped with 0xFF, so rows are worked on in
// place.
void applyDirect(const TBitmap& original, TBitmap& mark, int offset) {
    const QImage& in = original.image();
    QImage& out = mark.ownPixels();
    const std::uint32_t key = static_cast<std::uint32_t>(original.pixel(0, 0).value());
    // Neighbouring pixels of a mark mostly share a colour; remembering the last one saves the
    // tests for runs of it.
    std::uint32_t lastColor = key, lastWord = 0;
    for (int y = 0; y < original.height(); ++y) {
        const auto* source = reinterpret_cast<const std::uint32_t*>(in.constScanLine(y));
        auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < original.width(); ++x) {
            const std::uint32_t color = colorBits(source[x]);
            if (color == key) continue;
            if (color != lastColor) {
                lastColor = color;
                lastWord = storedWord(adjustedBrightness(colorOfWord(color), offset));
            }
            target[x] = lastWord;
        }
    }
}

// Palette formats: a pixel's result depends only on its index, so each index is worked out once
// and every pixel copied through the table.
void applyPalette(const TBitmap& original, TBitmap& mark, int offset) {
    // An index past the palette reads as black, as pixel() gives it; the result is searched over
    // the mark's own entries only, so it is always one of the file's colours.
    const std::vector<TColor> colors = original.palette();
    const TColor key = original.pixel(0, 0);
    std::array<int, 256> result{}; // -1: the index holds the key colour and is not written
    for (std::size_t i = 0; i < result.size(); ++i) {
        const TColor color = i < colors.size() ? colors[i] : clBlack;
        result[i] = color == key ? -1 : mark.nearestIndex(adjustedBrightness(color, offset));
    }
    const QImage& in = original.image();
    QImage& out = mark.ownPixels();
    for (int y = 0; y < original.height(); ++y) {
        const uchar* source = in.constScanLine(y);
        uchar* target = out.scanLine(y);
        for (int x = 0; x < original.width(); ++x) {
            const int index = result[source[x]];
            if (index >= 0) target[x] = static_cast<uchar>(index);
        }
    }
}

} // namespace

void applyBrightness(const TBitmap& original, TBitmap& mark, int offset) {
    if (original.empty() || mark.empty()) return;
    if (sameLayout(original, mark)) {
        if (isPaletteFormat(original.pixelFormat()))
            applyPalette(original, mark, offset);
        else
            applyDirect(original, mark, offset);
        return;
    }
    const TColor key = original.pixel(0, 0);
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            if (const TColor color = original.pixel(x, y); color != key)
                mark.setPixel(x, y, adjustedBrightness(color, offset));
}

void markAtBrightness(const TBitmap& original, TBitmap& mark, int position) {
    applyBrightness(original, mark, brightnessOffset(position));
}

LoadedMark loadMark(const QString& file, int position, TFileObserver* observer) {
    LoadedMark loaded;
    loaded.original.loadFromFile(file, observer);
    // A copy of the mark as read is the mark at the unchanged position already.
    loaded.mark = loaded.original;
    if (position != kUnchangedBrightness) markAtBrightness(loaded.original, loaded.mark, position);
    return loaded;
}
