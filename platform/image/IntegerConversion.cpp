// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/IntegerConversion.h"

#include <limits>

namespace {

// Gives the value of an ASCII digit or letter in the base, else -1, which makes tryStrToInt refuse
// the whole text; digits of other scripts are refused too.
int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= '0' && u <= '9')
        value = u - '0';
    else if (u >= 'a' && u <= 'f')
        value = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        value = u - 'A' + 10;
    // In base 10 an 'a' has become 10 and is turned away here.
    return value < base ? value : -1;
}

} // namespace

std::optional<std::int32_t> tryStrToInt(QStringView text) {
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size && text[at] == u' ')
        ++at;

    bool negative = false;
    if (at < size && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }

    int base = 10;
    // The sign is already consumed, so "-$10" gives -16, while "$-10" fails at its '-'.
    if (at < size && (text[at] == u'$' || text[at] == u'x' || text[at] == u'X')) {
        base = 16;
        ++at;
    } else if (at + 1 < size && text[at] == u'0' &&
               (text[at + 1] == u'x' || text[at + 1] == u'X')) {
        base = 16;
        at += 2;
    }

    // The magnitude may reach 2^31 for the most negative value; anything past it cannot fit.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    const qsizetype firstDigit = at;
    for (; at < size; ++at) {
        const int digit = digitValue(text[at], base);
        if (digit < 0) return std::nullopt; // anything after the digits is refused
        magnitude = magnitude * base + digit;
        // Checked after every digit, so the next step computes at most 2^31 * 16 + 15 and a text
        // of any length cannot overflow 64 bits.
        if (magnitude > kLimit) return std::nullopt;
    }
    if (at == firstDigit) return std::nullopt; // no digits at all

    const std::int64_t value = negative ? -magnitude : magnitude;
    // Only +2^31 is caught here: "-2147483648" passes, "2147483648" and "$80000000" do not.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}
