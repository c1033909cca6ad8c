// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// The Windows gorvik-batch.exe under wine on a squadron, run again and again: with several jobs at
// once each job thread starts and ends the threads its pixel work shares out to, and every run
// must end well and write the files the Linux build writes, byte for byte. GORVIK_WINDOWS_BATCH
// names the gorvik-batch.exe (tools/windows names the zip's); without it the test is skipped.
// GORVIK_SQUADRON_RUNS sets the runs of each number of jobs at once (10 unless set).

#include "support/BmpFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// Wine shows the machine's root as drive Z:.
QString windowsName(const QString& path) {
    return QStringLiteral("Z:") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

struct Finished {
    bool normalExit = false;
    int status = -1;
    QString errors;
};

Finished runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(120000);
    if (!ended) process.kill();
    Finished finished;
    finished.normalExit = ended && process.exitStatus() == QProcess::NormalExit;
    finished.status = process.exitCode();
    finished.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return finished;
}

// Every file of a folder, by name.
std::map<QString, QByteArray> filesIn(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files[name] = fileBytes(folder + QLatin1Char('/') + name);
    return files;
}

TEST(WineSquadron, EveryRunEndsWellWithTheLinuxBuildsFiles) {
    const QString exe = qEnvironmentVariable("GORVIK_WINDOWS_BATCH");
    if (exe.isEmpty()) GTEST_SKIP() << "GORVIK_WINDOWS_BATCH names no Windows gorvik-batch.exe";
    if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
        GTEST_SKIP() << "needs wine installed";
    ASSERT_TRUE(QFileInfo(exe).isFile()) << exe.toStdString();
    const int runs = qEnvironmentVariableIsSet("GORVIK_SQUADRON_RUNS")
                         ? qEnvironmentVariableIntValue("GORVIK_SQUADRON_RUNS")
                         : 10;

    // Eight skins large enough for each job to share its work out to two workers or more, and
    // four small ones whose job threads end soon after they start: colours of their own at
    // every pixel, and a few flat areas.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    QStringList skins;
    for (int i = 0; i < 12; ++i) {
        const int side = i < 6 ? 1024 : i < 8 ? 2048 : 96;
        const QString skin = folder + QStringLiteral("/pilot%1.bmp").arg(i);
        writeBmp24(skin, side, side, [i](int x, int y) {
            return (x / 64 + y / 64 + i) % 5 == 0 ? TColor::fromRgb(40 * i, 90, 60)
                                                  : patternColor(x + 7 * i, y);
        });
        skins.append(skin);
    }
    writeBmp24(folder + QStringLiteral("/mark.bmp"), 9, 6, [](int x, int y) {
        return x + y == 0 ? TColor(0x00FF00FF) : TColor::fromRgb(200, 20 * y, 25 * x);
    });
    auto job = [&](const QString& out, bool windows) {
        auto name = [windows](const QString& path) { return windows ? windowsName(path) : path; };
        QStringList arguments{
            QStringLiteral("--mark"),    name(folder + QStringLiteral("/mark.bmp")),
            QStringLiteral("--from"),    QStringLiteral("3,2"),
            QStringLiteral("--to"),      QStringLiteral("90,60"),
            QStringLiteral("--count"),   QStringLiteral("9"),
            QStringLiteral("--out-dir"), name(out)};
        for (const QString& skin : skins)
            arguments.append(name(skin));
        return arguments;
    };

    const QString onLinux = folder + QStringLiteral("/linux");
    const Finished reference =
        runProgram(QStringLiteral(GORVIK_BATCH_PROGRAM), job(onLinux, false));
    ASSERT_TRUE(reference.normalExit && reference.status == 0) << reference.errors.toStdString();
    const std::map<QString, QByteArray> expected = filesIn(onLinux);
    ASSERT_EQ(expected.size(), 12u);

    for (const QStringList& parallel :
         {QStringList{QStringLiteral("-j"), QStringLiteral("3")}, QStringList()}) {
        const QString how =
            parallel.isEmpty() ? QStringLiteral("the default -j") : parallel.join(QLatin1Char(' '));
        int clean = 0;
        for (int run = 0; run < runs; ++run) {
            const QString out = folder + QStringLiteral("/windows%1").arg(run);
            const Finished windows =
                runProgram(QStringLiteral("wine"), QStringList{exe} + job(out, true) + parallel);
            const bool written = filesIn(out) == expected;
            EXPECT_TRUE(windows.normalExit && windows.status == 0 && written)
                << how.toStdString() << ", run " << run + 1 << ": status " << windows.status
                << (written ? "" : ", files not the Linux build's") << "\n"
                << windows.errors.toStdString();
            clean += windows.normalExit && windows.status == 0 && written;
            QDir(out).removeRecursively();
        }
        std::printf("%s: %d of %d runs clean\n", qPrintable(how), clean, runs);
    }
}

} // namespace
