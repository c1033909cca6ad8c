// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/JobsFile.h"

#include <optional>

// Above the complexity bound: one quoting state machine, clearer whole.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::variant<QStringList, QString> csvFields(QStringView line) {
    QStringList fields;
    QString field;
    qsizetype i = 0;
    while (true) {
        field.clear();
        if (i < line.size() && line[i] == u'"') {
            // A quoted field ends at a quote that is not doubled, which a comma or the line's
            // end must follow.
            ++i;
            while (true) {
                if (i == line.size())
                    return QStringLiteral("a quoted field is not closed on its line");
                if (line[i] == u'"') {
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (i < line.size() && line[i] != u',')
                return QStringLiteral("text after a quoted field's closing quote");
        } else {
            while (i < line.size() && line[i] != u',') {
                if (line[i] == u'"') return QStringLiteral("a quote inside an unquoted field");
                field += line[i++];
            }
        }
        fields.append(field);
        if (i == line.size()) return fields;
        ++i; // the comma
    }
}

namespace {

// A cell holding a NUL character: no path or value may hold one, and the system would take a
// path only up to it. The message names the column by its place, and by its name when known.
std::optional<QString> nulCell(const QStringList& cells, const QStringList& columns) {
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (!cells[c].contains(QChar(0))) continue;
        QString column = QString::number(c + 1);
        if (c < columns.size()) column += QStringLiteral(" (\"%1\")").arg(columns[c]);
        return QStringLiteral("column %1 holds a NUL character").arg(column);
    }
    return std::nullopt;
}

} // namespace

// Above the complexity bound: one pass over the rows, each refusal with its line.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::variant<JobsTable, QString> readJobsTable(const QString& text) {
    QStringView rest(text);
    if (rest.startsWith(QChar(0xFEFF))) rest = rest.mid(1);
    JobsTable table;
    bool headerRead = false;
    int number = 0;
    for (QStringView line : rest.split(u'\n')) {
        ++number;
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        std::variant<QStringList, QString> fields = csvFields(line);
        if (!headerRead) {
            if (const QString* fault = std::get_if<QString>(&fields))
                return QStringLiteral("line %1: the header line: %2").arg(number).arg(*fault);
            if (std::optional<QString> nul = nulCell(std::get<QStringList>(fields), {}))
                return QStringLiteral("line %1: the header line: %2").arg(number).arg(*nul);
            for (const QString& cell : std::get<QStringList>(fields)) {
                const QString name = cell.trimmed().toLower();
                if (!kJobsColumns.contains(name))
                    return QStringLiteral("line %1: unknown column \"%2\" (the columns: %3)")
                        .arg(number)
                        .arg(cell, kJobsColumns.join(QStringLiteral(", ")));
                if (table.columns.contains(name))
                    return QStringLiteral("line %1: column \"%2\" named twice")
                        .arg(number)
                        .arg(name);
                table.columns.append(name);
            }
            for (const char* required : {"skin", "count"})
                if (!table.columns.contains(QLatin1String(required)))
                    return QStringLiteral("line %1: the header line has no \"%2\" column")
                        .arg(number)
                        .arg(QLatin1String(required));
            headerRead = true;
            continue;
        }
        JobsLine job;
        job.number = number;
        if (const QString* fault = std::get_if<QString>(&fields)) {
            job.fault = *fault;
        } else {
            job.cells = std::get<QStringList>(std::move(fields));
            if (std::optional<QString> nul = nulCell(job.cells, table.columns)) {
                job.fault = *nul;
                job.cells.clear();
            } else if (job.cells.size() != table.columns.size()) {
                job.fault = QStringLiteral("%1 fields where the header names %2 columns")
                                .arg(job.cells.size())
                                .arg(table.columns.size());
                job.cells.clear();
            }
        }
        table.lines.push_back(std::move(job));
    }
    if (!headerRead) return QStringLiteral("no header line: the file is empty");
    return table;
}
