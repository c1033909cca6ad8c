// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/BmpCodec.h"
#include "platform/BmpHeaders.h"
#include "platform/BmpRle.h"
#include "platform/Errors.h"

#include <QColor>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// Turns one bit-field channel into 8 bits by scaling its range onto 0..255, rounded to
// nearest: 5-bit 31 gives 255 and 16 gives 132, a 10-bit 1023 gives 255, an empty mask 0.
class ChannelWidener {
public:
    explicit ChannelWidener(quint32 mask)
        : shift_(mask == 0 ? 0 : std::countr_zero(mask)), bits_(std::popcount(mask)),
          max_(bits_ == 0 ? 0 : (quint64{1} << bits_) - 1) {
        // Channels of up to 16 bits, all the 16-bit formats among them, go through a table.
        if (bits_ <= 16) {
            table_.resize(max_ + 1);
            for (quint64 value = 0; value <= max_; ++value)
                table_[value] = scale(value);
        }
    }

    uchar operator()(quint32 pixel) const {
        const quint64 value = (pixel >> shift_) & max_;
        return table_.empty() ? scale(value) : table_[value];
    }

private:
    uchar scale(quint64 value) const {
        return max_ == 0 ? 0 : static_cast<uchar>((value * 255 + max_ / 2) / max_);
    }

    int shift_;
    int bits_;
    quint64 max_;
    std::vector<uchar> table_;
};

void decodeIndexedRow(const uchar* source, int width, int bitsPerPixel, uchar* line) {
    if (bitsPerPixel == 8) {
        std::memcpy(line, source, width);
        return;
    }
    const int mask = (1 << bitsPerPixel) - 1;
    const int perByte = 8 / bitsPerPixel;
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - bitsPerPixel * (x % perByte + 1); // leftmost pixel in the high bits
        line[x] = (source[x / perByte] >> shift) & mask;
    }
}

class DirectRowDecoder {
public:
    DirectRowDecoder(const bmp::ChannelMasks& masks, int bitsPerPixel)
        : red_(masks.red), green_(masks.green), blue_(masks.blue), bytes_(bitsPerPixel / 8),
          byteChannels_(bitsPerPixel >= 24 && masks.red == 0x00FF0000u &&
                        masks.green == 0x0000FF00u && masks.blue == 0x000000FFu) {}

    void operator()(const uchar* source, int width, uchar* line) const {
        if (byteChannels_) { // the common case: one byte per channel, stored B, G, R
            for (int x = 0; x < width; ++x, source += bytes_, line += 4) {
                line[0] = source[2];
                line[1] = source[1];
                line[2] = source[0];
                line[3] = 0xFF;
            }
            return;
        }
        for (int x = 0; x < width; ++x, source += bytes_, line += 4) {
            quint32 pixel = 0;
            for (int i = bytes_ - 1; i >= 0; --i)
                pixel = pixel << 8 | source[i];
            line[0] = red_(pixel);
            line[1] = green_(pixel);
            line[2] = blue_(pixel);
            line[3] = 0xFF;
        }
    }

private:
    ChannelWidener red_;
    ChannelWidener green_;
    ChannelWidener blue_;
    int bytes_;
    bool byteChannels_;
};

// Uncompressed rows: all of them must be in the file, the last one's padding excepted.
void checkPlainPixelsPresent(const bmp::Layout& layout, qint64 available) {
    const qint64 stride = bmp::paddedRowBytes(layout.width, layout.bitsPerPixel);
    const qint64 lastRow = (qint64{layout.width} * layout.bitsPerPixel + 7) / 8;
    if (available < stride * (layout.height - 1) + lastRow) bmp::throwReadError();
}

void decodePlain(const bmp::Layout& layout, const uchar* pixels, QImage& image) {
    const qint64 stride = bmp::paddedRowBytes(layout.width, layout.bitsPerPixel);
    const auto forEachRow = [&](const auto& decodeRow) {
        for (int row = 0; row < layout.height; ++row)
            decodeRow(pixels + stride * row,
                      image.scanLine(layout.topDown ? row : layout.height - 1 - row));
    };
    if (layout.bitsPerPixel <= 8) {
        forEachRow([&](const uchar* source, uchar* line) {
            decodeIndexedRow(source, layout.width, layout.bitsPerPixel, line);
        });
    } else {
        const DirectRowDecoder decodeDirect(layout.masks, layout.bitsPerPixel);
        forEachRow(
            [&](const uchar* source, uchar* line) { decodeDirect(source, layout.width, line); });
    }
}

// An image of the layout's size whose every pixel is defined once decoding has run: index 0,
// or opaque black where compressed data leaves pixels out.
QImage blankImage(const bmp::Layout& layout) {
    const bool indexed = layout.bitsPerPixel <= 8;
    QImage image(layout.width, layout.height,
                 indexed ? QImage::Format_Indexed8 : QImage::Format_RGBX8888);
    if (image.isNull())
        bmp::throwInvalid(QStringLiteral("not enough memory for %1 x %2 pixels")
                              .arg(layout.width)
                              .arg(layout.height));
    if (indexed) {
        std::memset(image.bits(), 0, image.sizeInBytes()); // row padding included
        image.setColorTable(layout.palette);
    } else if (layout.encoding != bmp::Encoding::Plain) {
        // Compressed data may skip pixels. Uncompressed rows are checked to be all present
        // and write every pixel, and a direct-format row has no padding, so they need no fill.
        image.fill(QColor(Qt::black));
    }
    return image;
}

} // namespace

DecodedBmp decodeBmp(QByteArrayView bytes) {
    DecodedBmp result;
    if (bytes.isEmpty()) return result;

    const bmp::Layout layout = bmp::parseHeaders(bytes);
    result.format = layout.format;
    result.paletteEntries = layout.paletteEntries;
    if (layout.width == 0 || layout.height == 0) return result;

    const QByteArrayView pixels = bytes.sliced(layout.pixelOffset);
    if (layout.encoding == bmp::Encoding::Plain) checkPlainPixelsPresent(layout, pixels.size());

    QImage image = blankImage(layout);
    if (layout.encoding == bmp::Encoding::Plain)
        decodePlain(layout, reinterpret_cast<const uchar*>(pixels.data()), image);
    else
        bmp::decodeRle(pixels, layout.encoding, image);
    result.image = std::move(image);
    return result;
}

DecodedBmp readBmp(QIODevice& device) {
    const QByteArray bytes = device.readAll();
    return decodeBmp(bytes);
}
