// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Small BMP files written byte by byte, so the view's tests depend on the reader only.

#include "platform/image/Color.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

using PixelColor = std::function<TColor(int x, int y)>;
using PixelIndex = std::function<int(int x, int y)>;

// An uncompressed 24-bit file.
void writeBmp24(const QString& path, int width, int height, const PixelColor& color);
// An uncompressed 8-bit file with the given colour table.
void writeBmp8(const QString& path, int width, int height, const std::vector<TColor>& palette,
               const PixelIndex& index);
// A colour that differs at every pixel of a skin up to 4096 x 4096.
TColor patternColor(int x, int y);

// The whole content of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);
// Makes `bytes` the whole content of a file; false when it cannot be written.
bool writeBytes(const QString& path, const QByteArray& bytes);
