// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "WorkFixture.h"

#include <QFile>
#include <QtEndian>

// Every prefix of a small valid file, loaded as the skin and as the mark over work in progress.
// Each one that lacks pixel data is refused with the reader's message and leaves the work as it
// was; one that lacks only the padding of its last row reads as the whole picture.

namespace {

const QString kReadError = QStringLiteral("Stream read error.");
const std::vector<TColor> kColours = {TColor(0x0000FF00), TColor(0x00123456), clRed, clNavy};

// A new file each time: rewriting one in place can make the file system wait for the disk.
void writeBytes(const QString& name, QByteArrayView bytes) {
    QFile::remove(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.data(), bytes.size()), bytes.size());
}

// A 5 x 3 picture that RLE8 below encodes: rows top to bottom 3 3 0 0 1, 3 2 1 0 3, 1 1 1 2 2.
int rlePictureIndex(int x, int y) {
    static const int rows[3][5] = {{3, 3, 0, 0, 1}, {3, 2, 1, 0, 3}, {1, 1, 1, 2, 2}};
    return rows[y][x];
}

// The bottom row as two runs, the middle one as five literal pixels, the top one as a run, a
// delta over two pixels (left at index 0) and a run; the end of the bitmap follows the last
// pixel directly, so every cut falls inside data the picture needs.
const QByteArray kRle8("\x03\x01\x02\x02\x00\x00"
                       "\x00\x05\x03\x02\x01\x00\x03\x00\x00\x00"
                       "\x02\x03\x00\x02\x02\x00\x01\x01\x00\x01",
                       26);

// The 8-bit file of the picture, turned into an RLE8 one: compression 1 and the sizes of the
// encoded pixels in its headers, the encoded pixels in place of the plain ones.
void writeRle8(const QString& name) {
    writeBmp8(name, 5, 3, kColours, rlePictureIndex);
    QByteArray bytes = fileBytes(name);
    const quint32 offset = qFromLittleEndian<quint32>(bytes.constData() + 10);
    bytes.truncate(offset);
    bytes.append(kRle8);
    qToLittleEndian<quint32>(static_cast<quint32>(bytes.size()), bytes.data() + 2);
    qToLittleEndian<quint32>(1, bytes.data() + 30);
    qToLittleEndian<quint32>(static_cast<quint32>(kRle8.size()), bytes.data() + 34);
    writeBytes(name, bytes);
}

class TruncatedFileTest : public WorkFixture {
protected:
    // One error box with the reader's message.
    ::testing::AssertionResult refused() { return refusedWith(kReadError); }
};

TEST_F(TruncatedFileTest, EveryShortReadIsRefusedAndLeavesTheWork) {
    writeBmp24(path("24.bmp"), 5, 3, patternColor);
    writeBmp24(path("24-unpadded.bmp"), 4, 3, patternColor);
    writeBmp8(path("8.bmp"), 5, 3, kColours, [](int x, int y) { return (x + 2 * y) % 4; });
    writeRle8(path("rle8.bmp"));
    writeBmp8(path("plain.bmp"), 5, 3, kColours, rlePictureIndex);
    TBitmap decoded, plain;
    decoded.loadFromFile(path("rle8.bmp"));
    plain.loadFromFile(path("plain.bmp"));
    ASSERT_EQ(pixelsOf(decoded), pixelsOf(plain));
    const struct {
        const char* file;
        qsizetype size;
        qsizetype firstWhole; // the shortest prefix that reads as the whole picture
    } truncated[] = {
        // headers, then three rows of 16 bytes: 15 of pixels and 1 of padding
        {"24.bmp", 54 + 3 * 16, 54 + 2 * 16 + 15},
        {"24-unpadded.bmp", 54 + 3 * 12, 54 + 3 * 12},
        // headers and four colours, then three rows of 8 bytes: 5 of pixels and 3 of padding
        {"8.bmp", 54 + 16 + 3 * 8, 54 + 16 + 2 * 8 + 5},
        {"rle8.bmp", 54 + 16 + kRle8.size(), 54 + 16 + kRle8.size()},
    };
    for (const auto& f : truncated) {
        SCOPED_TRACE(f.file);
        const QByteArray whole = fileBytes(path(f.file));
        ASSERT_EQ(whole.size(), f.size);
        TBitmap picture;
        picture.loadFromFile(path(f.file));

        startWork();
        const Work before = work();
        const QString cut = path("cut.bmp");
        for (qsizetype length = 1; length < f.firstWhole; ++length) {
            writeBytes(cut, QByteArrayView(whole).first(length));
            clickLoadMark(cut);
            ASSERT_TRUE(refused()) << "mark of " << length << " bytes";
            ASSERT_TRUE(showpal->isVisible());
            clickLoadSkin(cut);
            ASSERT_TRUE(refused()) << "skin of " << length << " bytes";
            ASSERT_EQ(work(), before) << length << " bytes";
            ASSERT_TRUE(showpal->isHidden()); // closed before the read
            showpal->show();
        }

        for (qsizetype length = f.firstWhole; length < f.size; ++length) {
            writeBytes(cut, QByteArrayView(whole).first(length));
            clickLoadMark(cut);
            clickLoadSkin(cut);
            ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
            EXPECT_EQ(pixelsOf(*Form1->state.mark), pixelsOf(picture)) << length << " bytes";
            EXPECT_EQ(pixelsOf(*Form1->state.skin), pixelsOf(picture)) << length << " bytes";
            EXPECT_EQ(Form1->state.mark->pixelFormat(), picture.pixelFormat());
        }
    }
}

} // namespace
