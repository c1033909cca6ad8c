// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/MarkBrightness.h"
#include "ui/Unit1.h"

#include <QSlider>

void TForm1::loadkillClick(QObject*) {
    if (!openkill1.execute(desktop, this)) return;
    // The file is read once into an image of its own, and the two images take their places
    // only when it has been read: a file that cannot be read leaves the mark loaded before, and
    // the working copy and the original always have the same size and format.
    LoadedMark loaded = loadMark(openkill1.fileName(), kUnchangedBrightness, files);
    auto original = std::make_unique<TBitmap>(loaded.original);
    auto mark = std::make_unique<TBitmap>(loaded.mark);
    state.mark = std::move(mark);
    state.markorig = std::move(original);
    state.markfile = openkill1.fileName();
    // Moving the bar runs brightnessChange with offset 0; standing at 10 already, it runs nothing.
    brightness->setValue(kUnchangedBrightness);
    PaintBox2->repaintNow();
}

void TForm1::PaintBox2Paint(QObject*) {
    if (state.mark) PaintBox2->canvas().draw(0, 0, state.mark.get());
}

// Every change starts again from the mark as read, so the outcome depends only on the bar's
// final position however many notifications one move sends.
void TForm1::brightnessChange(QObject*) {
    if (!state.mark) return;
    markAtBrightness(*state.markorig, *state.mark, brightness->value());
    PaintBox2->repaintNow();
}
