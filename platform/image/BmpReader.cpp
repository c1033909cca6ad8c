// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/BgrRow.h"
#include "platform/image/BmpCodec.h"
#include "platform/image/BmpHeaders.h"
#include "platform/image/BmpRle.h"
#include "platform/image/ImageMemory.h"
#include "platform/system/Errors.h"
#include "platform/system/RegularFile.h"
#include "platform/system/Threads.h"

#include <QBuffer>
#include <QColor>
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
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
        return max_ == 0 ? uchar{0} : static_cast<uchar>((value * 255 + max_ / 2) / max_);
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
        line[x] = static_cast<uchar>((source[x / perByte] >> shift) & mask);
    }
}

class DirectRowDecoder {
public:
    DirectRowDecoder(const bmp::ChannelMasks& masks, int bitsPerPixel)
        : red_(masks.red), green_(masks.green), blue_(masks.blue), bytes_(bitsPerPixel / 8),
          byteChannels_(bitsPerPixel >= 24 && masks.red == 0x00FF0000u &&
                        masks.green == 0x0000FF00u && masks.blue == 0x000000FFu) {}

    void operator()(const uchar* source, int width, uchar* line) const {
        if (byteChannels_ && bytes_ == 3) { // the common case: one byte per channel, B, G, R
            bgrRowToRgbx(source, width, reinterpret_cast<quint32*>(line));
            return;
        }
        if (byteChannels_) {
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

// The bytes of a file in order: the head the headers are read from, then the rest straight
// from the device, never more than asked for.
class PixelSource {
public:
    explicit PixelSource(QIODevice& device) : device_(device) {}

    // The first kMaxHeadBytes of the file, or all of it when it is shorter.
    const QByteArray& readHead() {
        head_.resize(bmp::kMaxHeadBytes);
        head_.truncate(readFromDevice(head_.data(), head_.size()));
        return head_;
    }

    // Moves on to `offset` from the file's start; "Stream read error" when the file ends before.
    void skipTo(qint64 offset) {
        headPos_ = std::min(offset, head_.size());
        char scratch[16 * 1024];
        for (qint64 left = offset - headPos_; left > 0;) {
            const qint64 got = readFromDevice(scratch, std::min<qint64>(left, sizeof scratch));
            if (got == 0) bmp::throwReadError();
            left -= got;
        }
    }

    // Up to `count` bytes into `to`, fewer only where the file ends; returns how many.
    qint64 read(char* to, qint64 count) {
        const qint64 fromHead = std::min(count, head_.size() - headPos_);
        std::memcpy(to, head_.constData() + headPos_, static_cast<std::size_t>(fromHead));
        headPos_ += fromHead;
        return fromHead + readFromDevice(to + fromHead, count - fromHead);
    }

    QByteArray readAtMost(qint64 count) {
        QByteArray bytes(count, Qt::Uninitialized);
        bytes.truncate(read(bytes.data(), count));
        return bytes;
    }

private:
    qint64 readFromDevice(char* to, qint64 count) {
        qint64 total = 0;
        while (total < count) {
            const qint64 got = device_.read(to + total, count - total);
            if (got < 0) throw EReadFailure(device_.errorString());
            if (got == 0) break; // the end of the file
            total += got;
        }
        return total;
    }

    QIODevice& device_;
    QByteArray head_;
    qint64 headPos_ = 0;
};

// The most bytes the pixels of the layout can take in the file: every row of an uncompressed
// picture; for run-length data every pixel in a run of its own, an end of line for each row
// and the end of the bitmap.
qint64 pixelBytesBound(const bmp::Layout& layout) {
    const qint64 pixels = qint64{layout.width} * layout.height;
    const qint64 escapes = 2 * qint64{layout.height} + 2;
    switch (layout.encoding) {
    case bmp::Encoding::Plain:
        return bmp::paddedRowBytes(layout.width, layout.bitsPerPixel) * layout.height;
    case bmp::Encoding::Rle24:
        return 4 * pixels + escapes; // a count and three bytes of colour
    case bmp::Encoding::Rle4:
    case bmp::Encoding::Rle8:
        break;
    }
    return 2 * pixels + escapes; // a count and an index
}

// Decodes uncompressed rows of the file, chunk by chunk, into an image of the layout.
class PlainRows {
public:
    PlainRows(const bmp::Layout& layout, QImage& image)
        : layout_(layout), stride_(bmp::paddedRowBytes(layout.width, layout.bitsPerPixel)),
          lastRowBytes_((qint64{layout.width} * layout.bitsPerPixel + 7) / 8),
          rowsPerChunk_(
              static_cast<int>(std::clamp<qint64>(kChunkBytes / stride_, 1, layout.height))),
          // The rows' addresses taken here: QImage::scanLine of a writable image is not for
          // several threads at once.
          bits_(image.bits()), bytesPerLine_(image.bytesPerLine()) {
        if (layout.bitsPerPixel > 8) decodeDirect_.emplace(layout.masks, layout.bitsPerPixel);
    }

    qint64 chunkBytes() const { return stride_ * rowsPerChunk_; }
    qint64 rowOffset(int row) const { return layout_.pixelOffset + stride_ * row; }

    // Rows `first` to `end` - 1 from `read(buffer, bytes, row)`, which reads the bytes of the
    // rows from `row` on: all of them must be in the file, the last one's padding excepted.
    template <class Read> void decode(int first, int end, char* buffer, Read&& read) const {
        for (int row = first; row < end;) {
            const int rows = std::min(rowsPerChunk_, end - row);
            const qint64 got = read(buffer, stride_ * rows, row);
            if (got < stride_ * (rows - 1) + lastRowBytes_) bmp::throwReadError();
            for (int i = 0; i < rows; ++i, ++row) {
                const auto* from = reinterpret_cast<const uchar*>(buffer) + stride_ * i;
                uchar* line =
                    bits_ + bytesPerLine_ * (layout_.topDown ? row : layout_.height - 1 - row);
                if (decodeDirect_)
                    (*decodeDirect_)(from, layout_.width, line);
                else
                    decodeIndexedRow(from, layout_.width, layout_.bitsPerPixel, line);
            }
        }
    }

private:
    // Rows are read this many bytes at a time, into a buffer that stays in the processor's cache.
    static constexpr qint64 kChunkBytes = 1 << 20;

    const bmp::Layout& layout_;
    qint64 stride_;
    qint64 lastRowBytes_;
    int rowsPerChunk_;
    uchar* bits_;
    qsizetype bytesPerLine_;
    std::optional<DirectRowDecoder> decodeDirect_;
};

// Uncompressed rows, read one chunk after another straight into the image.
void decodePlain(const bmp::Layout& layout, PixelSource& source, QImage& image) {
    const PlainRows rows(layout, image);
    QByteArray chunk(rows.chunkBytes(), Qt::Uninitialized);
    rows.decode(0, layout.height, chunk.data(),
                [&](char* to, qint64 bytes, int) { return source.read(to, bytes); });
}

// The bands of rows that threads of their own read and decode at once, from a file that can be
// read at offsets: one for a picture too small to repay threads, at most eight (the reads and
// the first touch of the image's fresh pages gain little beyond).
int plainBandsFor(const bmp::Layout& layout, const Workers& threads) {
    constexpr qint64 kBandsFromBytes = qint64{8} << 20;
    constexpr int kMostBands = 8;
    const qint64 bytes = bmp::paddedRowBytes(layout.width, layout.bitsPerPixel) * layout.height;
    if (bytes < kBandsFromBytes || !TRegularFile::readsAtOffsets()) return 1;
    return std::clamp(threads.count, 1, std::min(kMostBands, layout.height));
}

// Uncompressed rows of a regular file in `bands.count` bands, each read at its offsets and
// decoded on a thread of its own (the first on this one; where the system gives fewer threads,
// this one decodes the bands left over after its own). The error raised is that of the first band
// in the file's order that fails, as a read from the start would meet it.
void decodePlainInBands(const bmp::Layout& layout, TRegularFile& file, QImage& image,
                        const Workers& bands) {
    const PlainRows rows(layout, image);
    runWorkers(bands, [&](int band) {
        const auto buffer =
            std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(rows.chunkBytes()));
        const int first = static_cast<int>(qint64{layout.height} * band / bands.count);
        const int end = static_cast<int>(qint64{layout.height} * (band + 1) / bands.count);
        rows.decode(first, end, buffer.get(), [&](char* to, qint64 bytes, int row) {
            return file.readAt(to, bytes, rows.rowOffset(row));
        });
    });
}

// Whether decoding the layout may overwrite `image` where it stands: an image of its size and
// storage layout whose memory no other image shares.
bool fitsLayout(const QImage& image, const bmp::Layout& layout) {
    const auto format =
        layout.bitsPerPixel <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGBX8888;
    return !image.isNull() && image.isDetached() && image.format() == format &&
           image.width() == layout.width && image.height() == layout.height;
}

// An image of the layout's size whose every pixel is defined once decoding has run: index 0,
// or opaque black where compressed data leaves pixels out. `reuse` is taken instead of a new
// image where it fits the layout, so a read into it touches no fresh memory.
QImage blankImage(const bmp::Layout& layout, QImage* reuse) {
    const bool indexed = layout.bitsPerPixel <= 8;
    QImage image;
    if (reuse && fitsLayout(*reuse, layout))
        image = std::move(*reuse);
    else
        image = newImage(layout.width, layout.height,
                         indexed ? QImage::Format_Indexed8 : QImage::Format_RGBX8888);
    if (image.isNull()) throw EOutOfMemory(layout.width, layout.height);
    if (indexed) {
        if (layout.encoding == bmp::Encoding::Plain) {
            // Uncompressed rows write every pixel; only the row padding is left.
            const qsizetype padding = image.bytesPerLine() - layout.width;
            for (int y = 0; padding > 0 && y < layout.height; ++y)
                std::memset(image.scanLine(y) + layout.width, 0, padding);
        } else {
            std::memset(image.bits(), 0, image.sizeInBytes());
        }
        image.setColorTable(layout.palette);
    } else if (layout.encoding != bmp::Encoding::Plain) {
        // Compressed data may skip pixels. Uncompressed rows are checked to be all present
        // and write every pixel, and a direct-format row has no padding, so they need no fill.
        image.fill(QColor(Qt::black));
    }
    return image;
}

// Whether a file of `fileSize` bytes holds all the uncompressed rows of the layout, the last
// one's padding excepted.
bool plainPixelsPresent(const bmp::Layout& layout, qint64 fileSize) {
    const qint64 stride = bmp::paddedRowBytes(layout.width, layout.bitsPerPixel);
    const qint64 lastRow = (qint64{layout.width} * layout.bitsPerPixel + 7) / 8;
    return fileSize - layout.pixelOffset >= stride * (layout.height - 1) + lastRow;
}

// Whether the regular file, as large as it says it is now, is too short for the uncompressed
// rows its header claims. Those under /proc say 0 whatever they hold, and they are not judged.
bool fileTooShortForRows(QIODevice& device, const bmp::Layout& layout) {
    const auto* file = dynamic_cast<const TRegularFile*>(&device);
    return file && layout.encoding == bmp::Encoding::Plain && file->size() > 0 &&
           !plainPixelsPresent(layout, file->size());
}

// `wholeSize` is the size of a file held in memory. A file on disk may still be growing, or say
// nothing true about its size (those under /proc), so only what its reads give counts; but where
// the picture's memory cannot be had, a file whose size holds fewer rows than its header claims
// is refused as the short file it is, not for the memory.
DecodedBmp readBmp(QIODevice& device, std::optional<qint64> wholeSize, QImage* reuse,
                   const Workers& threads) {
    PixelSource source(device);
    DecodedBmp result;
    const QByteArray& head = source.readHead();
    if (head.isEmpty()) return result;

    const bmp::Layout layout = bmp::parseHeaders(head);
    result.format = layout.format;
    result.paletteEntries = layout.paletteEntries;
    if (layout.width == 0 || layout.height == 0) return result;
    const qint64 pixelBytes = pixelBytesBound(layout);
    if (layout.pixelOffset > kMaxBmpFileBytes - pixelBytes)
        bmp::throwInvalid(QStringLiteral("pixel data at byte %1 lies past the largest bitmap file")
                              .arg(layout.pixelOffset));
    // Checked before the image is made, so a short file costs no image.
    if (wholeSize && layout.encoding == bmp::Encoding::Plain &&
        !plainPixelsPresent(layout, *wholeSize))
        bmp::throwReadError();
    source.skipTo(layout.pixelOffset);

    QImage image;
    // An image taken for reuse goes back to its owner when the read fails, its size and layout
    // as they were.
    const auto giveBack = [&] {
        if (reuse && reuse->isNull() && fitsLayout(image, layout)) *reuse = std::move(image);
    };
    const auto shortage = [&] {
        if (fileTooShortForRows(device, layout)) bmp::throwReadError();
        throw EOutOfMemory(layout.width, layout.height);
    };
    try {
        try {
            image = blankImage(layout, reuse);
        } catch (const EOutOfMemory&) {
            shortage();
        }
        // A regular file (what TBitmap reads) can be read at offsets by several threads.
        auto* file = dynamic_cast<TRegularFile*>(&device);
        const int bands = file ? plainBandsFor(layout, threads) : 1;
        if (layout.encoding == bmp::Encoding::Plain && bands > 1)
            decodePlainInBands(layout, *file, image, threads.withCount(bands));
        else if (layout.encoding == bmp::Encoding::Plain)
            decodePlain(layout, source, image);
        else
            bmp::decodeRle(source.readAtMost(pixelBytes), layout.encoding, image);
    } catch (const std::bad_alloc&) {
        giveBack();
        shortage();
    } catch (...) {
        giveBack();
        throw;
    }
    result.image = std::move(image);
    return result;
}

} // namespace

DecodedBmp readBmp(QIODevice& device, Workers threads) {
    return readBmp(device, std::nullopt, nullptr, threads);
}

DecodedBmp readBmpInto(QIODevice& device, QImage& reuse, Workers threads) {
    return readBmp(device, std::nullopt, &reuse, threads);
}

DecodedBmp decodeBmp(QByteArrayView bytes) {
    QByteArray file = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    return readBmp(buffer, bytes.size(), nullptr, 1);
}

QSize readBmpSize(QIODevice& device) {
    PixelSource source(device);
    const QByteArray& head = source.readHead();
    if (head.isEmpty()) return {0, 0};
    const bmp::Layout layout = bmp::parseHeaders(head);
    return {layout.width, layout.height};
}
