// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// The manual page of gorvik-batch, kept in packaging/man/, names exactly the options that
// --help lists, and every column of the jobs file.

#include "BatchProgram.h"
#include "batch/JobsFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// The options a text names: "--word", "-j", "-h" or "-V", not a hyphen inside a word.
std::set<QString> optionsNamed(const QString& text) {
    static const QRegularExpression option(
        QStringLiteral("(?<![\\w-])(--[a-z][a-z0-9-]*|-[jhV])\\b"));
    std::set<QString> options;
    for (auto match = option.globalMatch(text); match.hasNext();)
        options.insert(match.next().captured(1));
    return options;
}

TEST(ManPage, NamesTheOptionsOfHelpAndTheJobsColumns) {
    QFile page(QStringLiteral(GORVIK_BATCH_MAN_PAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << GORVIK_BATCH_MAN_PAGE;
    // roff writes a hyphen as \- and keeps \e for a backslash.
    const QString text = QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), "-");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const BatchRun help = runBatchProgram({QStringLiteral("--help")}, dir.path());
    ASSERT_EQ(help.status, 0);

    const std::set<QString> listed = optionsNamed(help.output);
    ASSERT_TRUE(listed.count(QStringLiteral("--mark")) && listed.count(QStringLiteral("-j")) &&
                listed.count(QStringLiteral("-V")));
    const std::set<QString> documented = optionsNamed(text);
    for (const QString& option : listed)
        EXPECT_TRUE(documented.count(option)) << "packaging/man/gorvik-batch.1.in does not name "
                                              << option.toStdString() << ", which --help lists";
    for (const QString& option : documented)
        EXPECT_TRUE(listed.count(option)) << "packaging/man/gorvik-batch.1.in names "
                                          << option.toStdString() << ", which --help does not";
    for (const QString& column : kJobsColumns) {
        const QRegularExpression bold(QStringLiteral("\\.BR? .*\\b%1\\b").arg(column));
        EXPECT_TRUE(bold.match(text).hasMatch())
            << "packaging/man/gorvik-batch.1.in does not name the column " << column.toStdString();
        EXPECT_TRUE(help.output.contains(column)) << column.toStdString();
    }
}

} // namespace
