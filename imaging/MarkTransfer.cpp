// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/MarkTransfer.h"

#include "imaging/ColorRows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

MarkOrientation markOrientation(bool reverse, bool mirror) {
    if (reverse) return mirror ? MarkOrientation::ReverseMirror : MarkOrientation::Reverse;
    return mirror ? MarkOrientation::Mirror : MarkOrientation::Normal;
}

namespace {

bool flipsColumns(MarkOrientation orientation) {
    return orientation == MarkOrientation::Reverse || orientation == MarkOrientation::Mirror;
}

bool flipsRows(MarkOrientation orientation) {
    return orientation == MarkOrientation::Reverse || orientation == MarkOrientation::ReverseMirror;
}

// The colour a mark pixel leaves on a skin pixel. Values are compared and halved as whole signed
// integers: blue weighs most, and halving moves each channel's lowest bit into the next one.
std::int32_t paintedValue(std::int32_t markValue, std::int32_t skinValue, PanelLines panelLines) {
    if (skinValue > panelLines.color.value() || !panelLines.detect) return markValue;
    return markValue / 2;
}

} // namespace

void transferMark(TBitmap& skin, int x, int y, const TBitmap& mark, MarkOrientation orientation,
                  PanelLines panelLines) {
    const int width = mark.width(), height = mark.height();
    if (width == 0 || height == 0 || skin.empty()) return;
    // Only offsets whose target lies on the skin can change anything.
    const int firstColumn = static_cast<int>(std::clamp<std::int64_t>(-std::int64_t{x}, 0, width));
    const int endColumn = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{skin.width()} - x, firstColumn, width));
    const int firstRow = static_cast<int>(std::clamp<std::int64_t>(-std::int64_t{y}, 0, height));
    const int endRow = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{skin.height()} - y, firstRow, height));
    if (firstColumn == endColumn || firstRow == endRow) return;

    const std::int32_t key = mark.pixel(0, 0).value();
    const bool directSkin = !isPaletteFormat(skin.pixelFormat());
    QImage& skinImage = skin.image();
    // Source rows run through the colour-row walk, so every mark format reads as colour values.
    forEachColorRow(mark, 0, height, [&](int sourceRow, const std::uint32_t* words, int) {
        const int j = flipsRows(orientation) ? height - 1 - sourceRow : sourceRow;
        if (j < firstRow || j >= endRow) return;
        const int targetY = y + j;
        auto* target =
            directSkin ? reinterpret_cast<std::uint32_t*>(skinImage.scanLine(targetY)) : nullptr;
        for (int i = firstColumn; i < endColumn; ++i) {
            const int sourceColumn = flipsColumns(orientation) ? width - 1 - i : i;
            const auto markValue = static_cast<std::int32_t>(words[sourceColumn] & 0x00FFFFFFu);
            if (markValue == key) continue;
            const int targetX = x + i;
            if (directSkin) {
                const auto skinValue = static_cast<std::int32_t>(target[targetX] & 0x00FFFFFFu);
                target[targetX] = 0xFF000000u | static_cast<std::uint32_t>(
                                                    paintedValue(markValue, skinValue, panelLines));
            } else {
                skin.setPixel(targetX, targetY,
                              TColor(paintedValue(markValue, skin.pixel(targetX, targetY).value(),
                                                  panelLines)));
            }
        }
    });
}
