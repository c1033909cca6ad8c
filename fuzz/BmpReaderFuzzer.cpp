// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// libFuzzer target: bytes in, a picture within the limits with every pixel defined, or a clear
// error out. A picture that is read must also come back the same after it is written out and
// read again, and when read into an image of its size that held other pixels.
#include "platform/image/BmpCodec.h"
#include "platform/system/Errors.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Pictures up to this size also make the trip through the writer; the larger ones only cost
// time there, the writer's rows being the same for any height.
constexpr qint64 kMaxRoundTripPixels = 512 * 512;

void check(bool condition) {
    if (!condition) std::abort();
}

void checkRoundTrip(const DecodedBmp& decoded) {
    QByteArray written;
    {
        QBuffer file(&written);
        file.open(QIODevice::WriteOnly);
        writeBmp(file, decoded.image, decoded.format);
    }
    const DecodedBmp again = decodeBmp(written);
    check(again.format == decoded.format);
    check(again.image == decoded.image);
}

// The same bytes read into an image of the picture's size and layout full of other bytes must
// give the same picture, in that image's memory: no pixel may keep what the image held.
void checkReadIntoImage(QByteArrayView bytes, const DecodedBmp& decoded) {
    QImage reuse(decoded.image.size(), decoded.image.format());
    if (reuse.format() == QImage::Format_Indexed8) reuse.setColorTable(QList<QRgb>(256, 0));
    std::memset(reuse.bits(), 0xA5, static_cast<std::size_t>(reuse.sizeInBytes()));
    const uchar* memory = reuse.constBits();
    QByteArray file = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const DecodedBmp again = readBmpInto(buffer, reuse);
    check(again.image.constBits() == memory);
    check(again.format == decoded.format);
    check(again.image == decoded.image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DecodedBmp decoded;
    try {
        decoded = decodeBmp(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const EPlatformError& error) {
        check(!error.message().isEmpty());
        return 0;
    }
    const QImage& image = decoded.image;
    if (image.isNull()) return 0;
    check(image.width() <= kMaxBmpSide && image.height() <= kMaxBmpSide);
    check(qint64{image.width()} * image.height() <= kMaxBmpPixels);
    const bool indexed = isPaletteFormat(decoded.format);
    check(image.format() == (indexed ? QImage::Format_Indexed8 : QImage::Format_RGBX8888));
    if (indexed) check(image.colorCount() == paletteCapacity(decoded.format));
    // Reading every pixel lets MemorySanitizer or valgrind see any undefined one. Eight bytes
    // at a time: the largest pictures hold half a gigabyte.
    const qsizetype rowBytes = qsizetype{image.width()} * (indexed ? 1 : 4);
    std::uint64_t sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        qsizetype x = 0;
        for (; x + 8 <= rowBytes; x += 8) {
            std::uint64_t word;
            std::memcpy(&word, row + x, sizeof word);
            sum += word;
        }
        for (; x < rowBytes; ++x)
            sum += row[x];
    }
    check(sum != 0x0123456789ABCDEFu); // keeps the loop from being optimised away
    if (qint64{image.width()} * image.height() <= kMaxRoundTripPixels) {
        checkRoundTrip(decoded);
        checkReadIntoImage(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
                           decoded);
    }
    return 0;
}
