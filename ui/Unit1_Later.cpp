// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/Unit1.h"

// Handlers that are bound already and do nothing yet.

void TForm1::loadkillClick(QObject*) {}
void TForm1::PaintBox2Paint(QObject*) {}
void TForm1::brightnessChange(QObject*) {}
void TForm1::paintkillsClick(QObject*) {}
void TForm1::undoClick(QObject*) {}
void TForm1::Undo1Click(QObject*) {}

void TForm1::peintlekill(int, int, TBitmap*) {}
