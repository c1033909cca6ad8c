// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/IntegerConversion.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char16_t* text;
    // No value means that the text must be refused, which keeps a refusal apart from a valid 0.
    std::optional<std::int32_t> expected;
};

TEST(IntegerConversion, AcceptsExactlyTheWholeNumberForms) {
    // Spaces may lead but not trail, and a sign comes before the hexadecimal prefix, so "-$10" is
    // -16. The range is that of a signed 32-bit integer in either base: "$FFFFFFFF" is refused and
    // does not wrap round to -1.
    const Case cases[] = {
        {u"1", 1},
        {u"  42", 42},
        {u"+7", 7},
        {u"-7", -7},
        {u"   -0", 0},
        {u"$1F", 31},
        {u"x10", 16},
        {u"X10", 16},
        {u"0x1f", 31},
        {u"0XFF", 255},
        {u"-$10", -16},
        {u"2147483647", 2147483647},
        {u"-2147483648", INT32_MIN},
        {u"$7FFFFFFF", 2147483647},
        {u"007", 7},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"7 ", std::nullopt},
        {u"1a", std::nullopt},
        {u"2147483648", std::nullopt},
        {u"-2147483649", std::nullopt},
        {u"99999999999999999999", std::nullopt},
        {u"$FFFFFFFF", std::nullopt},
        {u"$", std::nullopt},
        {u"0x", std::nullopt},
        {u"+", std::nullopt},
        {u"- 1", std::nullopt},
        {u"\t1", std::nullopt},
        {u"1.5", std::nullopt},
        {u"$G", std::nullopt},
        {u"0b1", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Comparing optionals checks acceptance and value at once; the quotes make blanks in a
        // failing text visible.
        EXPECT_EQ(tryStrToInt(text), c.expected) << '"' << text.toStdString() << '"';
    }
}

} // namespace
