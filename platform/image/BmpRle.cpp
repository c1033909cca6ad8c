// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/BmpRle.h"

#include <algorithm>

namespace bmp {

namespace {

// Escape codes that follow a zero count byte.
constexpr int kEndOfLine = 0;
constexpr int kEndOfBitmap = 1;
constexpr int kDelta = 2;

// Walks the stream with a read position `pos_` and a pixel cursor (`x_`, `y_`). Two rules hold
// between steps: `pos_` never passes `size_`, because bytes are checked before they are used, and
// `x_` never passes `width_`, so `put` never sees a negative room.
class RleDecoder {
public:
    RleDecoder(QByteArrayView data, Encoding encoding, QImage& image)
        : data_(reinterpret_cast<const uchar*>(data.data())), size_(data.size()),
          encoding_(encoding), image_(image), width_(image.width()), height_(image.height()) {}

    void run() {
        // `put` needs a row inside the image, and this test guarantees it after an end of line or
        // a delta has raised `y_`. Once the top row is passed decoding stops, with or without an
        // end-of-bitmap code.
        while (y_ < height_) {
            const int count = take();
            if (count > 0) {
                const qint64 valueBytes = encoding_ == Encoding::Rle24 ? 3 : 1;
                require(valueBytes);
                put(count, data_ + pos_, false);
                pos_ += valueBytes;
                continue;
            }
            const int code = take();
            if (code == kEndOfLine) {
                x_ = 0;
                ++y_;
            } else if (code == kEndOfBitmap) {
                return;
            } else if (code == kDelta) {
                // The offsets are unsigned bytes, so a delta moves only right and up. The column
                // stops at `width_`, where further pixels are dropped until the row changes.
                const int dx = take();
                const int dy = take();
                x_ = std::min(x_ + dx, width_);
                y_ += dy;
            } else {
                // Absolute mode: `code` literal pixels, padded to a 16-bit boundary.
                const qint64 bytes = literalBytes(code);
                require(bytes);
                put(code, data_ + pos_, true);
                // The padding byte may be absent at the very end of the data. Five RLE4 pixels
                // take 3 bytes and skip 4, or 3 when nothing follows.
                pos_ += std::min(bytes + (bytes & 1), size_ - pos_);
            }
        }
    }

private:
    void require(qint64 bytes) const {
        if (size_ - pos_ < bytes) throwReadError();
    }
    int take() {
        require(1);
        return data_[pos_++];
    }

    qint64 literalBytes(int count) const {
        switch (encoding_) {
        case Encoding::Rle4:
            // Two pixels share a byte and an odd last one takes a whole byte: 5 pixels give (5 +
            // 1) / 2 = 3.
            return (count + 1) / 2;
        case Encoding::Rle24:
            return qint64{count} * 3;
        default:
            return count;
        }
    }

    // Stores `count` pixels at the cursor, clipped at the right edge. A run repeats the value at
    // `source` (in RLE4 its two nibbles alternate); literal pixels follow one another.
    void put(int count, const uchar* source, bool literal) {
        // Row 0 of the stream is the image's last scan line.
        uchar* line = image_.scanLine(static_cast<int>(height_ - 1 - y_));
        const qint64 visible = std::min<qint64>(count, width_ - x_);
        for (qint64 i = 0; i < visible; ++i) {
            const qint64 x = x_ + i;
            switch (encoding_) {
            case Encoding::Rle8:
                line[x] = literal ? source[i] : source[0];
                break;
            case Encoding::Rle4: {
                const uchar pair = literal ? source[i / 2] : source[0];
                // The high nibble comes first: a run of 3 with value 0x1A stores 1, 10, 1.
                line[x] = i % 2 == 0 ? pair >> 4 : pair & 0x0F;
                break;
            }
            case Encoding::Rle24: {
                const uchar* bgr = literal ? source + 3 * i : source;
                uchar* rgbx = line + 4 * x;
                rgbx[0] = bgr[2];
                rgbx[1] = bgr[1];
                rgbx[2] = bgr[0];
                rgbx[3] = 0xFF;
                break;
            }
            case Encoding::Plain:
                break;
            }
        }
        x_ += visible;
    }

    const uchar* data_;
    qint64 size_;
    qint64 pos_ = 0;
    Encoding encoding_;
    QImage& image_;
    qint64 width_;
    qint64 height_;
    qint64 x_ = 0;
    qint64 y_ = 0; // counted from the bottom row
};

} // namespace

void decodeRle(QByteArrayView data, Encoding encoding, QImage& image) {
    RleDecoder(data, encoding, image).run();
}

} // namespace bmp
