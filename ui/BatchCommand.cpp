// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/BatchCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Turns the settings of a painting run into the words of a gorvik-batch command line, and finds
// the name to call that program by. The mark, the two points, the count and the skin are written
// for any run, the other options only when their settings ask for them. Words come back separate
// and unquoted, so a path with spaces is still one word.
const QString kBatchName = QStringLiteral("gorvik-batch");
#ifdef Q_OS_WIN
const QString kBatchFile = QStringLiteral("gorvik-batch.exe");
#else
const QString kBatchFile = kBatchName;
#endif

QString corner(std::int64_t x, std::int64_t y) {
    return QStringLiteral("%1,%2").arg(x).arg(y);
}

// RRGGBB, as a painting program writes a colour and the batch reads it.
QString rgbHex(TColor color) {
    // Two digits a channel, padded with zeros: 0, 128, 255 gives 0080FF, where unpadded digits
    // would run together as 080FF.
    return QStringLiteral("%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace

QStringList batchCommandWords(const BatchCommandRun& command) {
    const PaintingRun& run = command.run;
    QStringList words{command.program,
                      QStringLiteral("--mark"),
                      QDir::toNativeSeparators(command.mark),
                      QStringLiteral("--from"),
                      corner(run.startX, run.startY),
                      QStringLiteral("--to"),
                      corner(run.endX, run.endY),
                      QStringLiteral("--count"),
                      command.count};
    if (run.staggered) words << QStringLiteral("--style") << QStringLiteral("staggered");
    if (run.reverse) words << QStringLiteral("--reverse");
    if (run.mirror) words << QStringLiteral("--mirror");
    if (command.brightness != kUnchangedBrightness)
        words << QStringLiteral("--brightness") << QString::number(command.brightness);
    if (run.panelLines.detect)
        words << QStringLiteral("--panel-line") << rgbHex(run.panelLines.color);
    // The skin has no option name before it and goes last.
    words << QDir::toNativeSeparators(command.skin);
    return words;
}

QString batchProgramName() {
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(kBatchFile));
    // With no such file beside the running program, the bare name leaves the search to PATH.
    if (!beside.isFile()) return kBatchName;
    const QString found = QStandardPaths::findExecutable(kBatchName);
    // Canonical paths resolve links, so a link on PATH to the neighbouring file counts as that
    // file. Another copy on PATH does not, and the full path is given instead.
    if (!found.isEmpty() && QFileInfo(found).canonicalFilePath() == beside.canonicalFilePath())
        return kBatchName;
    return QDir::toNativeSeparators(beside.absoluteFilePath());
}
