// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QString>

// True when Windows takes the name for a device rather than a file: its last part is a reserved
// device name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, CONIN$, CONOUT$), in any case,
// with or without an extension, in any folder; or the whole name lies in the device or the
// literal namespace ("\\.\..." or "\\?\...") other than as a drive path ("\\?\C:\..."), where
// volumes, disks, pipes and shares are named. Windows opens such a name as the device in every
// folder, so reading one could wait for good or read without end. Pure text work: it answers
// the same on every system.
bool isWindowsDeviceName(const QString& fileName);
