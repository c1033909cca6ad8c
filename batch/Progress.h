// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// What gorvik-batch says while its jobs run. On a terminal, one line that redraws itself in
// place (jobs done of all, failures so far, the time taken and the time still to go), with the
// failures printed above it as they come; elsewhere (a pipe, a file, a log) one line a job as
// it ends.

#include <QElapsedTimer>
#include <QString>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

// Writes the text to the stream in the local encoding and flushes it. Tells whether it was
// written; errno says why not.
bool printText(std::FILE* stream, const QString& text);

// The line drawn on a terminal: "[3/12] 1 failed, 8.2 s, about 24 s left". Before any job has
// ended, no time is guessed.
QString progressLine(int done, int total, int failed, double seconds);

class Progress {
public:
    // `live`: redraw one line (on a terminal); otherwise print `jobLine`s. `quiet`: only the
    // failures.
    Progress(std::FILE* stream, int total, bool live, bool quiet);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // A job has ended; `line` is its jobLine for the counter `finished` (from 1). A `note`
    // that is not empty follows it on a line of its own, also on a terminal, unless quiet.
    template <class Line> void jobEnded(bool failed, Line&& line, const QString& note = {}) {
        const std::lock_guard lock(mutex_);
        ++done_;
        if (failed) ++failed_;
        if (failed || (!quiet_ && !live_)) printAbove(line(done_));
        if (!note.isEmpty() && !quiet_) printAbove(note);
        if (live_) redraw();
    }

    // Takes the line away before the summary.
    void finish();

    double seconds() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

private:
    void printAbove(const QString& line);
    void redraw();
    void tick(const std::stop_token& stop);

    std::FILE* stream_;
    const int total_;
    const bool live_, quiet_;
    QElapsedTimer clock_;
    std::mutex mutex_;
    std::condition_variable_any ticked_;
    int done_ = 0, failed_ = 0;
    qsizetype drawn_ = 0; // the length of the line on the terminal
    std::jthread ticker_; // redraws each second while the jobs run, so the time moves on
};
