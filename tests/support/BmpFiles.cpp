// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "support/BmpFiles.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <stdexcept>

namespace {

void put16(QByteArray& out, int value) {
    const quint16 le = qToLittleEndian(static_cast<quint16>(value));
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void put32(QByteArray& out, int value) {
    const quint32 le = qToLittleEndian(static_cast<quint32>(value));
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// File header and 40-byte info header; rows are stored bottom-up.
QByteArray headers(int width, int height, int bitCount, int paletteEntries, int pixelBytes) {
    const int offset = 14 + 40 + 4 * paletteEntries;
    QByteArray out;
    out.append("BM");
    put32(out, offset + pixelBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, bitCount);
    put32(out, 0); // uncompressed
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, paletteEntries);
    put32(out, 0);
    return out;
}

int paddedRow(int bytes) {
    return (bytes + 3) / 4 * 4;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test bitmap " + path.toStdString());
}

} // namespace

void writeBmp24(const QString& path, int width, int height, const PixelColor& color) {
    const int stride = paddedRow(3 * width);
    QByteArray out = headers(width, height, 24, 0, stride * height);
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const TColor c = color(x, y);
            row[3 * x] = static_cast<char>(c.blue());
            row[3 * x + 1] = static_cast<char>(c.green());
            row[3 * x + 2] = static_cast<char>(c.red());
        }
        out.append(row);
    }
    writeFile(path, out);
}

void writeBmp8(const QString& path, int width, int height, const std::vector<TColor>& palette,
               const PixelIndex& index) {
    const int stride = paddedRow(width);
    const int entries = static_cast<int>(palette.size());
    QByteArray out = headers(width, height, 8, entries, stride * height);
    for (const TColor c : palette) {
        out.append(static_cast<char>(c.blue()));
        out.append(static_cast<char>(c.green()));
        out.append(static_cast<char>(c.red()));
        out.append('\0');
    }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<char>(index(x, y));
        out.append(row);
    }
    writeFile(path, out);
}

TColor patternColor(int x, int y) {
    return TColor::fromRgb(x & 0xFF, y & 0xFF, (x >> 8) * 16 + (y >> 8));
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
