// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/BmpCodec.h"
#include "platform/image/BmpHeaders.h"
#include "platform/system/Errors.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <limits>

namespace {

const QString kStreamWriteError = QStringLiteral("Stream write error");

// Rows are gathered into chunks of about this size, so a large image takes few writes.
constexpr qint64 kChunkBytes = 1 << 20;

void writeAll(QIODevice& device, const char* bytes, qint64 size) {
    if (device.write(bytes, size) != size) throw EPlatformError(kStreamWriteError);
}

class HeaderBuilder {
public:
    void u16(quint16 value) { append(qToLittleEndian(value)); }
    void u32(quint32 value) { append(qToLittleEndian(value)); }
    void i32(qint32 value) { append(qToLittleEndian(value)); }
    QByteArray& bytes() { return bytes_; }

private:
    template <typename T> void append(T littleEndian) {
        bytes_.append(reinterpret_cast<const char*>(&littleEndian), sizeof littleEndian);
    }
    QByteArray bytes_;
};

// Blue, green, red from R, G, B, X words; a 4-byte pixel's last byte is 0.
template <int Step> void packDirect(const uchar* line, int width, uchar* dst) {
    for (int x = 0; x < width; ++x, line += 4, dst += Step) {
        dst[0] = line[2];
        dst[1] = line[1];
        dst[2] = line[0];
        if constexpr (Step == 4) dst[3] = 0;
    }
}

// Packs one image row into the file's layout, padding included; `out` holds the padded row.
void packRow(const uchar* line, int width, int bitsPerPixel, qint64 stride, char* out) {
    auto* dst = reinterpret_cast<uchar*>(out);
    // Only the bytes no pixel fills are zeroed first, all of them where pixels share bytes.
    const qint64 filled = bitsPerPixel < 8 ? 0 : qint64{width} * (bitsPerPixel / 8);
    std::fill(dst + filled, dst + stride, uchar{0});
    switch (bitsPerPixel) {
    case 1:
    case 4: {
        const int mask = (1 << bitsPerPixel) - 1;
        const int perByte = 8 / bitsPerPixel;
        for (int x = 0; x < width; ++x)
            dst[x / perByte] |=
                static_cast<uchar>((line[x] & mask) << (8 - bitsPerPixel * (x % perByte + 1)));
        break;
    }
    case 8:
        std::copy(line, line + width, dst);
        break;
    case 24:
        packDirect<3>(line, width, dst);
        break;
    default:
        packDirect<4>(line, width, dst);
        break;
    }
}

} // namespace

void writeBmp(QIODevice& device, const QImage& image, TPixelFormat format) {
    const int bitCount = bitsPerPixel(format);
    const int tableEntries = paletteCapacity(format);
    // Pixels in the storage layout of the format (a conforming image is taken as it is).
    const QImage source = image.isNull()     ? image
                          : tableEntries > 0 ? image.convertToFormat(QImage::Format_Indexed8)
                                             : image.convertToFormat(QImage::Format_RGBX8888);
    const int width = source.width();
    const int height = source.height();
    const qint64 stride = bmp::paddedRowBytes(width, bitCount);
    const qint64 pixelOffset =
        bmp::kFileHeaderSize + bmp::kInfoHeaderSize + 4 * qint64{tableEntries};
    const qint64 imageBytes = stride * height;
    if (pixelOffset + imageBytes > std::numeric_limits<quint32>::max())
        throw EPlatformError(
            QStringLiteral("%1 x %2 pixels is too large for a bitmap file").arg(width).arg(height));

    HeaderBuilder header;
    header.bytes().append("BM", 2);
    header.u32(static_cast<quint32>(pixelOffset + imageBytes));
    header.u32(0); // two reserved words
    header.u32(static_cast<quint32>(pixelOffset));
    header.u32(bmp::kInfoHeaderSize);
    header.i32(width);
    header.i32(height); // positive: bottom row first
    header.u16(1);
    header.u16(static_cast<quint16>(bitCount));
    header.u32(bmp::kRgb);
    header.u32(static_cast<quint32>(imageBytes));
    header.i32(bmp::kPixelsPerMetre);
    header.i32(bmp::kPixelsPerMetre);
    header.u32(tableEntries); // colours used
    header.u32(tableEntries); // colours important
    const QList<QRgb> table = source.colorTable();
    for (int i = 0; i < tableEntries; ++i) {
        const QRgb color = i < table.size() ? table[i] : qRgb(0, 0, 0); // black fills up
        const char entry[4] = {char(qBlue(color)), char(qGreen(color)), char(qRed(color)), 0};
        header.bytes().append(entry, 4);
    }
    writeAll(device, header.bytes().constData(), header.bytes().size());

    const qint64 rowsPerChunk =
        std::clamp<qint64>(kChunkBytes / std::max<qint64>(stride, 1), 1, std::max(height, 1));
    QByteArray chunk(stride * rowsPerChunk, Qt::Uninitialized);
    for (int row = 0; row < height;) {
        const int rows = static_cast<int>(std::min<qint64>(rowsPerChunk, height - row));
        for (int i = 0; i < rows; ++i, ++row)
            packRow(source.constScanLine(height - 1 - row), width, bitCount, stride,
                    chunk.data() + stride * i);
        writeAll(device, chunk.constData(), stride * rows);
    }
}
