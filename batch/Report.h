// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The lines gorvik-batch prints on standard error.

#include "batch/Jobs.h"
#include "batch/RunJob.h"

#include <QString>

// The line of a job that ended `finished`-th of `total`:
//   "[3/12] alpha.bmp -> alpha_marked.bmp: 7 marks, 1024 x 1024, 256 colours kept, 0.18 s"
// or, for a failure, "[4/12] squadron.csv:5: bravo.bmp: <the message>".
QString jobLine(int finished, int total, const Job& job, const JobOutcome& outcome, int bits,
                bool dryRun);

// For a job written with the frequency palette that holds less than 80 % of the skin's pixels
// exactly, the line that suggests the perceptual palette; otherwise empty.
// It names the skin, as on a terminal it stands without the job's line.
QString paletteHint(const Job& job, const JobOutcome& outcome, int bits, bool dryRun);

// The last line: how many jobs were written and failed, and the time it all took.
QString summaryLine(int written, int failed, double seconds, bool dryRun);
