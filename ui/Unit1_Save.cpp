// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/Unit1.h"

// The palette window's census and the save as a 256-colour bitmap.

#include "imaging/EightBitSkin.h"
#include "imaging/SwatchPicture.h"
#include "imaging/Workers.h"
#include "imaging/marks/PaintingChecks.h"
#include "platform/desktop/Application.h"
#include "platform/system/Errors.h"
#include "ui/SaveChoice.h"
#include "ui/palette.h"

#include <algorithm>
#include <span>

namespace {

constexpr int kSwatchSide = 10;
constexpr int kSwatchesPerRow = 16;
// The box shows the first 27 rows of swatches. A picture of every swatch of a skin with a
// million colours would take half a gigabyte, so the picture stops at 1638 rows (16,380 pixels,
// just below the largest side a bitmap file may have); fewer colours get the full picture.
constexpr int kMaxSwatchRows = 1638;

// The hourglass for as long as the save runs; the default cursor comes back when the save ends,
// also when an error cuts it short.
class HourGlass {
public:
    explicit HourGlass(TDesktop& desktop) : desktop_(desktop) {
        desktop_.setScreenCursor(crHourGlass);
    }
    ~HourGlass() { restore(); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;

    void restore() {
        if (busy_) desktop_.setScreenCursor(crDefault);
        busy_ = false;
    }

private:
    TDesktop& desktop_;
    bool busy_ = true;
};

// Lets the status text and the cursor show. The user's input is refused meanwhile, so no other
// handler runs and `skin` is the same image from the 8-bit copy to the read back.
void showProgress() {
    processMessages(false);
}

// Where a step after the file's write failed: panel 0 says that the file was saved and the box
// what could not be done after it.
[[noreturn]] void failedAfterWrite(TStatusBar& bar, const QString& name, const char* step,
                                   const std::exception& error) {
    bar.setPanelText(0, QStringLiteral("file saved"));
    throw EPlatformError(QStringLiteral("The skin was saved to \"%1\", but %2 failed: %3")
                             .arg(nativeFileName(name), QLatin1String(step), errorMessage(error)));
}

// Runs the steps up to the file's write. A failure whose message does not name the file (memory
// that ran short for the census or the copy) is told as a save that failed, naming the file; a
// read back that failed after the write is told as such.
template <class Steps> void beforeWritten(TStatusBar& bar, const QString& name, Steps&& steps) {
    try {
        steps();
    } catch (const ESavedNotReadBack& error) {
        failedAfterWrite(bar, name, "reading it back", error);
    } catch (const std::exception& error) {
        const QString message = errorMessage(error);
        if (message.contains(nativeFileName(name))) throw;
        throw EPlatformError(QStringLiteral("The skin was not saved to \"%1\": %2")
                                 .arg(nativeFileName(name), message));
    }
}

// A step after the file is written, told as failedAfterWrite says where it fails.
template <class Step>
void afterWritten(TStatusBar& bar, const QString& name, const char* step, Step&& run) {
    try {
        run();
    } catch (const std::exception& error) {
        failedAfterWrite(bar, name, step, error);
    }
}

} // namespace

void TForm1::savenewClick(QObject*) {
    saveSkin(PaletteKind::Frequent);
}

void TForm1::Saveperceptual1Click(QObject*) {
    saveSkin(PaletteKind::Perceptual);
}

void TForm1::saveSkin(PaletteKind kind) {
    // An empty skin (read from a 0-byte file) would make a 0 x 0 file other programs refuse.
    if (!state.skin || state.skin->empty()) {
        sb->setPanelText(1, noSkinMessage());
        return;
    }
    const auto census = std::make_shared<std::unique_ptr<Tmakepalette>>();
    SavePictureDialog1.setChoice(
        paletteChoice(kind, *state.skin, state.paintedcolors, census, skinWorkers(*state.skin)));
    const bool chosen = SavePictureDialog1.execute(desktop, this);
    const PaletteKind palette = chosenPalette(*SavePictureDialog1.choice());
    SavePictureDialog1.setChoice(std::nullopt); // it refers to the skin
    if (!chosen) return;
    const QString name = savedSkinName(SavePictureDialog1.fileName());

    HourGlass hourGlass(desktop);
    showProgress();
    sb->setPanelText(0, QStringLiteral("detecting all colors..."));
    showProgress();
    // The census the dialog took, if it took one: the skin has not changed since.
    beforeWritten(*sb, name, [&] { faitpalette(std::move(*census)); });
    sb->setPanelText(0, QStringLiteral("creating new palette..."));
    showProgress();
    // Once saved, the user goes on with the colours the file holds, read back from it.
    EightBitSave how;
    how.kind = palette;
    how.workers = skinWorkers(*state.skin);
    how.paletteMade = [this] {
        sb->setPanelText(0, QStringLiteral("creating new 256 colors bitmap..."));
        showProgress();
    };
    how.observer = files;
    beforeWritten(*sb, name, [&] {
        saveEightBitSkin(*state.skin, *state.palmaker, state.paintedcolors, name, how);
    });
    sb->setPanelText(0, QStringLiteral("new 256 color palette.."));
    afterWritten(*sb, name, "taking its colour census", [&] { faitpalette(); });
    showProgress();
    sb->setPanelText(0, QStringLiteral("file saved"));
    showProgress();
    hourGlass.restore();
    showProgress();
    activateWindow();
}

Workers TForm1::skinWorkers(const TBitmap& skin) {
    return Workers(workersWithAllCores(skin), workers_);
}

void TForm1::faitpalette(std::unique_ptr<Tmakepalette> taken) {
    state.palmaker = taken ? std::move(taken)
                           : std::make_unique<Tmakepalette>(*state.skin, skinWorkers(*state.skin));
    palpicture = std::make_unique<TBitmap>();
    showpal->setSwatches(palpicture.get());
    showpal->couleurs->repaintNow();
    const int count = state.palmaker->Count();
    const int rows = std::min(count / kSwatchesPerRow + 1, kMaxSwatchRows);
    palpicture->setWidth(kSwatchesPerRow * kSwatchSide);
    palpicture->setHeight(rows * kSwatchSide);
    palpicture->setPixelFormat(TPixelFormat::pf24bit);
    const int shown = std::min(count, rows * kSwatchesPerRow);
    drawSwatches(*palpicture, state.palmaker->ranked.first(static_cast<std::size_t>(shown)),
                 kSwatchSide, kSwatchesPerRow);
    showpal->show();
    showpal->raise();
    showpal->couleurs->canvas().draw(0, 0, palpicture.get());
}
