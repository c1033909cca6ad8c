// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/Jobs.h"

#include "batch/JobsFile.h"
#include "imaging/EightBitSkin.h"
#include "platform/system/Errors.h"
#include "platform/system/OperatingSystem.h"
#include "platform/system/RegularFile.h"
#include "platform/system/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <map>
#include <set>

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

// The first fault of a job's own settings: what neither the command line nor its line gave,
// or a value the job cannot run with, named by the line's column or the command line's option.
std::optional<QString> settingFault(const Job& job, MarkSizes& marks) {
    if (job.skinShown.isEmpty()) return QStringLiteral("no skin given");
    const SettingName name = [&job](const QString& setting) {
        return job.columns.contains(setting) ? setting : optionOf(setting);
    };
    return settingsFault(job.settings, job.markPath, name, true, marks);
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

QString tooLargeMessage(const QString& shown) {
    return QStringLiteral("%1: a jobs file may hold at most %2 MiB")
        .arg(shown)
        .arg(kMaxJobsFileBytes >> 20);
}

// The jobs read from standard input, up to the same size as a file's.
std::variant<QByteArray, QString> standardInputBytes() {
    QFile input;
    if (!input.open(0, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QStringLiteral("Cannot read standard input. %1").arg(input.errorString());
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = input.read(qint64{1} << 20);
        if (chunk.isEmpty()) break;
        bytes += chunk;
        if (bytes.size() > kMaxJobsFileBytes) return tooLargeMessage(kJobsFromStandardInput);
    }
    if (input.error() != QFileDevice::NoError)
        return QStringLiteral("Cannot read standard input. %1").arg(input.errorString());
    return bytes;
}

// The jobs file's bytes, or why they cannot be had. Only a regular file is read (a FIFO could
// keep the run waiting for good, a device feed it without end), and only up to a size far
// beyond any squadron's; standard input, named "-", is read to its end, as far as that size.
std::variant<QByteArray, QString> jobsFileBytes(const QString& fileName) {
    if (fileName == kStandardStream) return standardInputBytes();
    try {
        TRegularFile file(fileName);
        if (file.size() > kMaxJobsFileBytes) return tooLargeMessage(fileName);
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return QStringLiteral("Cannot read file \"%1\". %2")
                .arg(QDir::toNativeSeparators(fileName), file.errorString());
        if (bytes.size() > kMaxJobsFileBytes) return tooLargeMessage(fileName); // it grew
        return bytes;
    } catch (const std::exception& error) {
        return errorMessage(error);
    }
}

// A setting that neither the command line nor any line of the jobs file (`shown`) can give: no
// job could run, which is the command line's fault.
std::optional<QString> missingSetting(const JobSettings& settings, const QStringList& columns,
                                      const QString& shown) {
    if (settings.mark.isEmpty() && !columns.contains(u"mark"))
        return QStringLiteral("no mark given: neither --mark nor a mark column in %1").arg(shown);
    if ((!settings.from && !columns.contains(u"from")) ||
        (!settings.to && !columns.contains(u"to")))
        return QStringLiteral("no selection given: neither --from and --to nor from and to "
                              "columns in %1")
            .arg(shown);
    return std::nullopt;
}

// The numbers of the lines, from 1, whose bytes are not valid UTF-8: a name in one would reach
// the job with those bytes replaced, naming no file or another.
std::set<int> linesNotUtf8(const QByteArray& bytes) {
    std::set<int> lines;
    int number = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        ++number;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder.decode(line);
        if (decoder.hasError()) lines.insert(number);
    }
    return lines;
}

// Above the complexity bound: reads, checks and plans the rows in the order the refusals name.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::variant<std::vector<Job>, QString> fileJobs(const BatchOptions& options) {
    std::variant<QByteArray, QString> bytes = jobsFileBytes(options.jobsFile);
    if (const QString* fault = std::get_if<QString>(&bytes)) return *fault;
    std::variant<JobsTable, QString> read =
        readJobsTable(QString::fromUtf8(std::get<QByteArray>(bytes)));
    if (const QString* fault = std::get_if<QString>(&read))
        return QStringLiteral("%1: %2").arg(shownJobsFile(options.jobsFile), *fault);
    const JobsTable& table = std::get<JobsTable>(read);
    const std::set<int> notUtf8 = linesNotUtf8(std::get<QByteArray>(bytes));
    if (std::optional<QString> missing =
            missingSetting(options.settings, table.columns, shownJobsFile(options.jobsFile)))
        return *missing;
    const bool fromInput = options.jobsFile == kStandardStream;
    const QDir folder = fromInput ? QDir::current() : QFileInfo(options.jobsFile).absoluteDir();
    const QString shownFile =
        fromInput ? kJobsFromStandardInput : QFileInfo(options.jobsFile).fileName();
    std::vector<Job> jobs;
    for (const JobsLine& line : table.lines) {
        Job job;
        job.origin = QStringLiteral("%1:%2").arg(shownFile).arg(line.number);
        job.settings = options.settings;
        job.fault = line.fault;
        if (job.fault.isEmpty() && notUtf8.contains(line.number))
            job.fault = QStringLiteral("the line is not valid UTF-8, so its names cannot be read "
                                       "(save the jobs file as UTF-8)");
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
            for (qsizetype c = 0; c < table.columns.size(); ++c)
                if (!line.cells[c].isEmpty()) job.columns.append(table.columns[c]);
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

// What tells one output from every other: the identity of the folder the file lands in and its
// name there (a link followed, as the save follows it), so that two spellings of one folder,
// through a link or "..", give one key; on Windows names differing in case are one name.
QString outputKey(const QString& path) {
    const QFileInfo saved(savedFileName(path));
    const std::optional<QString> folder = fileIdentity(saved.absolutePath());
    QString key = folder.value_or(QDir::cleanPath(saved.absolutePath())) + u'/' + saved.fileName();
    if (kFileNamesIgnoreCase) key = key.toLower();
    return key;
}

// The checks of one output: the folder of an output named as such is there (the output folder
// of the command line is made before the jobs run, and one beside its skin is the skin's), and
// a file there is replaced only when asked.
std::optional<QString> outputFault(const Job& job, const BatchOptions& options) {
    if (std::optional<QString> system = systemFolderOf(savedFileName(job.outputPath)))
        return systemFolderMessage(QStringLiteral("the output"), job.outputShown, *system);
    const QFileInfo output(job.outputPath);
    const bool named = job.columns.contains(u"output") || !options.output.isEmpty();
    if (named && !QFileInfo(output.absolutePath()).isDir())
        return QStringLiteral("the folder of the output \"%1\" does not exist")
            .arg(QDir::toNativeSeparators(job.outputShown));
    if (!options.overwrite && output.exists()) return outputExistsMessage(job);
    return std::nullopt;
}

// A name a job shows in another's message: its line of the jobs file, or its skin.
QString jobName(const Job& job) {
    return job.origin.isEmpty() ? job.skinShown : job.origin;
}

// No job reads, as its skin or mark, the output of another job of the run that is not there
// yet: whether it found the file would depend on the jobs run at once. Both are refused. (An
// output that is there already and is read is an input, refused as such below.)
void checkReadOutputs(std::vector<Job>& jobs) {
    std::map<QString, Job*> writers;
    for (Job& job : jobs)
        if (job.fault.isEmpty()) writers.emplace(outputKey(job.outputPath), &job);
    std::map<Job*, QString> faults;
    for (Job& reader : jobs) {
        if (!reader.fault.isEmpty()) continue;
        const std::pair<const char*, QString> inputs[] = {{"skin", reader.skinPath},
                                                          {"mark", reader.markPath}};
        for (const auto& [role, input] : inputs) {
            if (input.isEmpty() || QFileInfo::exists(input)) continue;
            const auto writer = writers.find(outputKey(input));
            if (writer == writers.end() || writer->second == &reader) continue;
            Job& other = *writer->second;
            const QString what = QLatin1String(role);
            faults.try_emplace(
                &other,
                QStringLiteral("the output \"%1\" is read by %2 as its %3; a job never writes "
                               "what another reads")
                    .arg(QDir::toNativeSeparators(other.outputShown), jobName(reader), what));
            faults.try_emplace(
                &reader, QStringLiteral("the %1 \"%2\" is the output of %3; a job never reads "
                                        "another's output")
                             .arg(what,
                                  QDir::toNativeSeparators(what == u"skin" ? reader.skinShown
                                                                           : reader.settings.mark),
                                  jobName(other)));
        }
    }
    for (auto& [job, fault] : faults)
        job->fault = fault;
}

// The checks of the outputs, each alone and all together: no two write one file, and no output
// is a file some job reads.
void checkOutputs(std::vector<Job>& jobs, const BatchOptions& options) {
    const QString jobsFile = options.jobsFile == kStandardStream ? QString() : options.jobsFile;
    std::map<QString, const Job*> writers;
    for (Job& job : jobs) {
        if (!job.fault.isEmpty()) continue;
        const QString key = outputKey(job.outputPath);
        if (const auto earlier = writers.find(key); earlier != writers.end()) {
            const Job& other = *earlier->second;
            job.fault = QStringLiteral("the output \"%1\" is also the output of %2")
                            .arg(QDir::toNativeSeparators(job.outputShown), jobName(other));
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
        else if (std::optional<QString> fault = outputFault(job, options))
            job.fault = *fault;
    }
}

} // namespace

QString shownJobsFile(const QString& jobsFile) {
    return jobsFile == kStandardStream ? kJobsFromStandardInput
                                       : QDir::toNativeSeparators(jobsFile);
}

QString systemFolderMessage(const QString& what, const QString& shown, const QString& folder) {
    return QStringLiteral("%1 \"%2\" lies in %3, among the system's devices and tables; a skin "
                          "is written to an ordinary folder")
        .arg(what, QDir::toNativeSeparators(shown), folder);
}

QString outputExistsMessage(const Job& job) {
    return QStringLiteral("the output \"%1\" exists (--overwrite replaces it)")
        .arg(QDir::toNativeSeparators(job.outputShown));
}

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

std::optional<QString> commandLineFault(const BatchOptions& options, MarkSizes& marks) {
    // Without a jobs file every setting is given (the options require them).
    return settingsFault(options.settings, options.settings.mark, optionOf,
                         options.jobsFile.isEmpty(), marks);
}

std::variant<std::vector<Job>, QString> planJobs(const BatchOptions& options, MarkSizes& marks) {
    std::variant<std::vector<Job>, QString> planned =
        options.jobsFile.isEmpty() ? commandLineJobs(options) : fileJobs(options);
    if (auto* jobs = std::get_if<std::vector<Job>>(&planned)) {
        checkReadOutputs(*jobs);
        for (Job& job : *jobs)
            if (job.fault.isEmpty())
                if (std::optional<QString> fault = settingFault(job, marks)) job.fault = *fault;
        checkOutputs(*jobs, options);
    }
    return planned;
}
