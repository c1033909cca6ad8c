// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// libFuzzer target: the text of the kill count box. tryStrToInt must agree with a plain
// reference that works on the characters: strip, sign, prefix, digits, then a range test that
// compares the digit string with the limit's digits.
#include "platform/image/IntegerConversion.h"

#include <QString>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool isDecimalDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c) {
    return isDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

std::optional<std::int32_t> referenceStrToInt(const std::u16string& text) {
    std::size_t at = text.find_first_not_of(u' ');
    if (at == std::u16string::npos) return std::nullopt;
    bool negative = false;
    if (text[at] == u'-' || text[at] == u'+') negative = text[at++] == u'-';

    const std::u16string rest = text.substr(at);
    bool hex = false;
    std::u16string digits;
    if (rest.starts_with(u"0x") || rest.starts_with(u"0X")) {
        hex = true;
        digits = rest.substr(2);
    } else if (rest.starts_with(u"$") || rest.starts_with(u"x") || rest.starts_with(u"X")) {
        hex = true;
        digits = rest.substr(1);
    } else {
        digits = rest;
    }
    if (digits.empty()) return std::nullopt;

    std::string ascii; // lower case, leading zeros dropped
    for (char16_t c : digits) {
        if (!(hex ? isHexDigit(c) : isDecimalDigit(c))) return std::nullopt;
        const char narrow = static_cast<char>(c >= u'A' && c <= u'F' ? c - u'A' + u'a' : c);
        if (ascii.empty() && narrow == '0') continue;
        ascii.push_back(narrow);
    }
    // The largest magnitude of each sign, written out: a longer digit string is larger, one of
    // the same length compares as text.
    const std::string limit =
        hex ? (negative ? "80000000" : "7fffffff") : (negative ? "2147483648" : "2147483647");
    if (ascii.size() > limit.size() || (ascii.size() == limit.size() && ascii > limit))
        return std::nullopt;
    if (ascii.empty()) return 0;

    long long magnitude = 0; // fits: at most 2^31 here
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), magnitude, hex ? 16 : 10);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

void compare(const std::u16string& text) {
    const QStringView view(text.data(), static_cast<qsizetype>(text.size()));
    if (tryStrToInt(view) != referenceStrToInt(text)) std::abort();
}

} // namespace

// The bytes are read two ways. As UTF-16 code units, two bytes each, low byte first: every code
// unit is reachable, lone surrogates and non-ASCII digits among them. As Latin-1, one byte a
// character: the plain-text seeds and the byte strings that libFuzzer copies in from the
// comparisons are then the text itself, so the short ASCII cases are found at once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    compare(units);
    compare(std::u16string(data, data + size));
    return 0;
}
