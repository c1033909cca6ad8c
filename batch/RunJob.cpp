// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/RunJob.h"

#include "imaging/EightBitSkin.h"
#include "imaging/MarkBrightness.h"
#include "imaging/PaintingChecks.h"
#include "imaging/RankedPalette.h"
#include "imaging/Workers.h"
#include "platform/image/Errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <new>

namespace {

// The mark as the window holds it after loading it and setting the brightness bar: the bar's
// adjustment is always worked out from the mark as read.
TBitmap markAtBrightness(const QString& file, int brightness) {
    TBitmap original;
    original.loadFromFile(file);
    TBitmap mark(original);
    if (brightness != kUnchangedBrightness)
        applyBrightness(original, mark, brightnessOffset(brightness));
    return mark;
}

PaintingRun runOf(const JobSettings& settings, std::int32_t count) {
    PaintingRun run;
    run.startX = settings.from->x;
    run.startY = settings.from->y;
    run.endX = settings.to->x;
    run.endY = settings.to->y;
    run.count = count;
    run.reverse = settings.reverse;
    run.mirror = settings.mirror;
    run.staggered = settings.staggered;
    run.panelLines =
        PanelLines{settings.panelLine.has_value(), settings.panelLine.value_or(clWhite)};
    return run;
}

// The steps that can fail; the first failure is returned as a message.
void paintAndSave(const Job& job, const RunSettings& settings, ColorScratch& scratch,
                  JobOutcome& outcome) {
    const std::optional<std::int32_t> count = markCountOf(job.settings.count);
    if (!count) {
        outcome.fault = countErrorMessage();
        return;
    }
    outcome.marksAsked = *count;
    if (!settings.overwrite && QFileInfo::exists(job.outputPath)) {
        outcome.fault = QStringLiteral("the output \"%1\" exists (--overwrite replaces it)")
                            .arg(QDir::toNativeSeparators(job.outputShown));
        return;
    }
    const TBitmap mark = markAtBrightness(job.markPath, job.settings.brightness);
    TBitmap skin;
    skin.loadFromFile(job.skinPath);
    skin.setPixelFormat(TPixelFormat::pf24bit);
    outcome.width = skin.width();
    outcome.height = skin.height();

    const PaintingRun run = runOf(job.settings, *count);
    if (!markFitsSelection(mark, run)) {
        outcome.fault = setUpErrorMessage();
        return;
    }
    // The window paints onto an empty skin, then refuses to save it.
    if (skin.empty()) {
        outcome.fault = noSkinMessage();
        return;
    }
    PaintedColors painted;
    outcome.marks = paintMarks(skin, mark, run, &painted);
    if (settings.dryRun) {
        outcome.written = true;
        return;
    }
    if (settings.bits == 24) {
        skin.saveToFile(job.outputPath);
    } else {
        const int workers = workersFor(std::int64_t{skin.width()} * skin.height(), settings.cores);
        const Tmakepalette census(skin, workers, &scratch);
        outcome.colorsKept = std::min(census.Count(), kRankedPaletteSize);
        eightBitSkin(skin, census, painted, workers, &scratch).saveToFile(job.outputPath);
    }
    outcome.written = true;
}

} // namespace

JobOutcome runJob(const Job& job, const RunSettings& settings, ColorScratch& scratch) {
    QElapsedTimer clock;
    clock.start();
    JobOutcome outcome;
    if (!job.fault.isEmpty()) {
        outcome.fault = job.fault;
        return outcome;
    }
    try {
        paintAndSave(job, settings, scratch, outcome);
    } catch (const EPlatformError& error) {
        outcome.fault = error.message();
    } catch (const std::bad_alloc&) {
        outcome.fault = kNotEnoughMemory;
    } catch (const std::exception& error) {
        outcome.fault = QString::fromLocal8Bit(error.what());
    }
    if (!outcome.fault.isEmpty()) outcome.written = false;
    outcome.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return outcome;
}
