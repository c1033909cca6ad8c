// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/ShellWords.h"

#include <gtest/gtest.h>

namespace {

// Plain words stand as they are; others are quoted so that each shell gives the word back.
TEST(ShellWords, QuotedForEachShell) {
    const struct {
        const char* name;
        QString word, posix, cmd;
    } cases[] = {
        {"option", "--from", "--from", "--from"},
        {"negative corner", "-20,5", "-20,5", "-20,5"},
        {"path", "/skins/a_1.bmp", "/skins/a_1.bmp", "/skins/a_1.bmp"},
        {"Windows path", "C:\\skins\\a.bmp", "'C:\\skins\\a.bmp'", "C:\\skins\\a.bmp"},
        {"blank", "/my skins/a.bmp", "'/my skins/a.bmp'", "\"/my skins/a.bmp\""},
        {"single quote", "pilot's.bmp", "'pilot'\\''s.bmp'", "\"pilot's.bmp\""},
        {"the shells' specials", "a&b|c$d`e;f(g)*h", "'a&b|c$d`e;f(g)*h'", "\"a&b|c$d`e;f(g)*h\""},
        {"a home folder's tilde", "~/a.bmp", "'~/a.bmp'", "\"~/a.bmp\""},
        {"empty", "", "''", "\"\""},
        {"backslashes before a double quote and at the end", "a\\\"b\\", "'a\\\"b\\'",
         "\"a\\\\\\\"b\\\\\""},
        {"letters of other scripts", QStringLiteral("J\u00E4ger.bmp"),
         QStringLiteral("'J\u00E4ger.bmp'"), QStringLiteral("\"J\u00E4ger.bmp\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as std::string so that a failure prints the words as text.
        EXPECT_EQ(shellQuoted(c.word, Shell::posix).toStdString(), c.posix.toStdString());
        EXPECT_EQ(shellQuoted(c.word, Shell::windowsCmd).toStdString(), c.cmd.toStdString());
    }
    // Words are quoted one by one and then joined with a blank, so the blank inside "a b" stays
    // distinct from those between words.
    EXPECT_EQ(shellLine({"gorvik-batch", "a b", "c"}, Shell::posix),
              QStringLiteral("gorvik-batch 'a b' c"));
}

} // namespace
