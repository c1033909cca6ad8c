// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/detail/MarkTransfer.h"

#include "imaging/census/ColorRows.h"
#include "platform/image/PixelWord.h"

#include <algorithm>
#include <cstdint>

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
    return skinValue > panelLines.color.value() || !panelLines.detect ? markValue : markValue / 2;
}

// One row of marks pixels onto a direct-format skin row. `source` points at the mark pixel for
// the first target and moves by `step` (+1, or -1 for a flipped row). The key test and the
// panel-line test are selections rather than branches, so the loop vectorises. Tells whether
// some pixel was written with another value than the mark's own (halved over a panel line).
template <bool detectPanelLines>
bool paintRow(std::uint32_t* target, const std::uint32_t* source, int step, int count,
              std::uint32_t key, TColor lineColor) {
    std::uint32_t changed = 0;
    for (int n = 0; n < count; ++n, source += step) {
        const std::uint32_t markValue = colorBits(*source);
        const std::uint32_t old = target[n];
        std::uint32_t painted = markValue;
        if constexpr (detectPanelLines) {
            painted = static_cast<std::uint32_t>(
                paintedValue(static_cast<std::int32_t>(markValue),
                             static_cast<std::int32_t>(colorBits(old)), {true, lineColor}));
            changed |= (markValue != key) & (painted != markValue);
        }
        target[n] = markValue == key ? old : storedWord(painted);
    }
    return changed != 0;
}

// Adds the colours that paintRow() wrote to `painted`. Kept out of paintRow(), whose loop then
// still vectorises; neighbouring mark pixels mostly share a colour, so the last one is
// remembered.
void recordRow(const std::uint32_t* target, const std::uint32_t* source, int step, int count,
               std::uint32_t key, PaintedColors& painted) {
    std::uint32_t last = 0xFFFFFFFFu; // no colour value
    for (int n = 0; n < count; ++n, source += step) {
        if (colorBits(*source) == key) continue;
        const std::uint32_t written = colorBits(target[n]);
        if (written == last) continue;
        last = written;
        painted.add(TColor(static_cast<std::int32_t>(written)));
    }
}

// One row onto a direct-format skin, the panel-line test chosen once for the row.
bool paintDirectRow(std::uint32_t* target, const std::uint32_t* source, int step, int count,
                    std::uint32_t key, PanelLines panelLines) {
    return panelLines.detect ? paintRow<true>(target, source, step, count, key, panelLines.color)
                             : paintRow<false>(target, source, step, count, key, clWhite);
}

// One row onto a palette-format skin, a pixel write each (the nearest colour of its palette):
// the mark's columns `first` to `end` of its row `words`, `markWidth` wide, onto skin row
// `targetY` from column `x`.
void paintPaletteRow(TBitmap& skin, int x, int targetY, const std::uint32_t* words, int markWidth,
                     int first, int end, bool flipColumns, std::int32_t key, PanelLines panelLines,
                     PaintedColors* painted) {
    for (int i = first; i < end; ++i) {
        const int sourceColumn = flipColumns ? markWidth - 1 - i : i;
        const auto markValue = static_cast<std::int32_t>(colorBits(words[sourceColumn]));
        if (markValue == key) continue;
        const int targetX = x + i;
        skin.setPixel(
            targetX, targetY,
            TColor(paintedValue(markValue, skin.pixel(targetX, targetY).value(), panelLines)));
        if (painted) painted->add(skin.pixel(targetX, targetY));
    }
}

// The mark's columns and rows whose targets lie on the skin.
struct Overlap {
    int firstColumn, endColumn, firstRow, endRow;
    bool empty() const { return firstColumn == endColumn || firstRow == endRow; }
};

Overlap overlapOnSkin(const TBitmap& skin, int x, int y, int width, int height) {
    Overlap o{};
    o.firstColumn = static_cast<int>(std::clamp<std::int64_t>(-std::int64_t{x}, 0, width));
    o.endColumn = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{skin.width()} - x, o.firstColumn, width));
    o.firstRow = static_cast<int>(std::clamp<std::int64_t>(-std::int64_t{y}, 0, height));
    o.endRow = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{skin.height()} - y, o.firstRow, height));
    return o;
}

} // namespace

void transferMark(TBitmap& skin, int x, int y, const TBitmap& mark, MarkOrientation orientation,
                  PanelLines panelLines, PaintedColors* painted) {
    const int width = mark.width(), height = mark.height();
    if (width == 0 || height == 0 || skin.empty()) return;
    // Only offsets whose target lies on the skin can change anything.
    const Overlap on = overlapOnSkin(skin, x, y, width, height);
    if (on.empty()) return;

    const std::int32_t key = mark.pixel(0, 0).value();
    // The working skin is 24-bit, except where its conversion ran out of memory and left it in
    // its file's palette format; such a skin takes pixel writes, each the nearest palette colour.
    const bool directSkin = !isPaletteFormat(skin.pixelFormat());
    // A row of a 24-bit skin that no panel line halved took the mark's own colours. Once a whole
    // mark has gone onto the skin that way, every colour of the mark as it stands is recorded,
    // and such rows of later transfers have nothing to add; only halved rows are recorded then.
    const qint64 markContent = mark.image().cacheKey();
    const bool markRecorded = painted && painted->holdsEveryColorOf(markContent);
    bool wholeAndUnhalved = directSkin && on.firstColumn == 0 && on.endColumn == width &&
                            on.firstRow == 0 && on.endRow == height;
    const bool flipColumns = flipsColumns(orientation);
    const bool flipRows = flipsRows(orientation);
    QImage& skinImage = skin.ownPixels();
    // Source rows run through the colour-row walk, so every mark format reads as colour values.
    // A flipped source row is the target row height - 1 - j.
    forEachColorRow(mark, flipRows ? height - on.endRow : on.firstRow,
                    flipRows ? height - on.firstRow : on.endRow,
                    [&](int sourceRow, const std::uint32_t* words, int) {
                        const int j = flipRows ? height - 1 - sourceRow : sourceRow;
                        const int targetY = y + j;
                        if (!directSkin) {
                            paintPaletteRow(skin, x, targetY, words, width, on.firstColumn,
                                            on.endColumn, flipColumns, key, panelLines, painted);
                            return;
                        }
                        auto* target =
                            reinterpret_cast<std::uint32_t*>(skinImage.scanLine(targetY)) +
                            (x + on.firstColumn);
                        const std::uint32_t* source =
                            words + (flipColumns ? width - 1 - on.firstColumn : on.firstColumn);
                        const int step = flipColumns ? -1 : 1;
                        const int count = on.endColumn - on.firstColumn;
                        const auto keyWord = static_cast<std::uint32_t>(key);
                        const bool halved =
                            paintDirectRow(target, source, step, count, keyWord, panelLines);
                        wholeAndUnhalved = wholeAndUnhalved && !halved;
                        if (painted && (halved || !markRecorded))
                            recordRow(target, source, step, count, keyWord, *painted);
                    });
    if (painted && wholeAndUnhalved) painted->noteEveryColorOf(markContent);
}
