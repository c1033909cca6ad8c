// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The last steps of a save: the file just written is read back, and the skin becomes what the
// file holds, in 24 bits. Neither step takes fresh memory for the picture when the file still
// holds the 8-bit picture written: the read goes into that picture's memory, the conversion
// into the skin's own.

#include "platform/image/Bitmap.h"

#include <QString>

// Reads the file back into `written`, the bitmap the save wrote to it. Raises EPlatformError
// with the reader's message, or "File "<name>" no longer holds the picture just saved" when the
// picture read (an emptied file reads as an empty one) is not the size of `skin`.
void readSavedFileBack(const QString& fileName, TBitmap& written, const TBitmap& skin);

// The skin takes the pixels read back, held in 24 bits.
void takeSavedPixels(TBitmap& skin, const TBitmap& readBack);
