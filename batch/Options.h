// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The command line of gorvik-batch.

#include "batch/JobSettings.h"

#include <QString>
#include <QStringList>
#include <variant>

// The name that stands for standard input: only the jobs file may be read from it.
inline const QString kStandardStream = QStringLiteral("-");

struct BatchOptions {
    JobSettings settings; // every job's settings, unless its line of the jobs file says otherwise
    QStringList skins;    // the skins named on the command line
    QString output;       // --output: the one skin's output file
    QString jobsFile;     // --jobs: the jobs file; kStandardStream: standard input
    QString suffix = QStringLiteral("_marked");
    QString outDir;
    int bits = 8;
    int parallelJobs = 0; // -j; 0: as many as the cores and the memory allow
    bool overwrite = false;
    bool dryRun = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// A command line that cannot be run as it stands; the message says why.
struct UsageError {
    QString message;
};

// Reads the arguments after the program's name. --help and --version win over everything else
// that can be read.
std::variant<BatchOptions, UsageError> parseOptions(const QStringList& arguments);

// The text --help prints.
QString helpText();
