// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// A private X server for one test, the programs that run on it, and the X tools that drive and
// watch them: xdotool for input and window lookup, xwd for screenshots.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

// A child process that is ended when its owner goes, whatever way the test leaves.
class ChildProcess {
public:
    ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    QProcess& process() { return process_; }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // A polite request first, then the hard stop when the child does not go within a second.
    void stop();

private:
    QProcess process_;
};

struct CommandResult {
    bool finished = false; // false when the command could not start or ran past its time
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return finished && exitCode == 0; }
};

// The tools the session needs that are not on the PATH, space-separated; empty when all are.
QString missingXTools();

// Decodes a ZPixmap screenshot written by xwd (TrueColor or DirectColor, 24 or 32 bits a
// pixel) into an RGB32 image; a null image when the data is not such a dump.
QImage decodeXwd(const QByteArray& dump);

class XSession {
public:
    // Starts Xvfb on a display number it picks itself and reports through a pipe, so parallel
    // sessions never race for a number. Its messages go to `logFile`; its one screen has
    // `screenSize` pixels.
    ::testing::AssertionResult start(const QString& logFile,
                                     const QString& screenSize = QStringLiteral("1280x1024"));

    QString display() const { return display_; }
    // The environment for a client of this server.
    QProcessEnvironment environment() const;
    // The environment for a Qt program shown on this server through xcb, with its home, its
    // settings and its runtime folder made below `folder`, and one screen pixel per layout
    // pixel whatever the caller's desktop asks for.
    QProcessEnvironment programEnvironment(const QString& folder) const;

    // Runs an X tool against this server and waits at most `timeoutMs` for it.
    CommandResult run(const QString& program, const QStringList& arguments,
                      int timeoutMs = 10000) const;
    CommandResult xdotool(const QStringList& arguments, int timeoutMs = 10000) const {
        return run(QStringLiteral("xdotool"), arguments, timeoutMs);
    }

    // The first viewable window whose name matches the regular expression, once one is there.
    std::optional<QString> waitForWindow(const QString& nameRegex, int timeoutMs) const;
    // True once no viewable window matches any more.
    bool waitForNoWindow(const QString& nameRegex, int timeoutMs) const;
    // The window's rectangle on the screen.
    std::optional<QRect> geometry(const QString& window) const;
    // The viewable windows on the root, by id and name.
    struct Window {
        QString id;
        QString name;
    };
    std::vector<Window> viewableWindows() const;
    // True once every viewable window on the root has one of the names given: a popup such as
    // a line edit's completion list takes the next click for itself while it is open.
    bool waitForOnlyWindows(const QStringList& names, int timeoutMs) const;
    // The names of every viewable window, for failure messages.
    QString viewableWindowNames() const;

    // Screenshot of one window's contents.
    QImage grab(const QString& window) const;

    // Pointer and keyboard through the XTEST extension; points are relative to `window`.
    ::testing::AssertionResult click(const QString& window, QPoint at) const;
    ::testing::AssertionResult drag(const QString& window, QPoint from, QPoint to) const;
    // Focuses the window, replaces the text of its focused line edit and presses Return.
    ::testing::AssertionResult typeLine(const QString& window, const QString& text) const;

private:
    ChildProcess server_;
    QString display_;
    QString root_;
};
