// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Gives a window program started from a console that console's output for what it prints
// before its window: on Windows a program of the window subsystem has no standard output or
// error unless they were redirected. Elsewhere it does nothing.
void useParentConsole();
