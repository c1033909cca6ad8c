// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/image/Bitmap.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QImage>
#include <QSize>

// Accepted image size: each side up to 16384 pixels and 128 megapixels in all.
constexpr int kMaxBmpSide = 16384;
constexpr qint64 kMaxBmpPixels = 128LL * 1024 * 1024;
// The largest file those limits allow: the headers with a full colour table, then 4 bytes for
// each pixel (the most a 32-bit row or a one-pixel RLE24 run takes), an end of line for each
// row and the end of the bitmap. The reader never reads further into a file.
constexpr qint64 kMaxBmpFileBytes =
    14 + 124 + qint64{256} * 4 + 4 * qint64{kMaxBmpPixels} + 2 * qint64{kMaxBmpSide} + 2;

// Pixels decoded from a BMP file, in the storage layout of TBitmap: Format_RGBX8888 for the
// direct formats, Format_Indexed8 with a colour table of exactly paletteCapacity(format) entries
// for the palette formats, the file's own `paletteEntries` first and then black. A 0-byte file
// gives a null image (0 x 0) in pf24bit.
struct DecodedBmp {
    QImage image;
    TPixelFormat format = TPixelFormat::pf24bit;
    int paletteEntries = 0;
};

// Decodes a BMP file: 1, 2, 4 or 8 bits with a colour table (2 bits give pf4bit), 16, 24 or 32
// bits plain or with bit fields, RLE4, RLE8 and OS/2 RLE24. Refused as not valid: embedded JPEG
// or PNG, Huffman 1D, 64 bits, and compressed files stored top-down.
// The headers come first; then only the bytes the picture they describe can need are read, at
// most kMaxBmpFileBytes in all, and bytes after those are left alone. Uncompressed rows go
// straight from the file into the image, so a read costs the image and a small buffer (one for
// each thread). Those of a large picture in a TRegularFile are read and decoded in bands by up to
// `threads.count` threads at once (those of its set where it has one), each reading its band
// at its offsets.
// Raises EPlatformError:
// "Bitmap image is not valid" (with a reason after a colon where one helps) for a file that
// does not start with the signature or whose headers are unusable, "Stream read error" for a
// file shorter than its file header or whose pixel data ends early; EReadFailure with the
// device's reason for a read that fails; EOutOfMemory when the image cannot be had.
DecodedBmp readBmp(QIODevice& device, Workers threads = 1);
// The same, decoding into the memory of `reuse` where it is an image of the picture's size and
// storage layout that shares its memory with no other image: the decoded image is then `reuse`'s
// memory and `reuse` is left null. A read that fails leaves `reuse` its size and layout, its
// pixels partly overwritten.
DecodedBmp readBmpInto(QIODevice& device, QImage& reuse, Workers threads = 1);
// The same for a whole file held in memory.
DecodedBmp decodeBmp(QByteArrayView bytes);
// The width and height the headers give, read and checked as readBmp reads them but without a
// pixel; 0 x 0 for an empty file. The device is left somewhere after the headers.
QSize readBmpSize(QIODevice& device);

// Writes an uncompressed BMP of the bitmap's own format: 1, 4 or 8 bits with a full colour
// table (2, 16 or 256 entries), or 24 or 32 bits. Rows are bottom-up and padded with zero
// bytes; the resolution fields hold 3780 pixels per metre (96 pixels per inch). Raises
// EPlatformError when the device refuses a write.
void writeBmp(QIODevice& device, const QImage& image, TPixelFormat format);
