// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// libFuzzer target: gorvik-batch's jobs file and command line. The first byte chooses: even, the
// rest is a jobs file's text for readJobsTable; odd, the rest is a command line, its arguments
// separated by NUL bytes, for parseOptions. Besides not crashing, what is read must hold
// together: a table's header names known columns once each, skin and count among them; a line
// read has a cell for each column, no NUL in any, and its cells written back as CSV read back
// the same; every cell is read as its column's setting. Options read name their skins among the
// arguments and the corners a run without a jobs file requires, and reading them again gives
// the same.
#include "batch/JobsFile.h"
#include "batch/Options.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// The cells as a CSV line, every field quoted.
QString quotedLine(const QStringList& cells) {
    QStringList quoted;
    for (QString cell : cells)
        quoted.append(u'"' + cell.replace(u'"', QStringLiteral("\"\"")) + u'"');
    return quoted.join(u',');
}

void checkJobsTable(const QString& text) {
    const std::variant<JobsTable, QString> read = readJobsTable(text);
    if (const QString* fault = std::get_if<QString>(&read)) {
        require(!fault->isEmpty());
        return;
    }
    const JobsTable& table = std::get<JobsTable>(read);
    require(QSet<QString>(table.columns.begin(), table.columns.end()).size() ==
            table.columns.size());
    for (const QString& column : table.columns)
        require(kJobsColumns.contains(column));
    require(table.columns.contains(QStringLiteral("skin")) &&
            table.columns.contains(QStringLiteral("count")));
    int last = 0;
    for (const JobsLine& line : table.lines) {
        require(line.number > last);
        last = line.number;
        if (!line.fault.isEmpty()) {
            require(line.cells.isEmpty());
            continue;
        }
        require(line.cells.size() == table.columns.size());
        for (const QString& cell : line.cells)
            require(!cell.contains(QChar(0)));
        const std::variant<QStringList, QString> again = csvFields(quotedLine(line.cells));
        require(std::holds_alternative<QStringList>(again) &&
                std::get<QStringList>(again) == line.cells);
        JobSettings settings;
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            if (table.columns[c] != u"skin" && table.columns[c] != u"output")
                if (const std::optional<QString> refused =
                        readSetting(settings, table.columns[c], line.cells[c], table.columns[c]))
                    require(!refused->isEmpty());
    }
}

// The variant's content, to compare two readings.
QString outcomeOf(const std::variant<BatchOptions, UsageError>& parsed) {
    if (const UsageError* usage = std::get_if<UsageError>(&parsed)) return usage->message;
    const BatchOptions& o = std::get<BatchOptions>(parsed);
    return QStringLiteral("options %1|%2|%3|%4|%5|%6")
        .arg(o.skins.join(u'\n'), o.jobsFile, o.output, o.settings.mark, o.settings.count)
        .arg(o.parallelJobs);
}

void checkCommandLine(const QByteArray& bytes) {
    QStringList arguments;
    for (const QByteArray& argument : bytes.split('\0'))
        arguments.append(QString::fromUtf8(argument));
    const std::variant<BatchOptions, UsageError> parsed = parseOptions(arguments);
    require(outcomeOf(parseOptions(arguments)) == outcomeOf(parsed));
    if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
        require(!usage->message.isEmpty());
        return;
    }
    const BatchOptions& options = std::get<BatchOptions>(parsed);
    for (const QString& skin : options.skins)
        require(arguments.contains(skin));
    if (options.help || options.version) return;
    require(!options.skins.isEmpty() || !options.jobsFile.isEmpty());
    // The corners are read as values here; the mark and the count, which may be empty text,
    // are checked when the run starts.
    if (options.jobsFile.isEmpty()) require(options.settings.from && options.settings.to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1,
                          static_cast<qsizetype>(size - 1));
    if (data[0] % 2 == 0)
        checkJobsTable(QString::fromUtf8(rest));
    else
        checkCommandLine(rest);
    return 0;
}
