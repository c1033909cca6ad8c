// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/JobSettings.h"

#include <QRegularExpression>
#include <functional>
#include <limits>
#include <map>

// Turns the text of one setting into a typed value and stores it in a JobSettings, or answers with
// a message when the text is refused. readSetting finds the setting's name in a table that pairs a
// reader with the words for what it expects; the reader parses the text and stores the value only
// when there is one, so a refused text leaves the settings as they were. The parsers depend on
// their text alone. The patterns and the table are built at first use and only read afterwards.
static_assert(kLeastBrightness == 1 && kMostBrightness == 19,
              "the brightness's messages and the help say 1 to 19");

namespace {

// A decimal integer of 32 bits: an optional minus sign and digits, spaces allowed around it.
std::optional<std::int32_t> decimalOf(const QString& text) {
    // Ten digits at most, so the conversion to 64 bits below cannot overflow. A plus sign is
    // refused, and leading zeros count among the ten.
    static const QRegularExpression decimal(QStringLiteral("^\\s*(-?\\d{1,10})\\s*$"));
    const QRegularExpressionMatch match = decimal.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const qlonglong value = match.captured(1).toLongLong();
    // Ten digits can still exceed 32 bits: 2147483648 matches the pattern but is one above the
    // largest value, so it is refused.
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<SelectionCorner> cornerOf(const QString& text) {
    // The first comma splits the text: "10, -4" gives 10 and -4, while "1,2,3" leaves "2,3" for y,
    // which decimalOf refuses.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) return std::nullopt;
    const std::optional<std::int32_t> x = decimalOf(text.left(comma));
    const std::optional<std::int32_t> y = decimalOf(text.mid(comma + 1));
    if (!x || !y) return std::nullopt;
    return SelectionCorner{*x, *y};
}

std::optional<bool> staggeredOf(const QString& text) {
    if (text.compare(QStringLiteral("aligned"), Qt::CaseInsensitive) == 0) return false;
    if (text.compare(QStringLiteral("staggered"), Qt::CaseInsensitive) == 0) return true;
    return std::nullopt;
}

// The whole text must match, with no spaces trimmed: "YES" is true, " yes" is refused.
std::optional<bool> switchOf(const QString& text) {
    for (const char* on : {"1", "yes", "true"})
        if (text.compare(QLatin1String(on), Qt::CaseInsensitive) == 0) return true;
    for (const char* off : {"0", "no", "false"})
        if (text.compare(QLatin1String(off), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

// Spaces around the number pass, as decimalOf allows them; 0 and 20 are refused.
std::optional<int> brightnessOf(const QString& text) {
    const std::optional<std::int32_t> position = decimalOf(text);
    if (!position || *position < kLeastBrightness || *position > kMostBrightness)
        return std::nullopt;
    return *position;
}

std::optional<TColor> panelLineOf(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch match = hex.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const uint rgb = match.captured(1).toUInt(nullptr, 16);
    // For "#FF8000" the shifts give red 255, green 128 and blue 0. Six digits fill 24 bits at
    // most, so red needs no mask.
    return TColor::fromRgb(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                           static_cast<int>(rgb & 0xFF));
}

std::optional<PaletteKind> paletteOf(const QString& text) {
    if (text.compare(QStringLiteral("frequent"), Qt::CaseInsensitive) == 0)
        return PaletteKind::Frequent;
    if (text.compare(QStringLiteral("perceptual"), Qt::CaseInsensitive) == 0)
        return PaletteKind::Perceptual;
    return std::nullopt;
}

namespace {

// Reads a setting's text and stores the value; returns whether the text was one.
using SettingReader = std::function<bool(JobSettings&, const QString&)>;

// Hides the value's type behind one signature, so that readers of different types fit in one
// table. Both functions are captured by copy because the returned reader outlives this call.
template <class Read, class Store> SettingReader reader(Read read, Store store) {
    return [=](JobSettings& settings, const QString& text) {
        const auto value = read(text);
        // Tests whether there is a value, not the value itself: a false from "aligned" or "no" is
        // stored like any other.
        if (value) store(settings, *value);
        return value.has_value();
    };
}

// Accepts every text, so a setting read through it is never refused here.
std::optional<QString> asWritten(const QString& text) {
    return text;
}

} // namespace

QString notAValueMessage(const QString& shown, const QString& text, const QString& expected) {
    // One call fills all three places at once, so a "%1" inside the user's text is shown as typed
    // and not filled in.
    return QStringLiteral("%1: \"%2\" is not %3").arg(shown, text, expected);
}

std::optional<QString> readSetting(JobSettings& settings, const QString& name, const QString& text,
                                   const QString& shown) {
    struct Setting {
        SettingReader read;
        const char* expected;
    };
    // Shared by all calls, so the stores capture nothing and get the job's settings as an
    // argument. Names must match exactly, case included, unlike the words some settings take as
    // values.
    static const std::map<QString, Setting> settingsByName = {
        {QStringLiteral("mark"),
         {reader(asWritten, [](JobSettings& s, const QString& v) { s.mark = v; }), ""}},
        // The count is kept as typed and checked with each job, as the window checks it.
        {QStringLiteral("count"),
         {reader(asWritten, [](JobSettings& s, const QString& v) { s.count = v; }), ""}},
        {QStringLiteral("from"),
         {reader(cornerOf, [](JobSettings& s, SelectionCorner c) { s.from = c; }), "X,Y"}},
        {QStringLiteral("to"),
         {reader(cornerOf, [](JobSettings& s, SelectionCorner c) { s.to = c; }), "X,Y"}},
        {QStringLiteral("style"),
         {reader(staggeredOf, [](JobSettings& s, bool on) { s.staggered = on; }),
          "aligned or staggered"}},
        {QStringLiteral("reverse"),
         {reader(switchOf, [](JobSettings& s, bool on) { s.reverse = on; }),
          "1/0, yes/no or true/false"}},
        {QStringLiteral("mirror"),
         {reader(switchOf, [](JobSettings& s, bool on) { s.mirror = on; }),
          "1/0, yes/no or true/false"}},
        {QStringLiteral("brightness"),
         {reader(brightnessOf, [](JobSettings& s, int position) { s.brightness = position; }),
          "1 to 19"}},
        {QStringLiteral("panel_line"),
         {reader(panelLineOf, [](JobSettings& s, TColor color) { s.panelLine = color; }),
          "a colour RRGGBB or #RRGGBB"}},
        {QStringLiteral("palette"),
         {reader(paletteOf, [](JobSettings& s, PaletteKind kind) { s.palette = kind; }),
          "frequent or perceptual"}},
    };
    const auto setting = settingsByName.find(name);
    if (setting == settingsByName.end())
        return notAValueMessage(shown, text, QStringLiteral("a setting"));
    if (setting->second.read(settings, text)) return std::nullopt;
    return notAValueMessage(shown, text, QLatin1String(setting->second.expected));
}
