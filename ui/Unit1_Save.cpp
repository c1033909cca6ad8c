// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/Unit1.h"

// The palette window's census and the save as a 256-colour bitmap.

void TForm1::savenewClick(QObject*) {}

void TForm1::faitpalette() {}
