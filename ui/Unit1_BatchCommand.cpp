// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/PaintingChecks.h"
#include "ui/BatchCommand.h"
#include "ui/ShellWords.h"
#include "ui/Unit1.h"

#include <QLineEdit>
#include <QSlider>

// The files must be known: a skin or mark put in place some other way has none to name.
bool TForm1::batchCommandApplies() const {
    return state.skin && !state.skin->empty() && !state.skinfile.isEmpty() && state.mark &&
           !state.markfile.isEmpty() && state.selfixed;
}

// The count goes as the window reads it, in decimals; a text the window would refuse goes as
// typed, for the batch to refuse with the same message.
void TForm1::Copybatch1Click(QObject*) {
    if (!batchCommandApplies()) return;
    const std::optional<std::int32_t> count = markCountOf(kills->text());
    BatchCommandRun command;
    command.program = batchProgramName();
    command.mark = state.markfile;
    command.skin = state.skinfile;
    command.run = runOfControls(count.value_or(0));
    command.count = count ? QString::number(*count) : kills->text();
    command.brightness = brightness->value();
    desktop.setClipboardText(shellLine(batchCommandWords(command), platformShell()));
}
