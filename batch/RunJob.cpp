// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/RunJob.h"

#include "imaging/EightBitSkin.h"
#include "imaging/Workers.h"
#include "imaging/marks/MarkBrightness.h"
#include "imaging/marks/PaintingChecks.h"
#include "imaging/palette/RankedPalette.h"
#include "platform/system/Errors.h"
#include "platform/system/SafeSave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>

namespace {

// From this many colours on (32 MiB a list of them) the C library gives a census's lists back to
// the system when they are freed (main.cpp), page by page; smaller ones stay in its heap, and
// freeing them costs next to nothing.
constexpr std::size_t kFreedAsideFromColors = std::size_t{1} << 22;

// Frees what `owned` holds on a thread of its own, whose end the returned thread waits for; here
// where the system gives no thread.
template <class T> std::jthread freedAside(std::unique_ptr<T> owned) {
    try {
        return std::jthread([freed = std::move(owned)]() mutable { freed.reset(); });
    } catch (const std::system_error&) {
        return {}; // freed here, with the task the failed start let go
    }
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

// The steps that can fail; the first failure is returned as a message, or raised.
void paintAndSave(const Job& job, const RunSettings& settings, KeptByJobThread& kept,
                  JobOutcome& outcome) {
    const std::optional<std::int32_t> count = markCountOf(job.settings.count);
    if (!count) {
        outcome.fault = countErrorMessage();
        return;
    }
    outcome.marksAsked = *count;
    // What the save will check again when it puts the file in place, checked before the work
    // (a dry run too): the folder, and an output that exists. A dry run's output folder that the
    // real run would make (checked before the jobs) holds no file yet.
    const TExisting existing = settings.overwrite ? TExisting::Replace : TExisting::Keep;
    const bool folderToBeMade =
        settings.dryRun && !QFileInfo::exists(QFileInfo(job.outputPath).absolutePath());
    if (!folderToBeMade) checkSaveWouldStart(job.outputPath, existing);
    // The mark as the window holds it after loading it and setting the brightness bar.
    const TBitmap mark = loadMark(job.markPath, job.settings.brightness).mark;
    TBitmap skin;
    skin.loadFromFile(job.skinPath, nullptr, Workers(settings.cores, kept.workers));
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
    PaintedColors& painted = kept.painted;
    painted.clear(); // the last job's colours
    outcome.marks = paintMarks(skin, mark, run, &painted);
    if (settings.dryRun) {
        outcome.written = true;
        return;
    }
    if (settings.bits == 24) {
        skin.saveToFile(job.outputPath, existing);
    } else {
        const Workers workers(
            workersFor(std::int64_t{skin.width()} * skin.height(), settings.cores), kept.workers);
        auto census = std::make_unique<const Tmakepalette>(skin, workers, &kept.scratch);
        outcome.colorsKept = std::min(census->Count(), kRankedPaletteSize);
        outcome.palette = job.settings.palette;
        EightBitSave how;
        how.kind = job.settings.palette;
        how.workers = workers;
        how.scratch = &kept.scratch;
        how.existing = existing;
        how.readBack = false; // the skin is not used after its save
        how.countExact = true;
        // The census of a skin of millions of colours holds hundreds of megabytes, which take
        // longer to give back to the system than the file takes to write: they go meanwhile.
        std::jthread freeing;
        how.pixelsCopied = [&] {
            if (census->colors.size() >= kFreedAsideFromColors)
                freeing = freedAside(std::move(census));
        };
        const Tmakepalette& counted = *census;
        outcome.exactPixels =
            saveEightBitSkin(skin, counted, painted, job.outputPath, how).exactPixels.value_or(0);
    }
    outcome.written = true;
}

} // namespace

JobOutcome runJob(const Job& job, const RunSettings& settings, KeptByJobThread& kept) {
    QElapsedTimer clock;
    clock.start();
    JobOutcome outcome;
    if (!job.fault.isEmpty()) {
        outcome.fault = job.fault;
        return outcome;
    }
    try {
        paintAndSave(job, settings, kept, outcome);
    } catch (const EFileExists&) {
        outcome.fault = outputExistsMessage(job);
    } catch (const std::exception& error) {
        outcome.fault = errorMessage(error);
    }
    if (!outcome.fault.isEmpty()) outcome.written = false;
    outcome.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return outcome;
}
