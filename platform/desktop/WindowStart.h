// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// What the window program settles before Qt starts: the two options it answers, a display it
// can be shown on, and the threads its window needs. Qt meets neither a missing display nor a
// refused thread well: it aborts without a display, and it waits for good on a thread it could
// not start.

#include "platform/system/Threads.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <optional>

// Answers --help and --version (-h, -V) on `out`, and refuses a start without a display with
// one line on `err`. Returns the exit status where the program ends here: 0 for an answer, 1
// for a refusal or an answer that could not be written. Every other argument is left alone.
std::optional<int> answerBeforeWindow(int argc, const char* const* argv, std::FILE* out,
                                      std::FILE* err);

// Whether Qt's platform can be had where `platform` (QT_QPA_PLATFORM, a list split by ';', empty
// for the default) is asked for: X needs DISPLAY, Wayland WAYLAND_DISPLAY; the platforms that
// draw elsewhere (offscreen, vnc, ...) need neither. Windows and macOS always have theirs.
bool displayAvailable(const QByteArray& platform, const QByteArray& x, const QByteArray& wayland);

// The threads Qt starts for the window beside the main one: the X connection's event reader,
// the accessibility bridge's bus connection, the file dialog's reader of file details and at
// least one of the pool the raster engine shares its drawing out to. A message box alone needs
// the first two. (No documented setting keeps the bridge from its bus thread:
// QT_ACCESSIBILITY=0 and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=0 leave it running.)
constexpr int kWindowThreads = 4;
constexpr int kMessageBoxThreads = 2;

// How many threads, up to `most`, can run at once beside the calling one: each is started and
// kept waiting until the last has been tried, then all are let go and joined.
int startableThreads(int most, const ThreadStart& start = startSystemThread);

// The threads the window takes at most where the system gives all it asks for: Qt's, a pool
// thread for each processor, and the program's own workers beside the main thread (at most 7).
int threadsToCheck();

// Where fewer than threadsToCheck() threads could be had but at least kWindowThreads: the
// raster engine's pool is held to one thread, started at once and kept, and the program's own
// pixel work to the cores whose workers the threads left can run (at least the main thread),
// so that no thread Qt waits for is ever refused.
struct ThreadLimits {
    int drawingPool = 1;
    int workerCores = 1;
};
std::optional<ThreadLimits> threadLimits(int startable);

// The refusal when fewer than kWindowThreads could be had.
QString tooFewThreadsMessage(int startable);
