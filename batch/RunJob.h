// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// One job, from reading its files to writing its output, in the steps of the window: load the
// skin and the mark, set the brightness, paint, save.

#include "batch/Jobs.h"
#include "imaging/census/ColorScratch.h"
#include "imaging/marks/PaintedColors.h"
#include "platform/image/ImageMemory.h"
#include "platform/system/Threads.h"

#include <QString>
#include <cstdint>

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

// What a job thread keeps from one job to the next, so that its later jobs find their pages
// faulted in and their threads started: the memory of its large images, the tables of the
// census and of the 8-bit copy, the bits of the painted colours, and the threads its pixel work
// shares out to. Made and destroyed on the job thread (the image memory belongs to the thread
// that makes it); the threads end first.
struct KeptByJobThread {
    explicit KeptByJobThread(const ThreadStart& start) : workers(start) {}

    const TKeptImageMemory images;
    ColorScratch scratch;
    PaintedColors painted;
    WorkerSet workers;
};

// Never raises: every failure is the outcome's fault. The census and the 8-bit copy count in the
// tables of `kept`, the marks' colours are noted in its bits, and the pixel work is shared out to
// its threads.
JobOutcome runJob(const Job& job, const RunSettings& settings, KeptByJobThread& kept);
