// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/Progress.h"

#include <cerrno>
#include <chrono>
#include <cmath>

namespace {

QString duration(double seconds) {
    if (seconds < 9.95) return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
    const long long whole = std::llround(seconds);
    if (whole < 60) return QStringLiteral("%1 s").arg(whole);
    QString minutes =
        QStringLiteral("%1:%2").arg(whole / 60 % 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
    if (whole < 3600) return minutes;
    return QStringLiteral("%1:%2").arg(whole / 3600).arg(minutes.rightJustified(5, u'0'));
}

} // namespace

bool printText(std::FILE* stream, const QString& text) {
    errno = 0;
    const bool put = std::fputs(text.toLocal8Bit().constData(), stream) >= 0;
    return std::fflush(stream) == 0 && put && !std::ferror(stream);
}

QString progressLine(int done, int total, int failed, double seconds) {
    QString line = QStringLiteral("[%1/%2] %3 failed, %4")
                       .arg(done)
                       .arg(total)
                       .arg(failed)
                       .arg(duration(seconds));
    // The jobs so far tell the pace of the rest.
    if (done > 0 && done < total)
        line += QStringLiteral(", about %1 left").arg(duration(seconds / done * (total - done)));
    return line;
}

Progress::Progress(std::FILE* stream, int total, bool live, bool quiet)
    : stream_(stream), total_(total), live_(live && !quiet), quiet_(quiet) {
    clock_.start();
    if (live_) {
        const std::lock_guard lock(mutex_);
        redraw();
        ticker_ = std::jthread([this](const std::stop_token& stop) { tick(stop); });
    }
}

Progress::~Progress() {
    finish();
}

void Progress::finish() {
    if (ticker_.joinable()) {
        ticker_.request_stop();
        ticker_.join();
    }
    const std::lock_guard lock(mutex_);
    if (drawn_ > 0)
        printText(stream_, QLatin1Char('\r') + QString(drawn_, u' ') + QLatin1Char('\r'));
    drawn_ = 0;
}

// Blanks out the progress line first: the line printed starts where it started.
void Progress::printAbove(const QString& line) {
    QString text = line;
    if (drawn_ > 0) {
        text = QLatin1Char('\r') + text.leftJustified(drawn_, u' ');
        drawn_ = 0;
    }
    printText(stream_, text + QLatin1Char('\n'));
}

// Carriage return and spaces over what is left of a longer line, no terminal control codes: any
// terminal and console shows it the same.
void Progress::redraw() {
    const QString line = progressLine(done_, total_, failed_, seconds());
    printText(stream_, QLatin1Char('\r') + line.leftJustified(drawn_, u' '));
    drawn_ = std::max(drawn_, line.size());
}

void Progress::tick(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        ticked_.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
        if (!stop.stop_requested()) redraw();
    }
}
