// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/ShellWords.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The shell reads the line back as the words written, however hostile they are.
TEST(ShellWords, TheShellReadsTheWordsBack) {
    const QStringList words{QStringLiteral("plain"),
                            QStringLiteral("two words"),
                            QStringLiteral("it's"),
                            QStringLiteral("''"),
                            QStringLiteral("$HOME `id` $(id) \\n \\"),
                            QStringLiteral("*.bmp ?"),
                            QStringLiteral("~"),
                            QStringLiteral("a;b&c|d>e<f"),
                            QStringLiteral("line\nbreak"),
                            QString(),
                            QStringLiteral("J\u00E4ger \u00D7 2")};
    QProcess shell;
    // printf repeats its format for each word: each word comes back ended by a NUL.
    shell.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + shellLine(words, Shell::posix)});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.exitCode(), 0);
    QStringList read = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
    ASSERT_EQ(read.takeLast(), QString());
    EXPECT_EQ(read, words);
}

} // namespace
