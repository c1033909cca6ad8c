// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/Batch.h"

#include "batch/Jobs.h"
#include "batch/Options.h"
#include "batch/ParallelJobs.h"
#include "batch/Progress.h"
#include "batch/Report.h"
#include "batch/RunJob.h"
#include "imaging/EightBitSkin.h"
#include "imaging/Workers.h"
#include "platform/system/OperatingSystem.h"
#include "platform/system/SafeSave.h"
#include "platform/system/Version.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// --help and --version on standard output, which may be a full disk or a closed pipe: said on
// standard error then, with status 1, rather than claimed done.
int printAnswer(const QString& text, const char* what) {
    if (printText(stdout, text)) return kAllWritten;
    const QString reason = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
    printText(stderr, QStringLiteral("gorvik-batch: cannot write the %1 to standard output: %2\n")
                          .arg(QLatin1String(what), reason));
    return kAnswerNotWritten;
}

// The folder made with its parents, or the system's reason why it cannot be.
std::optional<QString> madeFolderFault(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()), error);
    if (!error) return std::nullopt;
    return QString::fromLocal8Bit(error.message());
}

int parallelJobsFor(const BatchOptions& options, const std::vector<const Job*>& jobs) {
    const int count = static_cast<int>(jobs.size());
    if (options.parallelJobs > 0) return std::min(options.parallelJobs, std::max(count, 1));
    if (count <= 1) return 1;
    QStringList skins;
    for (const Job* job : jobs)
        skins.append(job->skinPath);
    return defaultParallelJobs(count, largestSkinPixels(skins), usableCpuCount(),
                               physicalMemoryBytes());
}

// Whether the missing folder could be made with its parents: the nearest of them that exists
// is a folder this process may add to.
bool folderCouldBeMade(const QString& path) {
    QFileInfo nearest(QFileInfo(path).absoluteFilePath());
    while (!nearest.exists() && !nearest.isRoot())
        nearest = QFileInfo(nearest.absolutePath());
    return nearest.isDir() && nearest.isWritable() && nearest.isExecutable();
}

// The output folder of the command line: made when it is missing (with its parents); a dry run
// only checks that it could be. A file in its place is refused.
std::optional<QString> outDirFault(const BatchOptions& options, bool making) {
    if (options.outDir.isEmpty()) return std::nullopt;
    const QFileInfo folder(options.outDir);
    const QString shown = QDir::toNativeSeparators(options.outDir);
    if (std::optional<QString> system = systemFolderOf(options.outDir))
        return systemFolderMessage(QStringLiteral("--out-dir:"), options.outDir, *system);
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("--out-dir: \"%1\" is not a folder").arg(shown);
    if (!making || folder.exists()) return std::nullopt;
    std::optional<QString> unmade;
    if (!options.dryRun)
        unmade = madeFolderFault(options.outDir);
    else if (!folderCouldBeMade(options.outDir))
        unmade = QString();
    if (!unmade) return std::nullopt;
    const QString fault = QStringLiteral("--out-dir: cannot make the folder \"%1\"").arg(shown);
    return unmade->isEmpty() ? fault : fault + QStringLiteral(": ") + *unmade;
}

// The one output the command line names, checked with the command line: "-" is refused with
// the options, one among the system's devices here.
std::optional<QString> outputOptionFault(const BatchOptions& options) {
    if (options.output.isEmpty()) return std::nullopt;
    const QString saved = savedFileName(savedSkinName(options.output));
    if (std::optional<QString> system = systemFolderOf(saved))
        return systemFolderMessage(QStringLiteral("--output"), options.output, *system);
    return std::nullopt;
}

// The line of a job found faulty before any job runs: where it comes from and why.
QString faultLine(const Job& job) {
    QString line = job.origin.isEmpty() ? QString() : job.origin + QStringLiteral(": ");
    if (!job.skinShown.isEmpty())
        line += QDir::toNativeSeparators(job.skinShown) + QStringLiteral(": ");
    return line + job.fault;
}

// Runs the jobs, `parallel` at once, each worker keeping its tables from one job to the next and
// each job sharing its pixel work out to the cores it is dealt. Returns how many were written.
int runJobs(const std::vector<const Job*>& jobs, const BatchOptions& options, int parallel,
            Progress& progress, const ThreadStart& startThread) {
    const int total = static_cast<int>(jobs.size());
    std::mutex dealing;
    CoreShare cores(usableCpuCount(), parallel, total);
    // Each worker takes the next job not yet taken; the lines come in the order jobs end.
    std::atomic<int> next = 0, written = 0;
    // Each job thread keeps its tables, its images' memory, its painted colours' bits and its
    // workers' threads from one job to the next, and ends those threads itself before it ends.
    auto work = [&] {
        KeptByJobThread kept(startThread);
        for (int index = next++; index < total; index = next++) {
            const Job& job = *jobs[static_cast<std::size_t>(index)];
            const std::int64_t pixels = skinPixels(job.skinPath);
            RunSettings settings{options.bits, options.overwrite, options.dryRun};
            {
                const std::lock_guard lock(dealing);
                settings.cores = cores.take(pixels);
            }
            const JobOutcome outcome = runJob(job, settings, kept);
            {
                const std::lock_guard lock(dealing);
                cores.giveBack(settings.cores);
            }
            if (outcome.written) ++written;
            progress.jobEnded(
                !outcome.written,
                [&](int finished) {
                    return jobLine(finished, total, job, outcome, options.bits, options.dryRun);
                },
                paletteHint(job, outcome, options.bits, options.dryRun));
        }
    };
    // Fewer job threads where the system gives fewer; this thread is always one.
    runOnNewThreads(
        parallel, [&](int) { work(); }, startThread);
    return written;
}

} // namespace

int runBatch(const QStringList& arguments, const ThreadStart& startThread) {
    std::variant<BatchOptions, UsageError> parsed = parseOptions(arguments);
    if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
        printText(
            stderr,
            QStringLiteral("gorvik-batch: %1\nTry \"gorvik-batch --help\".\n").arg(usage->message));
        return kUsageError;
    }
    const BatchOptions& options = std::get<BatchOptions>(parsed);
    if (options.help) return printAnswer(helpText(), "help");
    if (options.version)
        return printAnswer(QStringLiteral("gorvik-batch %1\n").arg(QLatin1String(kProgramVersion)),
                           "version");

    // Every setting is checked before any job runs: those of the command line stop everything,
    // a faulty job is reported and left out while the others run.
    MarkSizes marks;
    std::optional<QString> fault = commandLineFault(options, marks);
    if (!fault) fault = outputOptionFault(options);
    if (!fault) fault = outDirFault(options, false);
    if (fault) {
        printText(stderr, QStringLiteral("gorvik-batch: %1\n").arg(*fault));
        return kUsageError;
    }
    std::variant<std::vector<Job>, QString> planned = planJobs(options, marks);
    if (const QString* unreadable = std::get_if<QString>(&planned)) {
        printText(stderr, QStringLiteral("gorvik-batch: %1\n").arg(*unreadable));
        return kUsageError;
    }
    const std::vector<Job>& jobs = std::get<std::vector<Job>>(planned);
    std::vector<const Job*> runnable;
    for (const Job& job : jobs)
        if (job.fault.isEmpty())
            runnable.push_back(&job);
        else
            printText(stderr, faultLine(job) + QLatin1Char('\n'));
    if (!runnable.empty()) {
        if (std::optional<QString> unmade = outDirFault(options, true)) {
            printText(stderr, QStringLiteral("gorvik-batch: %1\n").arg(*unmade));
            return kUsageError;
        }
        if (options.dryRun && !options.quiet && !options.outDir.isEmpty() &&
            !QFileInfo::exists(options.outDir))
            printText(stderr, QStringLiteral("the folder \"%1\" would be made\n")
                                  .arg(QDir::toNativeSeparators(options.outDir)));
    }

    Progress progress(stderr, static_cast<int>(runnable.size()), isTerminal(stderr), options.quiet);
    const int written =
        runJobs(runnable, options, parallelJobsFor(options, runnable), progress, startThread);
    progress.finish();
    const int total = static_cast<int>(jobs.size());
    if (!options.quiet)
        printText(stderr,
                  summaryLine(written, total - written, progress.seconds(), options.dryRun) +
                      QLatin1Char('\n'));
    return written == total ? kAllWritten : kSomeJobFailed;
}
