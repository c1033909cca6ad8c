// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The gorvik-batch command that paints the window's run on the window's skin.

#include "imaging/marks/MarkBrightness.h"
#include "imaging/marks/PaintingRun.h"

#include <QString>
#include <QStringList>

struct BatchCommandRun {
    QString program; // how the command names gorvik-batch
    QString mark;    // the mark's file
    QString skin;    // the skin's file
    PaintingRun run; // the selection in skin pixels and the settings; its count is not read
    QString count;   // the count as the batch reads it
    int brightness = kUnchangedBrightness;
};

// The command's words: the program, the mark, the corners, the count and the settings that
// differ from the batch's defaults, then the skin. Paths are written with the platform's
// separators.
QStringList batchCommandWords(const BatchCommandRun& command);

// gorvik-batch by its name when that finds the one installed with this program, or no program
// lies beside this one; by its path otherwise.
QString batchProgramName();
