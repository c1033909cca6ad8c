// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/BmpCodec.h"

#include "platform/system/Errors.h"
#include "support/BmpBuilder.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Checks the BMP codec in both directions. Pictures built in memory go through writeBmp and are
// then compared byte by byte or read back, while files assembled from BmpFields by buildBmp show
// how the decoder treats unusual headers, palettes, masks, run-length streams and damage. A
// refusal arrives as EPlatformError, which decodeError turns into text so that one table can hold
// many cases. The tests share constants and helpers but no changing state, so they can run in any
// order.
QByteArray encode(const QImage& image, TPixelFormat format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeBmp(buffer, image, format);
    return buffer.data();
}

// The message decodeBmp raises, or "(decoded)" when it succeeds.
std::string decodeError(QByteArrayView bytes) {
    // Only EPlatformError becomes text. Another exception type passes through and fails the
    // running test instead of being compared as a message.
    try {
        decodeBmp(bytes);
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return "(decoded)";
}

const std::string kReadError = kStreamReadError.toStdString();
// Builds the prefix, a colon and the reason. A file without the "BM" signature is the exception:
// it gives the bare prefix, so that case below does not use this helper.
std::string invalid(const char* reason) {
    return kInvalidBitmap.toStdString() + ": " + reason;
}

// Palette images whose pixels differ along both axes, so a flipped or shifted row shows.
QImage indexedFixture(int width, int height, int entries) {
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    // Green is 255 - i, so no two entries are equal and a wrong index shows as a wrong colour. The
    // bound of 256 keeps green from going below 0. Entry 1 is (7, 254, 3).
    for (int i = 0; i < 256 && table.size() < entries; ++i)
        table.append(qRgb(i * 7 % 256, 255 - i, i * 3 % 256));
    // The table has to be in place before the pixels: setPixel on an indexed image rejects an
    // index that has no table entry.
    image.setColorTable(table);
    // With 256 entries a 3 x 2 image holds 1, 4, 7 in its top row and 6, 10, 14 below. The modulo
    // keeps the index inside smaller tables.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x * 3 + y * 5 + x * y + 1) % entries);
    return image;
}

QImage rgbFixture(int width, int height) {
    QImage image(width, height, QImage::Format_RGBX8888);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            line[4 * x] = static_cast<uchar>(x * 40 + y);
            line[4 * x + 1] = static_cast<uchar>(y * 60 + 7);
            // The cast wraps modulo 256: x = 4, y = 2 gives 304, stored as 48.
            line[4 * x + 2] = static_cast<uchar>(x * y * 13 + 200);
            // The fourth byte of RGBX8888 must be 0xFF, and expectSamePixels compares it too, so
            // the decoder has to store the same value.
            line[4 * x + 3] = 0xFF;
        }
    }
    return image;
}

QImage fixtureFor(TPixelFormat format, int width, int height) {
    switch (format) {
    case TPixelFormat::pf1bit:
        return indexedFixture(width, height, 2);
    case TPixelFormat::pf4bit:
        return indexedFixture(width, height, 16);
    case TPixelFormat::pf8bit:
        return indexedFixture(width, height, 256);
    // The 24-bit and 32-bit formats are both held as four bytes per pixel in memory, so they share
    // one fixture.
    default:
        return rgbFixture(width, height);
    }
}

// Same size, layout, colour table and stored bytes of every pixel.
void expectSamePixels(const QImage& actual, const QImage& expected) {
    // A mismatch in size or layout leaves this helper at once, because the row loop would
    // otherwise read past the shorter picture. The calling test still carries on.
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_EQ(actual.format(), expected.format());
    EXPECT_EQ(actual.colorTable(), expected.colorTable());
    // Counts pixel bytes only. QImage pads its rows to 4 bytes, so a 3-pixel indexed row has a
    // fourth byte with no defined value, which must stay out of the comparison.
    const int rowBytes =
        expected.format() == QImage::Format_Indexed8 ? expected.width() : expected.width() * 4;
    for (int y = 0; y < expected.height(); ++y)
        EXPECT_EQ(QByteArrayView(actual.constScanLine(y), rowBytes),
                  QByteArrayView(expected.constScanLine(y), rowBytes))
            << "row " << y;
}

// Reads little-endian order on any host and needs no alignment. There is no bounds check: the
// caller must know that the bytes exist.
quint16 u16At(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
quint32 u32At(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// One pixel of a bit-field file, decoded.
QRgb decodeOnePixel(quint16 bitsPerPixel, quint32 compression, std::vector<quint32> masks,
                    quint32 value) {
    BmpFields f;
    f.bitsPerPixel = bitsPerPixel;
    f.compression = compression;
    f.masks = std::move(masks);
    bmpfixture::put<quint32>(f.pixels, value); // 4 bytes: a padded 16-bit row or a 32-bit one
    return decodeBmp(buildBmp(f)).image.pixel(0, 0);
}

// A device that takes `capacity` bytes and refuses the rest.
class LimitedDevice : public QIODevice {
public:
    // The device opens itself, since QIODevice refuses a write on a closed device before writeData
    // is reached.
    explicit LimitedDevice(qint64 capacity) : capacity_(capacity) { open(WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // With a capacity of 10, a write of 14 bytes reports 10 taken and the next one reports -1. A
    // caller therefore meets both a short count and an outright error.
    qint64 writeData(const char*, qint64 size) override {
        const qint64 taken = std::min(size, capacity_);
        capacity_ -= taken;
        return taken == 0 ? -1 : taken;
    }

private:
    qint64 capacity_;
};

} // namespace

TEST(BmpCodec, EveryFormatReadsBackWhatWasWritten) {
    const TPixelFormat formats[] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit,
                                    TPixelFormat::pf8bit, TPixelFormat::pf24bit,
                                    TPixelFormat::pf32bit};
    for (TPixelFormat format : formats) {
        // These widths give different row padding. In 24 bits the rows hold 3, 9 and 15 bytes and
        // need 1, 3 and 1 more to reach a multiple of 4; in 4 bits an odd width also leaves half a
        // byte unused.
        for (int width : {1, 3, 5}) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << ", width " << width);
            const QImage original = fixtureFor(format, width, 3);
            const DecodedBmp decoded = decodeBmp(encode(original, format));
            EXPECT_EQ(decoded.format, format);
            expectSamePixels(decoded.image, original);
        }
    }
}

TEST(BmpCodec, EightBitFileHasTheExpectedBytes) {
    QImage image(3, 2, QImage::Format_Indexed8);
    QList<QRgb> table(256, qRgb(0, 0, 0));
    // Three different channel values reveal their order in the file: the entry is stored as blue
    // 12, green 34, red 56 and a zero byte.
    table[1] = qRgb(0x56, 0x34, 0x12);
    image.setColorTable(table);
    const uchar rows[2][3] = {{1, 2, 3}, {4, 5, 6}}; // top row first
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, rows[y][x]);

    const QByteArray file = encode(image, TPixelFormat::pf8bit);
    // The parts are the file header, the info header, 256 table entries of 4 bytes, and two rows
    // of 3 pixels padded to 4, together 1086. The test stops here on a mismatch because the reads
    // below rely on these offsets.
    ASSERT_EQ(file.size(), 14 + 40 + 1024 + 2 * 4);
    EXPECT_EQ(file.left(2), "BM");
    EXPECT_EQ(u32At(file, 2), 1086u);  // file size
    EXPECT_EQ(u32At(file, 6), 0u);     // reserved
    EXPECT_EQ(u32At(file, 10), 1078u); // pixel offset
    EXPECT_EQ(u32At(file, 14), 40u);
    EXPECT_EQ(u32At(file, 18), 3u);
    EXPECT_EQ(u32At(file, 22), 2u); // positive height: bottom-up
    EXPECT_EQ(u16At(file, 26), 1u);
    EXPECT_EQ(u16At(file, 28), 8u);
    EXPECT_EQ(u32At(file, 30), 0u); // uncompressed
    EXPECT_EQ(u32At(file, 34), 8u); // two rows of 4 bytes
    EXPECT_EQ(u32At(file, 38), 3780u);
    EXPECT_EQ(u32At(file, 42), 3780u);
    EXPECT_EQ(u32At(file, 46), 256u);
    EXPECT_EQ(u32At(file, 50), 256u);
    EXPECT_EQ(file.mid(54, 8), QByteArray::fromHex("0000000012345600")); // entries 0 and 1
    // The bottom row 4, 5, 6 comes first, and each row ends in one zero padding byte.
    EXPECT_EQ(file.mid(1078), QByteArray::fromHex("0405060001020300"));
}

TEST(BmpCodec, PixelsArePackedInFileOrder) {
    struct Case {
        TPixelFormat format;
        QImage image;
        quint16 bitsPerPixel;
        quint32 tableEntries;
        const char* pixelHex; // the file's pixel bytes, bottom row first
    };
    QImage oneBit(3, 1, QImage::Format_Indexed8);
    oneBit.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const uchar oneBitIndices[] = {1, 0, 1};
    QImage fourBit(3, 2, QImage::Format_Indexed8);
    // Sixteen entries make index 15 valid for setPixel, although the colours themselves play no
    // part in the packing.
    fourBit.setColorTable(QList<QRgb>(16, qRgb(0, 0, 0)));
    const uchar fourBitIndices[] = {1, 2, 3, 4, 5, 15}; // top row, then bottom row
    for (int x = 0; x < 3; ++x) {
        oneBit.setPixel(x, 0, oneBitIndices[x]);
        fourBit.setPixel(x, 0, fourBitIndices[x]);
        fourBit.setPixel(x, 1, fourBitIndices[3 + x]);
    }
    QImage rgb(1, 1, QImage::Format_RGBX8888);
    const uchar rgbx[] = {0x01, 0x02, 0x03, 0xFF};
    // Writes the bytes straight into memory order red, green, blue, filler, so no conversion from
    // QRgb stands between the test and the encoder.
    std::copy(rgbx, rgbx + 4, rgb.scanLine(0));

    // The leftmost pixel takes the highest bits: 1, 0, 1 becomes binary 1010 0000, or a0, and 4,
    // 5, 15 becomes 45 f0. The two direct formats give equal bytes for different reasons: the last
    // 00 is row padding in 24 bits, but in 32 bits it is the pixel's own fourth byte, written as 0
    // although the image holds 0xFF.
    const Case cases[] = {
        {TPixelFormat::pf1bit, oneBit, 1, 2, "a0000000"},
        {TPixelFormat::pf4bit, fourBit, 4, 16, "45f0000012300000"},
        {TPixelFormat::pf24bit, rgb, 24, 0, "03020100"},
        {TPixelFormat::pf32bit, rgb, 32, 0, "03020100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelHex);
        const QByteArray file = encode(c.image, c.format);
        // Gives 62 for the 2-entry table, 118 for 16 entries and 54 where there is no table.
        const quint32 pixelOffset = 14 + 40 + 4 * c.tableEntries;
        EXPECT_EQ(u32At(file, 10), pixelOffset);
        EXPECT_EQ(u16At(file, 28), c.bitsPerPixel);
        EXPECT_EQ(u32At(file, 46), c.tableEntries); // colours used
        EXPECT_EQ(u32At(file, 50), c.tableEntries); // colours important
        EXPECT_EQ(file.mid(pixelOffset), QByteArray::fromHex(c.pixelHex));
    }
}

// No bytes at all is not an error, whereas a single byte is a read error in the test below. The
// null image comes with pf24bit as its format.
TEST(BmpCodec, EmptyInputGivesANullImage) {
    const DecodedBmp decoded = decodeBmp({});
    EXPECT_TRUE(decoded.image.isNull());
    EXPECT_EQ(decoded.format, TPixelFormat::pf24bit);
}

TEST(BmpCodec, MalformedFilesGiveTheirMessage) {
    // A file of 1086 bytes. Cutting it to 13 stops one byte short of the file header, cutting it
    // to 30 stops inside the info header, and dropping 5 bytes loses the whole top row, which is
    // stored last.
    const QByteArray good = encode(indexedFixture(3, 2, 256), TPixelFormat::pf8bit);
    // Starts from a 1 x 1 picture of 24 bits, whose padded row is 4 bytes, and applies just the
    // given change, so the message can be traced to that change.
    const auto with = [](auto change) {
        BmpFields f;
        f.pixels = QByteArray(4, '\0');
        change(f);
        return buildBmp(f);
    };
    struct Case {
        const char* what;
        QByteArray file;
        std::string message;
    };
    const Case cases[] = {
        {"1 byte", "B", kReadError},
        {"13 bytes", good.left(13), kReadError},
        {"no signature", "XX" + good.mid(2), kInvalidBitmap.toStdString()},
        {"info header cut short", good.left(30), kReadError},
        {"pixel rows cut short", good.chopped(5), kReadError},
        {"pixel offset past the end", with([](BmpFields& f) { f.offBits = 100000; }), kReadError},
        {"header size 66", with([](BmpFields& f) { f.headerSize = 66; }),
         invalid("info header size 66")},
        {"no planes", with([](BmpFields& f) { f.planes = 0; }),
         invalid("0 colour planes (must be 1)")},
        {"two planes", with([](BmpFields& f) { f.planes = 2; }),
         invalid("2 colour planes (must be 1)")},
        {"negative width", with([](BmpFields& f) { f.width = -1; }), invalid("negative width -1")},
        {"bit count", with([](BmpFields& f) { f.bitsPerPixel = 30000; }),
         invalid("30000 bits per pixel")},
        {"64 bits", with([](BmpFields& f) { f.bitsPerPixel = 64; }),
         invalid("64 bits per pixel is not supported")},
        {"JPEG", with([](BmpFields& f) { f.compression = 4; }),
         invalid("unsupported compression 4 (JPEG)")},
        {"PNG", with([](BmpFields& f) { f.compression = 5; }),
         invalid("unsupported compression 5 (PNG)")},
        {"Huffman", with([](BmpFields& f) {
             // Compression 3 depends on the header: here, with 64 bytes and 1 bit per pixel, it is
             // named Huffman 1D, while the 16-bit and 32-bit cases further down use it for bit
             // fields.
             f.headerSize = 64;
             f.bitsPerPixel = 1;
             f.compression = 3;
         }),
         invalid("unsupported compression 3 (Huffman 1D)")},
        {"unknown compression", with([](BmpFields& f) { f.compression = 7; }),
         invalid("unsupported compression 7")},
        {"RLE8 with 4 bits", with([](BmpFields& f) {
             f.bitsPerPixel = 4;
             f.compression = 1;
         }),
         invalid("compression 1 with 4 bits per pixel")},
        {"RLE top-down", with([](BmpFields& f) {
             f.bitsPerPixel = 8;
             f.compression = 1;
             f.height = -1;
         }),
         invalid("compressed image stored top-down")},
        {"too wide", with([](BmpFields& f) { f.width = 16385; }),
         invalid("16385 x 1 pixels is too wide (at most 16384 pixels)")},
        {"too tall", with([](BmpFields& f) { f.height = -16385; }),
         invalid("1 x 16385 pixels is too tall (at most 16384 pixels)")},
        {"too many pixels", with([](BmpFields& f) {
             // Both sides are exactly at their own limit, so only the total can be at fault. The
             // minus sign of a top-down height is not shown in the message.
             f.width = 16384;
             f.height = -16384;
         }),
         invalid("16384 x 16384 pixels is too large (at most 128 megapixels in all)")},
        {"one row too many pixels", with([](BmpFields& f) {
             // 16384 x 8192 is 134217728 pixels, exactly 128 x 1024 x 1024. One more row passes
             // the limit while both sides stay within theirs.
             f.width = 16384;
             f.height = 8193;
         }),
         invalid("16384 x 8193 pixels is too large (at most 128 megapixels in all)")},
        {"really big", with([](BmpFields& f) {
             // Width and height are both over the limit, and the width is the one reported.
             f.width = 3000000;
             f.height = 2000000;
         }),
         invalid("3000000 x 2000000 pixels is too wide (at most 16384 pixels)")},
        {"mask with a gap", with([](BmpFields& f) {
             f.bitsPerPixel = 16;
             f.compression = 3;
             // 0x15 is binary 10101, so the blue bits are not adjacent.
             f.masks = {0x7C00, 0x03E0, 0x0015};
         }),
         invalid("blue mask 0x00000015 is not contiguous")},
        {"overlapping masks", with([](BmpFields& f) {
             f.bitsPerPixel = 32;
             f.compression = 3;
             // The masks share bit 16: 0x01FF00 reaches one bit into 0xFF0000.
             f.masks = {0xFF0000, 0x01FF00, 0xFF};
         }),
         invalid("red and green masks overlap")},
        {"alpha mask of a 56-byte header over red", with([](BmpFields& f) {
             f.headerSize = 56;
             f.bitsPerPixel = 32;
             f.compression = 3;
             // The 56-byte header brings a fourth mask for alpha, and it too must not overlap the
             // colour masks.
             f.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF0000};
         }),
         invalid("red and alpha masks overlap")},
        {"mask wider than the pixel", with([](BmpFields& f) {
             f.bitsPerPixel = 16;
             f.compression = 3;
             // The red mask is contiguous and overlaps nothing, but it occupies bits 16 to 20,
             // above a 16-bit pixel.
             f.masks = {0x1F0000, 0x03E0, 0x001F};
         }),
         invalid("red mask 0x001f0000 does not fit in 16 bits")},
        {"bit fields in 24 bits", with([](BmpFields& f) {
             f.compression = 3;
             f.masks = {0xFF0000, 0xFF00, 0xFF};
         }),
         invalid("compression 3 with 24 bits per pixel")},
        {"palette larger than the file", with([](BmpFields& f) {
             f.bitsPerPixel = 8;
             // The claimed count would need over a gigabyte, yet the file holds one entry. A count
             // above 256 is not refused in itself: a table of 300 entries that is really there is
             // accepted in the palette test.
             f.colorsUsed = 305402420;
             f.palette = {qRgb(1, 2, 3)};
         }),
         invalid("palette of 305402420 colours does not fit in the file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeError(c.file), c.message);
    }
}

TEST(BmpCodec, LimitsAndOptionalBytesAreAccepted) {
    BmpFields wide;
    // Exactly the widest picture allowed; 16385 is refused in the test above. As the width is a
    // multiple of 4, the row needs no padding.
    wide.width = 16384;
    wide.bitsPerPixel = 8;
    wide.pixels = QByteArray(16384, '\x01');
    EXPECT_EQ(decodeBmp(buildBmp(wide)).image.width(), 16384);

    // The last row's padding may be left out.
    const QByteArray file = encode(indexedFixture(3, 2, 256), TPixelFormat::pf8bit);
    // The byte removed is the padding of the top row, the last one stored. Both decodes must agree
    // in pixels and table.
    expectSamePixels(decodeBmp(file.chopped(1)).image, decodeBmp(file).image);
}

TEST(BmpCodec, BitFieldChannelsWidenToEightBits) {
    struct Case {
        quint16 bitsPerPixel;
        quint32 compression;
        std::vector<quint32> masks;
        quint32 value;
        // qRgb sets alpha to 255, so comparing with it also requires an opaque result.
        QRgb expected;
    };
    const std::vector<quint32> rgb565 = {0xF800, 0x07E0, 0x001F};
    // The expected values are v * 255 / max rounded to nearest: 16 of 31 is 131.6 and gives 132,
    // 32 of 63 is 129.5 and gives 130. Cutting off the fraction would give 131 and 129. In the
    // 10-bit case green is 512 of 1023, or 127.6, hence 128. A channel whose mask is 0 has no
    // maximum to divide by and must come out as 0.
    const Case cases[] = {
        {16, 0, {}, 0x7FFF, qRgb(255, 255, 255)}, // default 5-5-5
        {16, 0, {}, 0x4210, qRgb(132, 132, 132)}, // 16 of 31
        {16, 0, {}, 0x8000, qRgb(0, 0, 0)},       // the unused top bit
        {16, 3, rgb565, 0xFFFF, qRgb(255, 255, 255)},
        {16, 3, rgb565, 0x0400, qRgb(0, 130, 0)},              // 32 of 63
        {16, 3, {0x8000, 0x7FFF, 0}, 0x8000, qRgb(255, 0, 0)}, // 1 bit; 15 bits; none
        {16, 3, {0x8000, 0x7FFF, 0}, 0x4000, qRgb(0, 128, 0)}, // 16384 of 32767
        {32, 0, {}, 0x00123456, qRgb(0x12, 0x34, 0x56)},       // default 8-8-8
        {32, 3, {0x3FF00000, 0x000FFC00, 0x3FF}, 0x3FF80000, qRgb(255, 128, 0)},
        {32, 3, {0xFF000000, 0xFF0000, 0xFF00}, 0x12345678, qRgb(0x12, 0x34, 0x56)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value 0x" << std::hex << c.value);
        EXPECT_EQ(decodeOnePixel(c.bitsPerPixel, c.compression, c.masks, c.value), c.expected);
    }
}

TEST(BmpCodec, DirectFormatsKeepTheirPixelFormat) {
    // A 16-bit file is reported as pf24bit, while 32 bits stay pf32bit. In memory they look alike,
    // so only the reported format tells them apart.
    const struct {
        quint16 bitsPerPixel;
        TPixelFormat format;
    } cases[] = {
        {16, TPixelFormat::pf24bit}, {24, TPixelFormat::pf24bit}, {32, TPixelFormat::pf32bit}};
    for (const auto& c : cases) {
        BmpFields f;
        f.bitsPerPixel = c.bitsPerPixel;
        f.pixels = QByteArray(4, '\0');
        const DecodedBmp decoded = decodeBmp(buildBmp(f));
        EXPECT_EQ(decoded.format, c.format);
        EXPECT_EQ(decoded.image.format(), QImage::Format_RGBX8888);
    }
}

TEST(BmpCodec, PaletteIsPaddedWithBlackAndReadWhereTheFileSays) {
    // Five one-byte pixels 0..4 in a 5 x 1 image; the tables have fewer entries than that.
    const QByteArray indices = QByteArray::fromHex("0001020304000000");
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const QRgb black = qRgb(0, 0, 0);
    BmpFields twoColours;
    // Five one-byte pixels make a row of 8 bytes with padding, the length of the index data above.
    twoColours.width = 5;
    twoColours.bitsPerPixel = 8;
    twoColours.colorsUsed = 2;
    twoColours.palette = {red, green};
    twoColours.pixels = indices;

    BmpFields os2 = twoColours; // 3-byte entries; the table ends where the pixels begin
    os2.headerSize = 12;
    // With no count given, the table length has to follow from the offsets: the headers end at 14
    // + 12 = 26, three entries of 3 bytes end at 35, and (35 - 26) / 3 is 3.
    os2.colorsUsed = 0;
    os2.palette = {red, green, blue};

    BmpFields oversized = twoColours; // more entries than the format holds: the first 256 count
    oversized.colorsUsed = 300;
    oversized.palette.assign(300, blue);
    oversized.palette[0] = red;

    BmpFields noOffset = twoColours; // no pixel offset: the pixels follow the table
    noOffset.offBits = 0;

    BmpFields gap = twoColours; // unused bytes between table and pixels
    // The two-entry table ends at 62 and the pixels start at 68. A reader that ignored the offset
    // would take the unused bytes for pixels.
    gap.offBits = 14 + 40 + 8 + 6;

    BmpFields oneBit = twoColours; // index 1 lies beyond a 1-entry table
    oneBit.bitsPerPixel = 1;
    oneBit.colorsUsed = 1;
    oneBit.palette = {red};
    // The highest bit is the leftmost pixel: 0x50 is binary 0101 0000, of which the first five
    // bits are used.
    oneBit.pixels = QByteArray::fromHex("50000000"); // 0 1 0 1 0

    const struct {
        const char* what;
        BmpFields fields;
        std::vector<QRgb> expected;
    } cases[] = {
        {"2 entries", twoColours, {red, green, black, black, black}},
        {"OS/2 1.x", os2, {red, green, blue, black, black}},
        {"300 entries", oversized, {red, blue, blue, blue, blue}},
        {"pixel offset 0", noOffset, {red, green, black, black, black}},
        {"gap before pixels", gap, {red, green, black, black, black}},
        {"1 bit, 1 entry", oneBit, {red, black, red, black, red}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = decodeBmp(buildBmp(c.fields)).image;
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        // The checks below need a colour table. Skipping to the next case, rather than stopping
        // the test, lets the remaining ones still run.
        if (image.format() != QImage::Format_Indexed8) continue;
        // The decoded table has the full size of its format, however few entries the file stores.
        const qsizetype capacity = c.fields.bitsPerPixel == 1 ? 2 : 256;
        EXPECT_EQ(image.colorTable().size(), capacity);
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.pixel(x, 0), c.expected[x]) << "x " << x;
    }
}

TEST(BmpCodec, TopDownRowsComeFirst) {
    BmpFields f;
    // A negative height marks the first stored row as the top one; with +2 the two colours below
    // would change places.
    f.height = -2;
    f.pixels = QByteArray::fromHex("0000ff00"
                                   "ff000000"); // red row, then blue row
    const QImage image = decodeBmp(buildBmp(f)).image;
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
}

TEST(BmpCodec, RunLengthStreamsDecodeAndClip) {
    struct Case {
        const char* what;
        quint16 bitsPerPixel;
        quint32 compression;
        int width;
        int height;
        const char* streamHex;
        std::vector<std::vector<int>> rows; // expected indices, top row first
    };
    // In the first case two 7s leave the position at x = 2 on the bottom row, and the delta of 1
    // right and 1 up moves it to x = 3 on the middle row. Of the literal 1, 2, 3 only the 1 fits;
    // the other two are dropped, not carried to the next row. In the overrun case 255 fives
    // likewise fill just the two pixels of the bottom row. That stream has no end-of-bitmap code,
    // which is accepted because the delta has already left the picture.
    const Case cases[] = {
        // Run, delta, literal clipped at the right edge, end of line, end of bitmap.
        {"RLE8",
         8,
         1,
         4,
         3,
         "0207"
         "00020101"
         "0003010203"
         "00"
         "0000"
         "0001",
         {{0, 0, 0, 0}, {0, 0, 0, 1}, {7, 7, 0, 0}}},
        // A run alternates its two nibbles; a literal of 3 pixels takes 2 bytes.
        {"RLE4",
         4,
         2,
         3,
         2,
         "0312"
         "0000"
         "00034560"
         "0001",
         {{4, 5, 6}, {1, 2, 1}}},
        // A run longer than the row, then a delta past the top: the rest stays 0.
        {"RLE8 overrun",
         8,
         1,
         2,
         2,
         "ff05"
         "00020064"
         "0105",
         {{0, 0}, {5, 5}}},
        // End of bitmap straight away.
        {"RLE8 empty", 8, 1, 2, 1, "0001", {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpFields f;
        f.width = c.width;
        f.height = c.height;
        f.bitsPerPixel = c.bitsPerPixel;
        f.compression = c.compression;
        f.pixels = QByteArray::fromHex(c.streamHex);
        const QImage image = decodeBmp(buildBmp(f)).image;
        // A wrong size ends the test here, since pixelIndex below must stay inside the image.
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        // Compares stored indices, not colours: no palette is set for these files, so colours
        // could not tell the indices apart.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(image.pixelIndex(x, y), c.rows[y][x]) << x << ", " << y;
    }
}

TEST(BmpCodec, RunLengthStreamThatEndsEarlyIsAReadError) {
    // In turn: a run without its value, a complete run with no end-of-bitmap code while rows are
    // still open, a literal of 5 pixels with one byte present, a delta without its two offsets,
    // and a good run followed by a cut literal.
    for (const char* streamHex : {"02", "0207", "000501", "0002", "0207000501"}) {
        SCOPED_TRACE(streamHex);
        BmpFields f;
        f.width = 4;
        f.height = 2;
        f.bitsPerPixel = 8;
        f.compression = 1;
        f.pixels = QByteArray::fromHex(streamHex);
        EXPECT_EQ(decodeError(buildBmp(f)), kReadError);
    }
}

TEST(BmpCodec, ReadingTakesTheWholeDevice) {
    const QImage original = fixtureFor(TPixelFormat::pf24bit, 3, 2);
    // QBuffer works on this array through a pointer, so the array is not const and is declared
    // first to outlive the buffer.
    QByteArray file = encode(original, TPixelFormat::pf24bit);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    expectSamePixels(readBmp(buffer).image, original);
    EXPECT_TRUE(buffer.atEnd());
}

TEST(BmpCodec, RefusedWritesRaise) {
    const QImage image = fixtureFor(TPixelFormat::pf8bit, 5, 3);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(writeBmp(readOnly, image, TPixelFormat::pf8bit), EPlatformError);

    // The device fills up before the first byte, inside the file header, exactly after the colour
    // table, and 7 bytes into the first pixel row, which is 8 bytes long for 5 pixels. A partly
    // accepted write must raise just like a refused one.
    for (qint64 capacity : {0, 10, 14 + 40 + 1024, 14 + 40 + 1024 + 7}) {
        SCOPED_TRACE(capacity);
        LimitedDevice device(capacity);
        try {
            writeBmp(device, image, TPixelFormat::pf8bit);
            // Reached only when writeBmp returns without raising.
            ADD_FAILURE() << "no error";
        } catch (const EPlatformError& error) {
            EXPECT_STREQ(error.what(), "Stream write error");
        }
    }
}

// A read into an image of the picture's size and layout writes that image's own memory; any other
// image, or one whose memory another image shares, is left alone and a new one is made.
TEST(BmpCodec, ReadingIntoAnImageUsesItsMemoryWhereItFits) {
    const struct {
        const char* name;
        TPixelFormat format;
        QImage reuse;
        bool shared;
        bool reused;
    } cases[] = {
        {"8 bits into 8 bits", TPixelFormat::pf8bit, QImage(5, 3, QImage::Format_Indexed8), false,
         true},
        {"24 bits into 24 bits", TPixelFormat::pf24bit, QImage(5, 3, QImage::Format_RGBX8888),
         false, true},
        {"another size", TPixelFormat::pf8bit, QImage(3, 5, QImage::Format_Indexed8), false, false},
        {"another layout", TPixelFormat::pf8bit, QImage(5, 3, QImage::Format_RGBX8888), false,
         false},
        {"memory shared", TPixelFormat::pf8bit, QImage(5, 3, QImage::Format_Indexed8), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage original = fixtureFor(c.format, 5, 3);
        QByteArray file = encode(original, c.format);
        QImage reuse = c.reuse;
        // A new indexed image has no colour table; 256 entries make the fill value 7 a valid
        // index.
        if (reuse.format() == QImage::Format_Indexed8) reuse.setColorTable(QList<QRgb>(256, 0));
        // The copy still shares memory with the image in the table of cases. Filling it detaches
        // it, so from here on reuse is the sole owner unless the next lines add a sharer.
        reuse.fill(7);
        // copy() makes separate memory, so keeping this snapshot does not itself count as sharing.
        const QImage before = reuse.copy();
        // Holds a second reference throughout the read in the shared case; otherwise it is a null
        // image that refers to nothing.
        const QImage sharer = c.shared ? reuse : QImage();
        // Taken after the fill, which may move the pixels, and through constBits, because bits()
        // would detach a shared image and give another address.
        const uchar* memory = reuse.constBits();
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);

        const DecodedBmp decoded = readBmpInto(buffer, reuse);
        expectSamePixels(decoded.image, original);
        EXPECT_EQ(decoded.image.constBits() == memory, c.reused);
        // A reused image is left null, its memory having passed to the result. One that was not
        // reused keeps its contents.
        EXPECT_EQ(reuse.isNull(), c.reused);
        if (!c.reused) {
            EXPECT_EQ(reuse, before);
        }
        if (c.shared) {
            // Writing in place would have changed the sharer's pixels as well.
            EXPECT_EQ(sharer, before);
        }
    }
}

// A file that ends inside its pixels leaves the image it was read into its size and layout.
TEST(BmpCodec, AFailedReadIntoAnImageGivesTheImageBack) {
    const QByteArray whole = encode(fixtureFor(TPixelFormat::pf8bit, 5, 3), TPixelFormat::pf8bit);
    // The file has 1102 bytes. The first cut ends inside the info header; the second keeps 15 of
    // the 24 pixel bytes, one full row and part of the next, so the failure comes after pixel data
    // has begun.
    for (const qsizetype cut : {qsizetype{20}, whole.size() - 9}) {
        SCOPED_TRACE(cut);
        QByteArray file = whole.left(cut);
        QImage reuse(5, 3, QImage::Format_Indexed8);
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_THROW(readBmpInto(buffer, reuse), EPlatformError);
        // Only size and layout are compared, since the pixels may already have been partly
        // overwritten.
        EXPECT_EQ(reuse.size(), QSize(5, 3));
        EXPECT_EQ(reuse.format(), QImage::Format_Indexed8);
    }
}
