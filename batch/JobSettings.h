// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// What one job paints: the settings of the command line, each of which a line of the jobs file
// may override. Values are read from their text here, the same way on the command line and in
// the jobs file.

#include "imaging/EightBitSkin.h"
#include "imaging/marks/MarkBrightness.h"
#include "platform/image/Color.h"

#include <QString>
#include <cstdint>
#include <optional>

// A corner of the selection in skin pixels, as the mouse reports it: it may lie outside the
// skin, also at negative coordinates.
struct SelectionCorner {
    std::int32_t x = 0, y = 0;
    bool operator==(const SelectionCorner&) const = default;
};

struct JobSettings {
    QString mark; // the mark file; empty: none given
    std::optional<SelectionCorner> from, to;
    QString count; // the count as typed, checked as the window checks the count text
    bool staggered = false;
    bool reverse = false;
    bool mirror = false;
    int brightness = kUnchangedBrightness;
    std::optional<TColor> panelLine; // the panel-line colour; none: no panel-line darkening
    PaletteKind palette = PaletteKind::Frequent; // the palette of an 8-bit output
};

// Reads a setting by its name (mark, count, from, to, style, reverse, mirror, brightness,
// panel_line, palette: the jobs file's columns, and the command line's options without their "--")
// from its text. Returns the message for a text that is not a value of it, naming the setting
// as `shown`; nothing when it is read.
std::optional<QString> readSetting(JobSettings& settings, const QString& name, const QString& text,
                                   const QString& shown);

// The message for a value that is not one: `<shown>: "<text>" is not <expected>`.
QString notAValueMessage(const QString& shown, const QString& text, const QString& expected);

// Each reader gives the value, or nothing when the text is not one (the caller names the
// setting in its message).
// "X,Y": two decimal integers, spaces allowed around each.
std::optional<SelectionCorner> cornerOf(const QString& text);
// "aligned" or "staggered", in any case; true for staggered.
std::optional<bool> staggeredOf(const QString& text);
// 1/0, yes/no, true/false, in any case.
std::optional<bool> switchOf(const QString& text);
// A decimal integer from 1 to 19.
std::optional<int> brightnessOf(const QString& text);
// Six hexadecimal digits, red, green, blue, after an optional "#" as painting programs copy a
// colour: "#FF8000" is the colour value 0x000080FF.
std::optional<TColor> panelLineOf(const QString& text);
// "frequent" or "perceptual", in any case.
std::optional<PaletteKind> paletteOf(const QString& text);
