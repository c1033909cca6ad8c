// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// One job of the save's pipeline per process, so that it can be timed side by side with other
// tools doing the same job as whole processes (bench/peers/):
//   gorvik_pipeline start                 the process start alone
//   gorvik_pipeline load IN.bmp           the skin read as the skin button reads it
//   gorvik_pipeline census IN.bmp         the load, then the colour census and its ranking
//   gorvik_pipeline save IN.bmp OUT.bmp [MARK.bmp X1,Y1 X2,Y2 COUNT]
//                                         the load, then the whole save as the save button runs it,
//                                         without its windows; with a mark, the marks painted
//                                         first, COUNT of them in the selection from X1,Y1 to
//                                         X2,Y2, as the paint button paints them
//   gorvik_pipeline make-skin OUT.bmp     writes the generated 4096 x 4096 skin of about a
//                                         million colours the save benchmarks use
//   gorvik_pipeline stages IN.bmp OUT.bmp [RUNS]
//                                         the save's steps one by one, RUNS times (5 unless
//                                         told): the median time and the page faults of each
#include "GeneratedSkins.h"
#include "imaging/EightBitSkin.h"
#include "imaging/Workers.h"
#include "imaging/marks/PaintingRun.h"
#include "platform/system/Errors.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <vector>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// The skin as the skin button leaves it: read, then held in 24 bits.
std::unique_ptr<TBitmap> loadedSkin(const QString& file) {
    auto skin = std::make_unique<TBitmap>();
    skin->loadFromFile(file);
    skin->setPixelFormat(TPixelFormat::pf24bit);
    return skin;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Times the steps of one save and keeps every run's figures.
class StageClock {
public:
    template <typename Step> void time(const std::string& stage, Step step) {
        if (std::find(order_.begin(), order_.end(), stage) == order_.end()) order_.push_back(stage);
        const long faults = minorFaults();
        QElapsedTimer timer;
        timer.start();
        step();
        milliseconds_[stage].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        faults_[stage].push_back(static_cast<double>(minorFaults() - faults));
    }

    void print() const {
        std::printf("%-14s %10s %10s %10s %12s\n", "stage", "median ms", "min ms", "max ms",
                    "page faults");
        for (const std::string& stage : order_) {
            const auto [median, low, high] = spread(milliseconds_.at(stage));
            std::printf("%-14s %10.1f %10.1f %10.1f %12.0f\n", stage.c_str(), median, low, high,
                        std::get<0>(spread(faults_.at(stage))));
        }
    }

private:
    static std::tuple<double, double, double> spread(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return {values[values.size() / 2], values.front(), values.back()};
    }

    std::vector<std::string> order_;
    std::map<std::string, std::vector<double>> milliseconds_;
    std::map<std::string, std::vector<double>> faults_;
};

// The steps savenewClick takes, without its window: the census and ranking, the 8-bit copy, the
// write, the read back and its conversion, the second census.
void timeStages(const QString& in, const QString& out, int runs) {
    StageClock clock;
    WorkerSet set;
    for (int run = 0; run < runs; ++run) {
        std::unique_ptr<TBitmap> skin;
        clock.time("load", [&] { skin = loadedSkin(in); });
        const Workers workers(workersWithAllCores(*skin), set);
        std::optional<Tmakepalette> census;
        clock.time("census+rank", [&] { census.emplace(*skin, workers); });
        TBitmap eightBit;
        clock.time("nearest copy", [&] { eightBit = eightBitSkin(*skin, *census, {}, workers); });
        clock.time("write", [&] { eightBit.saveToFile(out); });
        clock.time("read back", [&] { readSavedFileBack(out, eightBit, *skin); });
        clock.time("conversion", [&] { takeSavedPixels(*skin, eightBit); });
        clock.time("second census", [&] { census.emplace(*skin, workers); });
    }
    clock.print();
}

// "X,Y" as a point, or nothing.
std::optional<std::pair<std::int64_t, std::int64_t>> pointOf(const char* text) {
    long long x = 0, y = 0;
    if (std::sscanf(text, "%lld,%lld", &x, &y) != 2) return std::nullopt;
    return std::pair<std::int64_t, std::int64_t>(x, y);
}

// The run of `count` marks in the selection from `from` to `to`.
PaintingRun runOf(const char* from, const char* to, const char* count) {
    const auto start = pointOf(from), end = pointOf(to);
    PaintingRun run;
    run.count = std::atoi(count);
    if (!start || !end || run.count < 1)
        throw EPlatformError(QStringLiteral("a run is a mark, X1,Y1, X2,Y2 and a count"));
    std::tie(run.startX, run.startY) = *start;
    std::tie(run.endX, run.endY) = *end;
    return run;
}

// The save as the save button runs it, without its windows: the marks painted, when asked, the
// census of the painted skin, the save with its read back, the census of the saved colours.
void save(const QString& in, const QString& out, const char* const* marking) {
    const std::unique_ptr<TBitmap> skin = loadedSkin(in);
    PaintedColors painted;
    if (marking) {
        TBitmap mark;
        mark.loadFromFile(QString::fromLocal8Bit(marking[0]));
        const PaintingRun run = runOf(marking[1], marking[2], marking[3]);
        if (!markFitsSelection(mark, run))
            throw EPlatformError(QStringLiteral("the mark does not fit the selection"));
        paintMarks(*skin, mark, run, &painted);
    }
    WorkerSet set;
    const Workers workers(workersWithAllCores(*skin), set);
    const Tmakepalette census(*skin, workers);
    EightBitSave how;
    how.workers = workers;
    saveEightBitSkin(*skin, census, painted, out, how);
    const Tmakepalette saved(*skin, workers);
}

} // namespace

int main(int argc, char** argv) {
    const std::string job = argc > 1 ? argv[1] : "";
    if (job == "start") return 0;
    if (argc < 3 || ((job == "save" || job == "stages") && argc < 4))
        return fail(QStringLiteral("usage: gorvik_pipeline start | load IN | census IN | save IN "
                                   "OUT [MARK X1,Y1 X2,Y2 COUNT] | stages IN OUT [RUNS]"));
    const QString in = QString::fromLocal8Bit(argv[2]);
    try {
        if (job == "load") {
            loadedSkin(in);
            return 0;
        }
        if (job == "census") {
            const std::unique_ptr<TBitmap> skin = loadedSkin(in);
            const Tmakepalette census(*skin, workersWithAllCores(*skin));
            return census.Count() > 0 ? 0 : 1;
        }
        if (job == "make-skin") {
            skin4096With1MColours().saveToFile(in);
            return 0;
        }
        const QString out = QString::fromLocal8Bit(argv[3]);
        if (job == "save") {
            save(in, out, argc >= 8 ? argv + 4 : nullptr);
            return 0;
        }
        if (job == "stages") {
            timeStages(in, out, argc > 4 ? std::max(1, std::atoi(argv[4])) : 5);
            return 0;
        }
    } catch (const EPlatformError& error) {
        return fail(error.message());
    } catch (const std::exception& error) {
        return fail(QString::fromLocal8Bit(error.what()));
    }
    return fail(QStringLiteral("unknown job %1").arg(QString::fromLocal8Bit(argv[1])));
}
