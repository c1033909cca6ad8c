// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The jobs a command line asks for: one per skin named, or one per line of the jobs file, each
// with its settings, its files and its output worked out before any is run.

#include "batch/JobSettings.h"
#include "batch/Options.h"
#include "batch/SettingChecks.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

struct Job {
    QString origin;    // "squadron.csv:4" for a line of the jobs file; empty for the command line
    QString skinShown; // the skin as written
    QString outputShown;
    QString skinPath, markPath, outputPath; // the files, relative paths resolved
    JobSettings settings;
    QStringList columns; // the settings its line of the jobs file gives, by column name
    QString fault;       // why the job cannot run, found before any job runs; empty when none
};

// The most a jobs file may hold: far beyond any squadron, and far short of what would exhaust
// the memory when read.
constexpr qint64 kMaxJobsFileBytes = qint64{64} << 20;

// The first fault of the command line's own settings, which every job shares; the message names
// the option. Checked before the jobs are planned.
std::optional<QString> commandLineFault(const BatchOptions& options, MarkSizes& marks);

// The jobs of the options, each checked: its settings, its output (the folder there, an
// existing file only with --overwrite, no output of another job, no input, none among the
// system's devices). A jobs file that cannot be read, whose header is unusable, or that lacks
// a setting the command line does not give either, gives its message instead (no job runs).
std::variant<std::vector<Job>, QString> planJobs(const BatchOptions& options, MarkSizes& marks);

// How the messages name the jobs file: as written, or "stdin" for standard input.
inline const QString kJobsFromStandardInput = QStringLiteral("stdin");
QString shownJobsFile(const QString& jobsFile);

// The refusal of an output, named `shown`, that lies in a folder of the system's own objects
// (systemFolderOf); `what` says which output ("the output", "--output", "--out-dir").
QString systemFolderMessage(const QString& what, const QString& shown, const QString& folder);

// The refusal of an output that exists, without --overwrite: found when the jobs are planned,
// or when a job's file is to take its name and another has appeared there meanwhile.
QString outputExistsMessage(const Job& job);

// The output of a skin without one of its own: its name with the suffix before ".bmp" (the
// skin's last ".bmp" in any case is replaced), in `outDir` when one is given, else beside it.
QString derivedOutput(const QString& skin, const QString& suffix, const QString& outDir);
