// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// One job, from reading its files to writing its output, in the steps of the window: load the
// skin and the mark, set the brightness, paint, save.

#include "batch/Jobs.h"

#include <QString>
#include <cstdint>

class ColorScratch;
class WorkerSet;

struct RunSettings {
    int bits = 8;
    bool overwrite = false;
    bool dryRun = false; // everything is read and checked, nothing written
    int cores = 1;       // the cores the job's pixel work may share out to
};

struct JobOutcome {
    bool written = false;   // the output was written (or, in a dry run, would be)
    QString fault;          // why it was not: the message of the check, the reader or the writer
    std::int64_t marks = 0; // the marks painted: those that overlap the skin
    std::int32_t marksAsked = 0; // the count
    int width = 0, height = 0;   // the skin's size
    int colorsKept = 0;          // at 8 bits: the skin's colours the palette holds exactly
    PaletteKind palette = PaletteKind::Frequent; // at 8 bits: the palette written
    std::int64_t exactPixels = 0; // the frequency palette: the pixels it holds exactly
    double seconds = 0;
};

// Never raises: every failure is the outcome's fault. The census and the 8-bit copy count in the
// tables of `scratch` and share their work out to the threads of `workers`, which the job's
// thread keeps for its next job.
JobOutcome runJob(const Job& job, const RunSettings& settings, ColorScratch& scratch,
                  WorkerSet& workers);
