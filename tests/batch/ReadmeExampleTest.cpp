// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "BatchProgram.h"
#include "platform/image/Bitmap.h"
#include "support/BmpFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The README's squadron example run exactly as it is printed there: its command lines and its
// jobs file are read from the README itself, so the two cannot drift apart.

namespace {

// The body of the first fenced block of `language` after `from` in the text.
QString fencedBlock(const QString& text, const QString& language, qsizetype from) {
    const QString opening = QStringLiteral("```") + language + QLatin1Char('\n');
    const qsizetype start = text.indexOf(opening, from);
    if (start < 0) return {};
    const qsizetype body = start + opening.size();
    return text.mid(body, text.indexOf(QStringLiteral("```"), body) - body);
}

TEST(ReadmeExample, TheSquadronExampleRunsAsPrinted) {
    QFile readme(QStringLiteral(GORVIK_TEST_DATA_DIR "/../../README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype section = text.indexOf(QStringLiteral("## A squadron from the command line"));
    ASSERT_GE(section, 0);
    const QStringList commands =
        fencedBlock(text, QStringLiteral("sh"), section).split(u'\n', Qt::SkipEmptyParts);
    const QString csv = fencedBlock(text, QStringLiteral("csv"), section);
    ASSERT_EQ(commands.size(), 2);
    ASSERT_TRUE(csv.startsWith(QStringLiteral("skin,")));

    // The files the example names: the marks, and the skins of the command line and the CSV.
    QTemporaryDir dir;
    const auto path = [&](const QString& name) { return dir.filePath(name); };
    writeBmp24(path("kill.bmp"), 24, 16, [](int x, int y) {
        return x + y == 0 ? TColor(0x00FF00FF) : TColor::fromRgb(10 * x, 200 - 9 * y, 40);
    });
    writeBmp24(path("gold_star.bmp"), 20, 20, [](int x, int y) {
        return x + y == 0 ? TColor(0x00000000) : TColor::fromRgb(255, 180 + 3 * y, 9 * x);
    });
    ASSERT_TRUE(writeBytes(path("squadron.csv"), csv.toUtf8()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pilots")));
    QStringList outputs;
    for (const QString& line : csv.split(u'\n', Qt::SkipEmptyParts).mid(1)) {
        const QString skin = line.section(u',', 0, 0);
        writeBmp24(path(skin), 960, 200, patternColor);
        outputs.append(QStringLiteral("marked/") +
                       skin.section(u'/', -1).replace(QStringLiteral(".bmp"), "_marked.bmp"));
    }
    writeBmp24(path("alpha.bmp"), 960, 200, patternColor);
    outputs.append(QStringLiteral("alpha_marked.bmp"));
    ASSERT_FALSE(QFile::exists(path("marked"))) << "the example makes its output folder";

    for (QString command : commands) {
        SCOPED_TRACE(command.toStdString());
        command = command.section(u'#', 0, 0); // the comment naming the output
        QStringList arguments = command.split(u' ', Qt::SkipEmptyParts);
        ASSERT_EQ(arguments.takeFirst(), QStringLiteral("gorvik-batch"));
        const BatchRun batch = runBatchProgram(arguments, dir.path());
        EXPECT_EQ(batch.status, 0) << batch.errors.toStdString();
    }
    for (const QString& output : outputs) {
        TBitmap written;
        written.loadFromFile(path(output));
        EXPECT_EQ(written.pixelFormat(), TPixelFormat::pf8bit) << output.toStdString();
        EXPECT_EQ(written.width(), 960) << output.toStdString();
    }
}

} // namespace
