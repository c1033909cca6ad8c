// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QtGlobal>

// Turns a row of `width` pixels stored B, G, R (3 bytes each, as a 24-bit BMP row holds them)
// into words of bytes R, G, B, 0xFF. Reads exactly 3 x width bytes.
void bgrRowToRgbx(const uchar* source, int width, quint32* out);
