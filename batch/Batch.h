// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/Workers.h"

#include <QStringList>

// The exit statuses of gorvik-batch.
constexpr int kAllWritten = 0;
constexpr int kSomeJobFailed = 1;
constexpr int kAnswerNotWritten = 1; // --help or --version could not be written
constexpr int kUsageError = 2;

// Runs gorvik-batch on the arguments after the program's name: --help and --version print on
// standard output, everything else on standard error. Returns the exit status. The job workers'
// threads are started through `startThread`.
int runBatch(const QStringList& arguments, const ThreadStart& startThread = startSystemThread);
