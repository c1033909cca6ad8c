// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// A write past the process's file size limit (ulimit -f) ends the process by default, with no
// word said and nothing cleaned up. Called once at start, before any thread: such a write then
// fails like any other, with its own reason ("File too large"), and the save that made it
// keeps the old file.
void letWritesPastTheFileSizeLimitFail();
