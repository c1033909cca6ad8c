// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The parts of the BMP file layout shared by the reader and the writer.

#include "platform/image/Bitmap.h"

#include <QByteArrayView>
#include <QList>
#include <QRgb>
#include <QString>

namespace bmp {

constexpr qint64 kFileHeaderSize = 14;
// BITMAPINFOHEADER, the info header the writer produces.
constexpr qint64 kInfoHeaderSize = 40;
constexpr qint32 kPixelsPerMetre = 3780; // 96 pixels per inch

// The most bytes parseHeaders reads: the file header, the longest info header and a colour
// table of 256 four-byte entries.
constexpr qint64 kMaxHeadBytes = kFileHeaderSize + 124 + qint64{256} * 4;

// Values of the info header's compression field.
enum Compression : quint32 {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3, // Huffman 1D in a 64-byte OS/2 header
    kJpeg = 4,      // RLE24 in a 64-byte OS/2 header
    kPng = 5,
    kAlphaBitFields = 6,
};

// Bytes per row of `bitsPerPixel` pixels, padded to a multiple of 4 as the format requires.
constexpr qint64 paddedRowBytes(qint64 width, int bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

enum class Encoding { Plain, Rle4, Rle8, Rle24 };

// Where each colour channel sits in a 16-, 24- or 32-bit pixel value.
struct ChannelMasks {
    quint32 red = 0;
    quint32 green = 0;
    quint32 blue = 0;
};

// What a file's headers say about its pixels, every field already checked.
struct Layout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    Encoding encoding = Encoding::Plain;
    ChannelMasks masks; // direct formats only
    // Palette formats: the file's entries, then black up to paletteCapacity(format).
    QList<QRgb> palette;
    int paletteEntries = 0; // how many entries of `palette` the file has
    qint64 pixelOffset = 0; // within the file, never beyond its end when the file is known whole
    TPixelFormat format = TPixelFormat::pf24bit;
};

// Reads and checks the headers at the start of a file of at least one byte: `head` holds the
// whole file, or at least its first kMaxHeadBytes. Raises EPlatformError. Of a longer file only
// the head is known, so a pixel offset past its end is not checked here.
Layout parseHeaders(QByteArrayView head);

[[noreturn]] void throwInvalid(const QString& reason);
[[noreturn]] void throwReadError();

} // namespace bmp
