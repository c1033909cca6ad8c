// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/PaintingChecks.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

// The corners in 64 bits, so none can overflow.
PaintingRun TForm1::runOfControls(std::int32_t count) const {
    PaintingRun run;
    run.startX = std::int64_t{state.selstart.x()} - state.viewpos.x();
    run.startY = std::int64_t{state.selstart.y()} - state.viewpos.y();
    run.endX = std::int64_t{state.selend.x()} - state.viewpos.x();
    run.endY = std::int64_t{state.selend.y()} - state.viewpos.y();
    run.count = count;
    run.reverse = reverse->isChecked();
    run.mirror = mirror->isChecked();
    run.staggered = tagOf(st1) == 1;
    run.panelLines = PanelLines{ustruct->isChecked(), coulstruct->brushColor()};
    return run;
}

void TForm1::paintkillsClick(QObject*) {
    const std::optional<std::int32_t> count = markCountOf(kills->text());
    if (!count) {
        sb->setPanelText(1, countErrorMessage());
        return;
    }
    const PaintingRun run = runOfControls(*count);
    if (!state.mark || !state.skin || !markFitsSelection(*state.mark, run)) {
        sb->setPanelText(1, setUpErrorMessage());
        return;
    }

    // The copy takes memory of its own now rather than at the first mark's write: where memory
    // runs short, the run then stops before the skin or the undo copy has changed.
    state.undoskin->assignOwn(*state.skin);
    paintMarks(*state.skin, *state.mark, run, &state.paintedcolors,
               [this](int x, int y) { peintlekill(x, y, state.mark.get()); });
    PaintBox1->repaintNow();
    sb->setPanelText(1, QString());
}

void TForm1::peintlekill(int x, int y, TBitmap* picture) {
    if (!state.skin || !picture) return;
    // The orientation and the panel-line setting as the controls stand at this call.
    paintRunMark(*state.skin, x, y, *picture, runOfControls(0), &state.paintedcolors);
}

// The undo copy is empty until a painting run on the current skin has filled it; an empty copy
// is never put in the skin's place.
void TForm1::undoClick(QObject*) {
    if (!state.skin || state.undoskin->empty()) return;
    state.skin->assign(*state.undoskin);
    PaintBox1->repaintNow();
}

void TForm1::Undo1Click(QObject*) {
    undo->click();
}
