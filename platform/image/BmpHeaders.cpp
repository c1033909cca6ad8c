// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/BmpHeaders.h"

#include "platform/image/BmpCodec.h"
#include "platform/system/Errors.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstdlib>

namespace bmp {

void throwInvalid(const QString& reason) {
    throw EPlatformError(kInvalidBitmap + QStringLiteral(": ") + reason);
}

void throwReadError() {
    throw EPlatformError(kStreamReadError);
}

namespace {

// Info header sizes: OS/2 1.x (12), OS/2 2.x (16 or 64; its 40-byte form reads like Windows 3),
// Windows 3 (40), its bit-field extensions (52, 56), Windows 4 (108) and 5 (124).
constexpr qint64 kOs2v1HeaderSize = 12;
constexpr qint64 kOs2v2ShortHeaderSize = 16;
constexpr qint64 kOs2v2HeaderSize = 64;
constexpr qint64 kKnownHeaderSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};

// Little-endian fields of the file. Callers check the range before reading.
class FieldReader {
public:
    explicit FieldReader(QByteArrayView file) : file_(file) {}
    qint64 size() const { return file_.size(); }
    quint16 u16(qint64 at) const { return qFromLittleEndian<quint16>(file_.data() + at); }
    quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(file_.data() + at); }
    qint32 i32(qint64 at) const { return qFromLittleEndian<qint32>(file_.data() + at); }
    quint8 u8(qint64 at) const { return static_cast<quint8>(file_[at]); }

private:
    QByteArrayView file_;
};

QString hex(quint32 mask) {
    return QStringLiteral("0x%1").arg(mask, 8, 16, QLatin1Char('0'));
}

QString compressionName(quint32 compression, qint64 headerSize) {
    if (headerSize == kOs2v2HeaderSize && compression == kBitFields)
        return QStringLiteral(" (Huffman 1D)");
    switch (compression) {
    case kJpeg:
        return QStringLiteral(" (JPEG)");
    case kPng:
        return QStringLiteral(" (PNG)");
    default:
        return {};
    }
}

[[noreturn]] void throwUnsupportedCompression(quint32 compression, qint64 headerSize) {
    throwInvalid(QStringLiteral("unsupported compression %1%2")
                     .arg(compression)
                     .arg(compressionName(compression, headerSize)));
}

// The encoding a compression value names, or an error for one this reader does not decode.
Encoding encodingOf(quint32 compression, qint64 headerSize, bool& bitFields) {
    bitFields = false;
    if (headerSize == kOs2v2HeaderSize && compression == kJpeg) return Encoding::Rle24;
    if (headerSize == kOs2v2HeaderSize && compression == kBitFields)
        throwUnsupportedCompression(compression, headerSize);
    switch (compression) {
    case kRgb:
        return Encoding::Plain;
    case kRle8:
        return Encoding::Rle8;
    case kRle4:
        return Encoding::Rle4;
    case kBitFields:
    case kAlphaBitFields:
        bitFields = true;
        return Encoding::Plain;
    default:
        throwUnsupportedCompression(compression, headerSize);
    }
}

bool bitCountFits(Encoding encoding, bool bitFields, int bitsPerPixel) {
    if (bitFields) return bitsPerPixel == 16 || bitsPerPixel == 32;
    switch (encoding) {
    case Encoding::Rle4:
        return bitsPerPixel == 4;
    case Encoding::Rle8:
        return bitsPerPixel == 8;
    case Encoding::Rle24:
        return bitsPerPixel == 24;
    case Encoding::Plain:
        break;
    }
    return true;
}

TPixelFormat formatOf(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        return TPixelFormat::pf1bit;
    case 2:
    case 4:
        return TPixelFormat::pf4bit;
    case 8:
        return TPixelFormat::pf8bit;
    case 32:
        return TPixelFormat::pf32bit;
    default:
        return TPixelFormat::pf24bit; // 16 and 24 bits
    }
}

bool isContiguous(quint32 mask) {
    if (mask == 0) return true;
    const quint64 shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// Checks the channel masks of a bit-field file: each a single run of bits inside the pixel,
// no two sharing a bit.
void checkMasks(const ChannelMasks& masks, quint32 alpha, int bitsPerPixel) {
    const struct {
        const char* name;
        quint32 mask;
    } channels[] = {
        {"red", masks.red}, {"green", masks.green}, {"blue", masks.blue}, {"alpha", alpha}};
    const quint64 pixelBits = (quint64{1} << bitsPerPixel) - 1;
    for (const auto& channel : channels) {
        if (!isContiguous(channel.mask))
            throwInvalid(QStringLiteral("%1 mask %2 is not contiguous")
                             .arg(QLatin1String(channel.name), hex(channel.mask)));
        if (channel.mask & ~pixelBits)
            throwInvalid(QStringLiteral("%1 mask %2 does not fit in %3 bits")
                             .arg(QLatin1String(channel.name), hex(channel.mask))
                             .arg(bitsPerPixel));
    }
    for (std::size_t i = 0; i < std::size(channels); ++i)
        for (std::size_t j = i + 1; j < std::size(channels); ++j)
            if (channels[i].mask & channels[j].mask)
                throwInvalid(
                    QStringLiteral("%1 and %2 masks overlap")
                        .arg(QLatin1String(channels[i].name), QLatin1String(channels[j].name)));
}

ChannelMasks defaultMasks(int bitsPerPixel) {
    if (bitsPerPixel == 16) return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0x00FF00, 0x0000FF}; // 24 and 32 bits
}

// The info header's fields, as stored; the OS/2 headers lack the later ones.
struct InfoFields {
    qint64 headerSize = 0;
    qint64 width = 0;
    qint64 height = 0;
    quint16 planes = 0;
    int bitsPerPixel = 0;
    quint32 compression = kRgb;
    quint32 colorsUsed = 0;
};

// Where the info header's fields lie, from the header's start: the OS/2 1.x header of 12 bytes
// with 16-bit sizes, and the headers of 16 bytes and more with 32-bit ones.
namespace os2v1 {
constexpr qint64 kWidth = 4, kHeight = 6, kPlanes = 8, kBitsPerPixel = 10;
} // namespace os2v1
constexpr qint64 kHeaderSizeField = 0, kHeaderSizeBytes = 4;
constexpr qint64 kWidth = 4, kHeight = 8, kPlanes = 12, kBitsPerPixel = 14, kCompression = 16,
                 kColorsUsed = 32;

InfoFields readInfoFields(const FieldReader& in) {
    constexpr qint64 info = kFileHeaderSize;
    if (in.size() < info + kHeaderSizeBytes) throwReadError();
    InfoFields fields;
    fields.headerSize = in.u32(info + kHeaderSizeField);
    if (std::find(std::begin(kKnownHeaderSizes), std::end(kKnownHeaderSizes), fields.headerSize) ==
        std::end(kKnownHeaderSizes))
        throwInvalid(QStringLiteral("info header size %1").arg(fields.headerSize));
    if (in.size() < info + fields.headerSize) throwReadError();

    if (fields.headerSize == kOs2v1HeaderSize) {
        fields.width = in.u16(info + os2v1::kWidth);
        fields.height = in.u16(info + os2v1::kHeight);
        fields.planes = in.u16(info + os2v1::kPlanes);
        fields.bitsPerPixel = in.u16(info + os2v1::kBitsPerPixel);
        return fields;
    }
    fields.width = in.i32(info + kWidth);
    fields.height = in.i32(info + kHeight);
    fields.planes = in.u16(info + kPlanes);
    fields.bitsPerPixel = in.u16(info + kBitsPerPixel);
    if (fields.headerSize > kOs2v2ShortHeaderSize) {
        fields.compression = in.u32(info + kCompression);
        fields.colorsUsed = in.u32(info + kColorsUsed);
    }
    return fields;
}

// Checks encoding, bit count and size, and fills in those parts of the layout.
void takeGeometry(const InfoFields& fields, bool& bitFields, Layout& layout) {
    layout.encoding = encodingOf(fields.compression, fields.headerSize, bitFields);
    if (fields.planes != 1)
        throwInvalid(QStringLiteral("%1 colour planes (must be 1)").arg(fields.planes));
    const int bits = fields.bitsPerPixel;
    if (bits == 64) throwInvalid(QStringLiteral("64 bits per pixel is not supported"));
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throwInvalid(QStringLiteral("%1 bits per pixel").arg(bits));
    if (!bitCountFits(layout.encoding, bitFields, bits))
        throwInvalid(QStringLiteral("compression %1 with %2 bits per pixel")
                         .arg(fields.compression)
                         .arg(bits));

    if (fields.width < 0) throwInvalid(QStringLiteral("negative width %1").arg(fields.width));
    layout.topDown = fields.height < 0;
    const qint64 height = std::abs(fields.height); // 64-bit: no overflow for the lowest value
    if (layout.topDown && layout.encoding != Encoding::Plain)
        throwInvalid(QStringLiteral("compressed image stored top-down"));
    // The message names the one limit the size breaks.
    const auto tooLarge = [&](const char* how, qint64 limit, const char* unit) {
        throwInvalid(QStringLiteral("%1 x %2 pixels is too %3 (at most %4 %5)")
                         .arg(fields.width)
                         .arg(height)
                         .arg(QLatin1String(how))
                         .arg(limit)
                         .arg(QLatin1String(unit)));
    };
    if (fields.width > kMaxBmpSide) tooLarge("wide", kMaxBmpSide, "pixels");
    if (height > kMaxBmpSide) tooLarge("tall", kMaxBmpSide, "pixels");
    if (fields.width * height > kMaxBmpPixels)
        tooLarge("large", kMaxBmpPixels / (qint64{1024} * 1024), "megapixels in all");
    layout.width = static_cast<int>(fields.width);
    layout.height = static_cast<int>(height);
    layout.bitsPerPixel = bits;
    layout.format = formatOf(bits);
}

// Reads the channel masks of a direct format; returns where the colour table starts. Bit-field
// masks sit inside the larger headers, or follow a 40-byte one.
qint64 takeMasks(const FieldReader& in, const InfoFields& fields, bool bitFields, Layout& layout) {
    const qint64 headerEnd = kFileHeaderSize + fields.headerSize;
    if (layout.bitsPerPixel <= 8) return headerEnd;
    layout.masks = defaultMasks(layout.bitsPerPixel);
    if (!bitFields) return headerEnd;

    const bool alphaMask = fields.compression == kAlphaBitFields || fields.headerSize >= 56;
    const qint64 maskStart = kFileHeaderSize + 40;
    const qint64 maskEnd = maskStart + (alphaMask ? 16 : 12);
    if (in.size() < maskEnd) throwReadError();
    layout.masks = {in.u32(maskStart), in.u32(maskStart + 4), in.u32(maskStart + 8)};
    checkMasks(layout.masks, alphaMask ? in.u32(maskStart + 12) : 0, layout.bitsPerPixel);
    return std::max(headerEnd, maskEnd);
}

// Finds the pixels and reads the colour table: 3-byte entries in OS/2 1.x files, 4-byte ones
// otherwise. Pixels begin where the file header says, or right after the table when that
// points into the headers. The table is never taken to reach past the pixels' start.
void takePalette(const FieldReader& in, const InfoFields& fields, qint64 tableStart,
                 Layout& layout) {
    const quint32 offBits = in.u32(10);
    const qint64 entrySize = fields.headerSize == kOs2v1HeaderSize ? 3 : 4;
    const qint64 fileColors = layout.bitsPerPixel <= 8 ? qint64{1} << layout.bitsPerPixel : 0;
    const qint64 declared = fields.colorsUsed != 0 ? qint64{fields.colorsUsed} : fileColors;
    const bool offsetValid = offBits >= tableStart;
    const qint64 tableEnd = offsetValid ? qint64{offBits} : tableStart + declared * entrySize;
    layout.pixelOffset = tableEnd;
    const bool wholeFile = in.size() < kMaxHeadBytes;
    if (wholeFile && layout.pixelOffset > in.size()) throwReadError();
    if (fileColors == 0) return;

    // A table larger than the format's is read in part, but only when it really is in the file.
    if (declared > fileColors && tableStart + declared * entrySize > tableEnd)
        throwInvalid(
            QStringLiteral("palette of %1 colours does not fit in the file").arg(declared));
    const qint64 entries = std::min({declared, fileColors, (tableEnd - tableStart) / entrySize});
    const int capacity = paletteCapacity(layout.format);
    layout.palette.reserve(capacity);
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 at = tableStart + i * entrySize;
        layout.palette.append(qRgb(in.u8(at + 2), in.u8(at + 1), in.u8(at)));
    }
    layout.paletteEntries = static_cast<int>(entries);
    while (layout.palette.size() < capacity)
        layout.palette.append(qRgb(0, 0, 0)); // an index past the file's table shows black
}

} // namespace

Layout parseHeaders(QByteArrayView head) {
    const FieldReader in(head);
    if (in.size() < kFileHeaderSize) throwReadError();
    if (in.u8(0) != 'B' || in.u8(1) != 'M') throw EPlatformError(kInvalidBitmap);

    const InfoFields fields = readInfoFields(in);
    Layout layout;
    bool bitFields = false;
    takeGeometry(fields, bitFields, layout);
    const qint64 tableStart = takeMasks(in, fields, bitFields, layout);
    takePalette(in, fields, tableStart, layout);
    return layout;
}

} // namespace bmp
