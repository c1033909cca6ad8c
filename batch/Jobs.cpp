// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/Jobs.h"

#include "batch/JobsFile.h"
#include "imaging/SavedName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <set>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#endif

namespace {

// A path of the jobs file taken from the file's folder; one of the command line stays as it
// was written, so the messages name it that way.
QString fromFolder(const QDir* folder, const QString& path) {
    return path.isEmpty() || !folder ? path : QDir::cleanPath(folder->filePath(path));
}

// Applies the non-empty cells of a jobs-file line over the command line's settings; the
// message of the first value that cannot be read.
std::optional<QString> applyCells(const QStringList& columns, const QStringList& cells,
                                  JobSettings& settings) {
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QString& column = columns[c];
        const QString& cell = cells[c];
        if (cell.isEmpty() || column == u"skin" || column == u"output") continue;
        if (std::optional<QString> refused = readSetting(settings, column, cell, column))
            return refused;
    }
    return std::nullopt;
}

// What a job needs that neither the command line nor its line gave.
std::optional<QString> missingSetting(const Job& job) {
    if (job.skinShown.isEmpty()) return QStringLiteral("no skin given");
    if (job.settings.mark.isEmpty())
        return QStringLiteral("no mark given (--mark or a mark column)");
    if (!job.settings.from || !job.settings.to)
        return QStringLiteral("no selection given (--from and --to, or from and to columns)");
    return std::nullopt;
}

void nameOutput(Job& job, const QString& output, const QDir* base, const BatchOptions& options) {
    if (!output.isEmpty()) {
        job.outputShown = savedSkinName(output);
        job.outputPath = fromFolder(base, job.outputShown);
    } else {
        job.outputShown = derivedOutput(job.skinShown, options.suffix, options.outDir);
        // The output folder is the command line's, taken from the current folder.
        job.outputPath =
            options.outDir.isEmpty() ? fromFolder(base, job.outputShown) : job.outputShown;
    }
}

std::vector<Job> commandLineJobs(const BatchOptions& options) {
    std::vector<Job> jobs;
    for (const QString& skin : options.skins) {
        Job job;
        job.skinShown = skin;
        job.skinPath = skin;
        job.settings = options.settings;
        job.markPath = job.settings.mark;
        nameOutput(job, options.output, nullptr, options);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

std::variant<std::vector<Job>, QString> fileJobs(const BatchOptions& options) {
    QFile file(options.jobsFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot open file \"%1\". %2")
            .arg(QDir::toNativeSeparators(options.jobsFile), file.errorString());
    std::variant<JobsTable, QString> read = readJobsTable(QString::fromUtf8(file.readAll()));
    if (const QString* fault = std::get_if<QString>(&read))
        return QStringLiteral("%1: %2").arg(options.jobsFile, *fault);
    const JobsTable& table = std::get<JobsTable>(read);
    const QDir folder = QFileInfo(options.jobsFile).absoluteDir();
    const QString shownFile = QFileInfo(options.jobsFile).fileName();
    std::vector<Job> jobs;
    for (const JobsLine& line : table.lines) {
        Job job;
        job.origin = QStringLiteral("%1:%2").arg(shownFile).arg(line.number);
        job.settings = options.settings;
        job.fault = line.fault;
        QString output, lineMark;
        if (job.fault.isEmpty()) {
            const auto cell = [&](const char* column) {
                const qsizetype at = table.columns.indexOf(QLatin1String(column));
                return at < 0 ? QString() : line.cells[at];
            };
            job.skinShown = cell("skin");
            output = cell("output");
            lineMark = cell("mark");
            if (std::optional<QString> refused =
                    applyCells(table.columns, line.cells, job.settings))
                job.fault = *refused;
        }
        job.skinPath = fromFolder(&folder, job.skinShown);
        // A mark from the command line is taken from the current folder, one from the file
        // from the file's folder.
        job.markPath = lineMark.isEmpty() ? job.settings.mark : fromFolder(&folder, lineMark);
        nameOutput(job, output, &folder, options);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// The checks that look at all the jobs together: no two write one file, and no output is a
// file some job reads.
void checkOutputs(std::vector<Job>& jobs, const QString& jobsFile) {
    std::map<QString, const Job*> writers;
    for (Job& job : jobs) {
        if (!job.fault.isEmpty()) continue;
        const QString key = QFileInfo(job.outputPath).absoluteFilePath();
        if (const auto earlier = writers.find(key); earlier != writers.end()) {
            const Job& other = *earlier->second;
            job.fault =
                QStringLiteral("the output \"%1\" is also the output of %2")
                    .arg(job.outputShown, other.origin.isEmpty() ? other.skinShown : other.origin);
            continue;
        }
        writers.emplace(key, &job);
    }
    std::set<QString> inputs;
    for (const Job& job : jobs)
        for (const QString& input : {job.skinPath, job.markPath, jobsFile})
            if (std::optional<QString> identity = fileIdentity(input)) inputs.insert(*identity);
    for (Job& job : jobs) {
        if (!job.fault.isEmpty()) continue;
        if (std::optional<QString> identity = fileIdentity(job.outputPath);
            identity && inputs.contains(*identity))
            job.fault = QStringLiteral("the output \"%1\" is an input; an input is never replaced")
                            .arg(job.outputShown);
    }
}

} // namespace

QString derivedOutput(const QString& skin, const QString& suffix, const QString& outDir) {
    const QFileInfo info(skin);
    QString name = info.fileName();
    const QString extension = QStringLiteral(".bmp");
    if (name.endsWith(extension, Qt::CaseInsensitive)) name.chop(extension.size());
    name = savedSkinName(name + suffix + extension);
    if (!outDir.isEmpty()) return QDir(outDir).filePath(name);
    // Beside the skin, written the way the skin was.
    const qsizetype slash = skin.size() - info.fileName().size();
    return skin.left(slash) + name;
}

std::optional<QString> fileIdentity(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
#if defined(__unix__) || defined(__APPLE__)
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
    return QStringLiteral("%1:%2")
        .arg(static_cast<qulonglong>(status.st_dev))
        .arg(static_cast<qulonglong>(status.st_ino));
#else
    // Without device and inode numbers, the path with every link resolved; names differing in
    // case name one file.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return std::nullopt;
    return canonical.toLower();
#endif
}

std::variant<std::vector<Job>, QString> planJobs(const BatchOptions& options) {
    std::variant<std::vector<Job>, QString> planned =
        options.jobsFile.isEmpty() ? commandLineJobs(options) : fileJobs(options);
    if (auto* jobs = std::get_if<std::vector<Job>>(&planned)) {
        for (Job& job : *jobs)
            if (job.fault.isEmpty())
                if (std::optional<QString> missing = missingSetting(job)) job.fault = *missing;
        checkOutputs(*jobs, options.jobsFile);
    }
    return planned;
}
