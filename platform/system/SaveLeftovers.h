// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// A save that was killed after its new file took a temporary name, and before that file took
// the target's, leaves it under that name. Every save holds its new file as its writer for as
// long as it runs (a lock the system drops when the process ends; on Windows the open file,
// which cannot be deleted meanwhile), so a later save can tell such a leftover from a file
// another save is still writing.

#include <QString>

// Marks the open new file as one a running save writes. False where another process holds it
// (one that is removing it as a leftover): the file is then given up.
bool holdAsWriter(int descriptor);

// Removes from the folder every file named as a save's new file is named whose writer no
// longer runs. What cannot be removed stays.
void removeLeftovers(const QString& folder);
