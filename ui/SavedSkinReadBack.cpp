// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/SavedSkinReadBack.h"

#include "platform/image/Errors.h"

#include <QDir>

// Ends a save by loading the written file back, refusing a picture of another size, and making the
// skin equal to it.
void readSavedFileBack(const QString& fileName, TBitmap& written, const TBitmap& skin) {
    written.reloadFromFile(fileName);
    if (written.width() != skin.width() || written.height() != skin.height())
        throw EPlatformError(QStringLiteral("File \"%1\" no longer holds the picture just saved")
                                 .arg(QDir::toNativeSeparators(fileName)));
}

void takeSavedPixels(TBitmap& skin, const TBitmap& readBack) {
    // Keeps the skin at 24 bits a pixel even when the file holds 8.
    skin.assignAs(readBack, TPixelFormat::pf24bit);
}
