// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "support/BmpFiles.h"

#include "support/BmpBuilder.h"

#include <QByteArray>
#include <QFile>
#include <stdexcept>

namespace {

// Writes small bitmaps from per-pixel callbacks and moves raw file bytes in and out for tests. The
// two bitmap writers build padded rows, bottom row first, and hand them to writeFile, which
// completes the header fields and has buildBmp lay out the bytes. Rows are rounded up to a
// multiple of four bytes, as BMP requires: three 24-bit pixels take 9 bytes, stored as 12.
int paddedRow(int bytes) {
    return (bytes + 3) / 4 * 4;
}

// An uncompressed file of these rows, stored bottom-up as they come.
void writeFile(const QString& path, BmpFields fields) {
    // Both are derived from the data so the header cannot disagree with it; without a palette the
    // colour count is 0.
    fields.colorsUsed = static_cast<quint32>(fields.palette.size());
    fields.imageSize = static_cast<quint32>(fields.pixels.size());
    fields.pixelsPerMetre = 2835;
    const QByteArray bytes = buildBmp(fields);
    QFile file(path);
    // A short write counts as a failure too, and throwing keeps a test from going on with a
    // truncated bitmap.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test bitmap " + path.toStdString());
}

} // namespace

void writeBmp24(const QString& path, int width, int height, const PixelColor& color) {
    const int stride = paddedRow(3 * width);
    QByteArray out;
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const TColor c = color(x, y);
            // BMP stores each pixel as blue, green, red.
            row[3 * x] = static_cast<char>(c.blue());
            row[3 * x + 1] = static_cast<char>(c.green());
            row[3 * x + 2] = static_cast<char>(c.red());
        }
        out.append(row);
    }
    writeFile(path, {.width = width, .height = height, .bitsPerPixel = 24, .pixels = out});
}

// Each index is cut to one byte, so callers must keep it within 0 to 255 and inside the palette.
void writeBmp8(const QString& path, int width, int height, const std::vector<TColor>& palette,
               const PixelIndex& index) {
    const int stride = paddedRow(width);
    std::vector<QRgb> entries;
    for (const TColor c : palette)
        entries.push_back(qRgb(c.red(), c.green(), c.blue()));
    QByteArray out;
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<char>(index(x, y));
        out.append(row);
    }
    writeFile(
        path,
        {.width = width, .height = height, .bitsPerPixel = 8, .palette = entries, .pixels = out});
}

TColor patternColor(int x, int y) {
    // Blue packs the high bits of x and y into four bits each: (300, 513) gives red 44, green 1,
    // blue 1 * 16 + 2 = 18.
    return TColor::fromRgb(x & 0xFF, y & 0xFF, (x >> 8) * 16 + (y >> 8));
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // An empty file and an unreadable one give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
