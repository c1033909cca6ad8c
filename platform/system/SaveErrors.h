// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The two messages of a failed save: the file could not be made (nothing was written), or
// writing it failed.

#include "platform/system/Errors.h"

inline EPlatformError cannotCreate(const QString& fileName, const QString& reason) {
    return EPlatformError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(nativeFileName(fileName), reason));
}

inline EPlatformError cannotWrite(const QString& fileName, const QString& reason) {
    return EPlatformError(
        QStringLiteral("Cannot write file \"%1\". %2").arg(nativeFileName(fileName), reason));
}
