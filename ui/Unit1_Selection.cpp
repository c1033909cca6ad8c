// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QPushButton>

// The selection rectangle dragged in the view, and the pick of the panel-line colour that an
// armed press makes instead of starting a selection. The corners are kept exactly as the mouse
// reported them: not ordered, not clamped, and negative while a drag runs outside the view.

void TForm1::PaintBox1MouseDown(QObject*, TMouseButton, int X, int Y) {
    if (tagOf(stucture) == 1) {
        setTag(stucture, 0);
        // The colour the view shows there: skin, outline or background, not the skin's pixel.
        coulstruct->setBrushColor(PaintBox1->displayedPixel(X, Y));
        ustruct->setChecked(true);
        PaintBox1->setBoxCursor(crCross);
        return;
    }
    if (state.selfixed) return;
    // The rectangle follows at the first move; until then the view stays as it is.
    state.selstart = QPoint(X, Y);
    state.selecting = true;
}

void TForm1::PaintBox1MouseMove(QObject*, int X, int Y) {
    // The zoom reads the view as the previous move left it, before this move's repaint.
    zoompaint(X, Y);
    state.mousepos = QPoint(X, Y);
    if (!state.selecting) return;
    state.selend = QPoint(X, Y);
    PaintBox1->repaintNow();
}

void TForm1::PaintBox1MouseUp(QObject*, TMouseButton, int X, int Y) {
    if (!state.selecting) return;
    state.selend = QPoint(X, Y);
    PaintBox1->repaintNow();
    state.selfixed = true;
    state.selecting = false;
    PaintBox1->setBoxCursor(crDefault);
}

// The pick's arming is left as it is.
void TForm1::Button1Click(QObject*) {
    state.selfixed = false;
    state.selecting = false;
    state.selstart = QPoint(0, 0);
    state.selend = QPoint(0, 0);
    PaintBox1->repaintNow();
    PaintBox1->setBoxCursor(crCross);
}

void TForm1::stuctureClick(QObject*) {
    setTag(stucture, 1);
    PaintBox1->setBoxCursor(crHandPoint);
}
