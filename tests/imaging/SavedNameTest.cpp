// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/EightBitSkin.h"

#include <gtest/gtest.h>

namespace {

// The suffix counts only in lower case and with something before it: "x.bmp" stays as it is, while
// ".bmp" alone becomes ".bmp.bmp" and an empty name becomes ".bmp".
TEST(SavedName, BmpIsAppendedUnlessTheNameEndsInExactlyBmp) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(C:\skins\red.bmp)", R"(C:\skins\red.bmp)"},
        {R"(C:\skins\red)", R"(C:\skins\red.bmp)"},
        {R"(C:\skins\red.BMP)", R"(C:\skins\red.BMP.bmp)"},
        {"x.bmp", "x.bmp"},
        {".bmp", ".bmp.bmp"},
        {"abcd", "abcd.bmp"},
        {"a", "a.bmp"},
        {"", ".bmp"},
        {"red.bmp.", "red.bmp..bmp"},
    };
    // toStdString makes EXPECT_EQ compare the text, since one side is then a std::string, not a
    // pointer.
    for (const auto& [chosen, saved] : cases)
        EXPECT_EQ(savedSkinName(QString::fromUtf8(chosen)).toStdString(), saved) << chosen;
}

} // namespace
