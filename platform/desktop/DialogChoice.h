// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/desktop/Desktop.h"

class QComboBox;
class QFileDialog;

// Puts the choice below the file type in Qt's own file dialog: the caption beside a list of
// the options with the one offered chosen, and the note under them. The note's later text is
// worked out once the dialog has been drawn. Returns the list, from which the option chosen is
// read when the dialog closes; null when the dialog's layout has no room for it.
QComboBox* addChoice(TDesktop& desktop, QFileDialog& dialog, const TDialogChoice& choice);
