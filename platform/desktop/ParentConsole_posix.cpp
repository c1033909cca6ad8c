// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/ParentConsole.h"

// A program started from a terminal has the terminal's output already.
void useParentConsole() {}
