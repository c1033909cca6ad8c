// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The jobs file: CSV, a header line naming the columns, then one job a line. Fields are
// separated by commas and may be quoted, a quote inside a quoted field doubled; a field does
// not span lines. Blank lines are skipped, a UTF-8 byte order mark is allowed.

#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

struct JobsLine {
    int number = 0;    // the line's number in the file, from 1
    QStringList cells; // by column, in the header's order; empty when `fault` is set
    QString fault;     // why the line cannot be read; empty when it can
};

struct JobsTable {
    QStringList columns; // the header's names, as the column names below
    std::vector<JobsLine> lines;
};

// The columns a jobs file may have; skin and count it must have.
inline const QStringList kJobsColumns = {
    QStringLiteral("skin"),       QStringLiteral("count"),      QStringLiteral("output"),
    QStringLiteral("mark"),       QStringLiteral("from"),       QStringLiteral("to"),
    QStringLiteral("style"),      QStringLiteral("reverse"),    QStringLiteral("mirror"),
    QStringLiteral("brightness"), QStringLiteral("panel_line"), QStringLiteral("palette")};

// Splits one line into its fields, or gives the reason it cannot be split.
std::variant<QStringList, QString> csvFields(QStringView line);

// Reads the file's text into its lines; a line that cannot be read carries its reason and the
// others are read on. A header that names no column, an unknown or repeated one, or lacks a
// required one makes the whole file unusable: the reason, with its line number, is returned.
std::variant<JobsTable, QString> readJobsTable(const QString& text);
