// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/ParentConsole.h"

#include <cstdio>
#include <windows.h>

namespace {

bool hasOutput(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

// What was redirected (to a file or a pipe) stays so; only a missing output is given the
// console of the program that started this one, if it has one.
void useParentConsole() {
    const bool out = hasOutput(STD_OUTPUT_HANDLE), err = hasOutput(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
}
