// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/Unit1.h"

// Handlers that are bound already and do nothing yet.

void TForm1::loadkillClick(QObject*) {}
void TForm1::PaintBox2Paint(QObject*) {}
void TForm1::brightnessChange(QObject*) {}
void TForm1::st1MouseDown(QObject*, TMouseButton, int, int) {}
void TForm1::st1Paint(QObject*) {}
void TForm1::paintkillsClick(QObject*) {}
void TForm1::undoClick(QObject*) {}
void TForm1::Undo1Click(QObject*) {}

void TForm1::peintlekill(int, int, TBitmap*) {}

// The aligned style is chosen at start: its box carries the tag and its frame the thick red pen.
void TForm1::initshape() {
    styles = {{{Shape1, st1}, {Shape2, st2}}};
    setTag(st2, 1);
    setTag(st1, 0);
    Shape2->setPen(clRed, 2);
}
