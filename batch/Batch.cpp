// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/Batch.h"

#include "batch/Jobs.h"
#include "batch/Options.h"
#include "batch/ParallelJobs.h"
#include "batch/Report.h"
#include "batch/RunJob.h"
#include "imaging/Workers.h"

#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#ifndef GORVIK_VERSION
#define GORVIK_VERSION "unknown"
#endif

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int parallelJobsFor(const BatchOptions& options, const std::vector<Job>& jobs) {
    const int count = static_cast<int>(jobs.size());
    if (options.parallelJobs > 0) return std::min(options.parallelJobs, std::max(count, 1));
    if (count <= 1) return 1;
    QStringList skins;
    for (const Job& job : jobs)
        if (job.fault.isEmpty()) skins.append(job.skinPath);
    return defaultParallelJobs(count, largestSkinPixels(skins), usableCpuCount(),
                               physicalMemoryBytes());
}

} // namespace

int runBatch(const QStringList& arguments) {
    std::variant<BatchOptions, UsageError> parsed = parseOptions(arguments);
    if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
        print(
            stderr,
            QStringLiteral("gorvik-batch: %1\nTry \"gorvik-batch --help\".\n").arg(usage->message));
        return kUsageError;
    }
    const BatchOptions& options = std::get<BatchOptions>(parsed);
    if (options.help) {
        print(stdout, helpText());
        return kAllWritten;
    }
    if (options.version) {
        print(stdout, QStringLiteral("gorvik-batch %1\n").arg(QLatin1String(GORVIK_VERSION)));
        return kAllWritten;
    }

    QElapsedTimer clock;
    clock.start();
    std::variant<std::vector<Job>, QString> planned = planJobs(options);
    if (const QString* fault = std::get_if<QString>(&planned)) {
        print(stderr, QStringLiteral("gorvik-batch: %1\n").arg(*fault));
        return kSomeJobFailed;
    }
    const std::vector<Job>& jobs = std::get<std::vector<Job>>(planned);
    const RunSettings settings{options.bits, options.overwrite, options.dryRun};
    const int total = static_cast<int>(jobs.size());

    // Each worker takes the next job not yet taken; the lines come in the order jobs end.
    std::atomic<int> next = 0;
    std::mutex reporting;
    int finished = 0, written = 0;
    auto work = [&] {
        for (int index = next++; index < total; index = next++) {
            const JobOutcome outcome = runJob(jobs[index], settings);
            const std::lock_guard lock(reporting);
            ++finished;
            if (outcome.written) ++written;
            if (!outcome.written || !options.quiet)
                print(stderr,
                      jobLine(finished, total, jobs[index], outcome, options.bits, options.dryRun) +
                          QLatin1Char('\n'));
        }
    };
    {
        const int workerCount = parallelJobsFor(options, jobs);
        std::vector<std::jthread> workers;
        for (int w = 1; w < workerCount; ++w)
            workers.emplace_back(work);
        work();
    }
    if (!options.quiet)
        print(stderr, summaryLine(written, total - written,
                                  static_cast<double>(clock.nsecsElapsed()) / 1e9, options.dryRun) +
                          QLatin1Char('\n'));
    return written == total ? kAllWritten : kSomeJobFailed;
}
