// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "BatchProgram.h"
#include "support/BmpFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

// On a terminal gorvik-batch shows one line that redraws itself, with the failures above it;
// elsewhere one line a job.

namespace {

struct Printed {
    int status = -1;
    QString errors;
};

// Runs gorvik-batch with its standard error on a pseudo-terminal, or on a pipe.
Printed runOn(bool terminal, const QStringList& arguments, const QString& folder) {
    if (!terminal) {
        const BatchRun run = runBatchProgram(arguments, folder);
        return {run.status, run.errors};
    }
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setChildProcessModifier([slave] { dup2(slave, STDERR_FILENO); });
    process.start(QStringLiteral(GORVIK_BATCH_PROGRAM), arguments);
    ::close(slave);
    fcntl(master, F_SETFL, O_NONBLOCK);
    QByteArray bytes;
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, got);
    };
    // Read while it runs, so a full terminal buffer never holds it up.
    while (!process.waitForFinished(50))
        drain();
    drain();
    ::close(master);
    Printed printed{process.exitCode(), QString::fromLocal8Bit(bytes)};
    printed.errors.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); // the terminal's newline
    return printed;
}

TEST(Progress, ATerminalGetsOneLineThatRedrawsItselfElsewhereOneLineAJob) {
    QTemporaryDir dir;
    writeBmp24(dir.filePath("mark.bmp"), 8, 5, [](int x, int y) {
        return x + y == 0 ? TColor(0x00FF00FF) : TColor::fromRgb(30 * x, 40 * y, 200);
    });
    for (const char* skin : {"a.bmp", "b.bmp", "c.bmp"})
        writeBmp24(dir.filePath(skin), 40, 30, patternColor);
    ASSERT_TRUE(writeBytes(dir.filePath("text.bmp"), "not a picture"));
    ASSERT_TRUE(writeBytes(dir.filePath("squadron.csv"),
                           "skin,count\na.bmp,2\nb.bmp,3\ntext.bmp,1\nc.bmp,zero\nc.bmp,4\n"));
    const QStringList command{"--jobs", "squadron.csv", "--mark",    "mark.bmp", "--from", "1,1",
                              "--to",   "39,29",        "--dry-run", "-j",       "2"};

    struct Case {
        bool terminal, quiet;
        bool progressLine, jobLines, summary;
    };
    const Case cases[] = {
        {true, false, true, false, true},
        {true, true, false, false, false},
        {false, false, false, true, true},
        {false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.terminal ? "terminal" : "pipe") << (c.quiet ? ", quiet" : ""));
        const Printed printed = runOn(
            c.terminal, command + (c.quiet ? QStringList{"--quiet"} : QStringList()), dir.path());
        EXPECT_EQ(printed.status, 1);
        const std::string all = printed.errors.toStdString();
        // The fault found up front and the one found running are always said, on lines of
        // their own.
        EXPECT_TRUE(printed.errors.startsWith(
            QStringLiteral("squadron.csv:5: c.bmp: count: \"zero\" is not a number of marks")))
            << all;
        EXPECT_TRUE(printed.errors.contains(
            QRegularExpression(QStringLiteral("(^|\n|\r *\r?)\\[\\d/4\\] squadron.csv:4: "
                                              "text.bmp: Stream read error\n"))))
            << all;
        // Redrawn in place: a carriage return, no newline, and the last state before the
        // summary.
        EXPECT_EQ(printed.errors.contains(QStringLiteral("\r[0/4] 0 failed, 0.")), c.progressLine)
            << all;
        EXPECT_EQ(printed.errors.contains(QStringLiteral("\r[4/4] 1 failed, ")), c.progressLine)
            << all;
        EXPECT_EQ(printed.errors.count(QStringLiteral(" -> ")), c.jobLines ? 3 : 0) << all;
        EXPECT_EQ(printed.errors.endsWith(QLatin1Char('\n')), true) << all;
        const QString last = printed.errors.section(u'\n', -2, -2);
        EXPECT_EQ(last.contains(QStringLiteral("5 jobs: 3 would be written, 2 failed, ")),
                  c.summary)
            << all;
    }
}

} // namespace
#endif
