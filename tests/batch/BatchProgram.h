// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The built gorvik-batch run as a process, without a display: no DISPLAY, no Qt platform.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

// The program under test. The Windows build's tests run under wine, where the build's own path
// is not one the program can be started from: there it is the one beside the test program, where
// the build puts every program.
inline QString batchProgram() {
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/gorvik-batch.exe");
#else
    return QStringLiteral(GORVIK_BATCH_PROGRAM);
#endif
}

// A path as the program shows it, with the system's separators.
inline QString shown(const char* path) {
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}

// "Cannot open file "<name>". " and the system's words for a file that is not there. Windows
// words them by the system's language: there the message is checked up to them.
inline QString cannotOpenMessage(const QString& name) {
#ifdef Q_OS_WIN
    return QStringLiteral("Cannot open file \"%1\". ").arg(name);
#else
    return QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(name);
#endif
}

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
// the program, as a limit set by the shell would (where the system starts processes by forking).
inline BatchRun runWithoutDisplay(const QString& program, const QStringList& arguments,
                                  const QString& folder, const std::function<void()>& inChild = {},
                                  const BatchStreams& streams = {}) {
    QProcess process;
#ifdef Q_OS_UNIX
    if (inChild) process.setChildProcessModifier(inChild);
#else
    Q_ASSERT(!inChild);
#endif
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
#ifdef Q_OS_WIN
    // A console program's text ends its lines in CR LF there.
    run.errors.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    run.output.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    return run;
}

inline BatchRun runBatchProgram(const QStringList& arguments, const QString& folder,
                                const std::function<void()>& inChild = {},
                                const BatchStreams& streams = {}) {
    return runWithoutDisplay(batchProgram(), arguments, folder, inChild, streams);
}

// A command line as the user pastes it at a shell prompt.
inline BatchRun runShellLine(const QString& line, const QString& folder) {
    return runWithoutDisplay(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line}, folder);
}
