// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The built gorvik-batch run as a process, without a display: no DISPLAY, no Qt platform.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

struct BatchRun {
    int status = -1;
    QString errors; // standard error
    QString output; // standard output
};

// What the started process reads on its standard input, and the file its standard output goes
// to instead of the run's `output` (as a shell's "> /dev/full" would).
struct BatchStreams {
    QByteArray input;
    QString outputFile;
};

// Runs `program` in `folder` without a display. `inChild` runs in the started process before
// the program, as a limit set by the shell would.
inline BatchRun runWithoutDisplay(const QString& program, const QStringList& arguments,
                                  const QString& folder, const std::function<void()>& inChild = {},
                                  const BatchStreams& streams = {}) {
    QProcess process;
    if (inChild) process.setChildProcessModifier(inChild);
    if (!streams.outputFile.isEmpty()) process.setStandardOutputFile(streams.outputFile);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.write(streams.input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    BatchRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return run;
}

inline BatchRun runBatchProgram(const QStringList& arguments, const QString& folder,
                                const std::function<void()>& inChild = {},
                                const BatchStreams& streams = {}) {
    return runWithoutDisplay(QStringLiteral(GORVIK_BATCH_PROGRAM), arguments, folder, inChild,
                             streams);
}

// A command line as the user pastes it at a shell prompt.
inline BatchRun runShellLine(const QString& line, const QString& folder) {
    return runWithoutDisplay(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line}, folder);
}
