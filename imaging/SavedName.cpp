// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/SavedName.h"

// Compares the last four characters exactly, so "a.BMP" becomes "a.BMP.bmp" and a bare ".bmp"
// becomes ".bmp.bmp".
QString savedSkinName(const QString& chosen) {
    const QString extension = QStringLiteral(".bmp");
    const QString last =
        chosen.size() > extension.size() ? chosen.right(extension.size()) : QString();
    return last == extension ? chosen : chosen + extension;
}
