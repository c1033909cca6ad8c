// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/Bitmap.h"

#include "platform/image/BmpHeaders.h"
#include "platform/image/ImageMemory.h"
#include "platform/system/Errors.h"
#include "support/BmpBuilder.h"
#include "support/ScriptedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr TColor kOdd{0x123456}; // not in any default palette

TEST(Bitmap, StartsEmptyAndNewlySizedAreaIsWhite) {
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.empty());
    EXPECT_EQ(bitmap.pixelFormat(), TPixelFormat::pf24bit);
    bitmap.setWidth(3); // a width alone holds no pixels yet
    EXPECT_EQ(bitmap.width(), 3);
    EXPECT_TRUE(bitmap.empty());
    bitmap.setHeight(2);
    EXPECT_EQ(bitmap.pixel(2, 1), clWhite);
    bitmap.setPixel(0, 0, kOdd);
    bitmap.setSize(4, 3);
    EXPECT_EQ(bitmap.pixel(0, 0), kOdd);
    EXPECT_EQ(bitmap.pixel(3, 2), clWhite);
    bitmap.setSize(1, 1);
    EXPECT_EQ(bitmap.pixel(0, 0), kOdd);
}

// A large bitmap (its memory in huge pages) is sized and converted as a small one is; where the
// memory cannot be had, sizing and converting raise and leave the bitmap as it was.
TEST(Bitmap, LargeAndRefusedSizingAndConversion) {
    for (const TPixelFormat format : {TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
        SCOPED_TRACE(bitsPerPixel(format));
        TBitmap bitmap;
        bitmap.setPixelFormat(format);
        bitmap.setSize(2, 2);
        bitmap.setPixel(1, 1, clRed);
        bitmap.setSize(4099, 2049); // rows padded, more than 8 MiB at either depth
        EXPECT_EQ(bitmap.pixel(1, 1), clRed);
        EXPECT_EQ(bitmap.pixel(0, 2048), clWhite);
        EXPECT_EQ(bitmap.pixel(4098, 0), clWhite);
        {
            const TImageMemoryRefusal refusal(1);
            EXPECT_THROW(bitmap.setSize(4100, 2049), EOutOfMemory);
            EXPECT_THROW(bitmap.setPixelFormat(isPaletteFormat(format) ? TPixelFormat::pf24bit
                                                                       : TPixelFormat::pf8bit),
                         EOutOfMemory);
        }
        EXPECT_EQ(bitmap.width(), 4099);
        EXPECT_EQ(bitmap.pixelFormat(), format);
        EXPECT_EQ(bitmap.pixel(1, 1), clRed);
    }
}

TEST(Bitmap, ReadsOutsideGiveMinusOneAndWritesOutsideChangeNothing) {
    TBitmap bitmap;
    bitmap.setSize(2, 2);
    for (const QPoint p :
         {QPoint(-1, 0), QPoint(0, -1), QPoint(2, 0), QPoint(0, 2), QPoint(INT32_MIN, INT32_MAX)}) {
        EXPECT_EQ(bitmap.pixel(p.x(), p.y()), clOutside);
        bitmap.setPixel(p.x(), p.y(), clBlack);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bitmap.pixel(i % 2, i / 2), clWhite);
    EXPECT_EQ(TBitmap().pixel(0, 0), clOutside);
}

TEST(Bitmap, WritesAreExactInDirectFormatsAndNearestInPaletteFormats) {
    struct Case {
        TPixelFormat format;
        TColor written;
        TColor read;
    };
    const Case cases[] = {
        {TPixelFormat::pf24bit, kOdd, kOdd},
        {TPixelFormat::pf32bit, kOdd, kOdd},
        {TPixelFormat::pf1bit, TColor::fromRgb(200, 200, 200), clWhite},
        {TPixelFormat::pf1bit, TColor::fromRgb(60, 60, 60), clBlack},
        {TPixelFormat::pf4bit, TColor::fromRgb(250, 10, 10), clRed},
        {TPixelFormat::pf4bit, TColor::fromRgb(130, 120, 125), clGray},
        {TPixelFormat::pf8bit, TColor::fromRgb(52, 100, 206), TColor::fromRgb(51, 102, 204)},
        {TPixelFormat::pf8bit, clOutside, clBlack},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        bitmap.setPixelFormat(c.format);
        bitmap.setSize(2, 1);
        bitmap.setPixel(1, 0, c.written);
        EXPECT_EQ(bitmap.pixel(1, 0), c.read) << bitsPerPixel(c.format);
        EXPECT_EQ(bitmap.pixel(0, 0), clWhite) << bitsPerPixel(c.format);
        EXPECT_EQ(bitmap.pixelFormat(), c.format);
    }
}

TEST(Bitmap, NearestPaletteColourTiesGoToTheLowestIndex) {
    TBitmap bitmap;
    bitmap.setPixelFormat(TPixelFormat::pf8bit);
    // (10, 0, 0) lies at distance 100 from both (0, 0, 0) and (20, 0, 0).
    bitmap.setPalette({TColor::fromRgb(20, 0, 0), clBlack, TColor::fromRgb(10, 0, 1)});
    bitmap.setSize(1, 1);
    bitmap.setPixel(0, 0, TColor::fromRgb(10, 0, 5));
    EXPECT_EQ(bitmap.pixel(0, 0), TColor::fromRgb(10, 0, 1));
    bitmap.setPixel(0, 0, TColor::fromRgb(10, 0, 0));
    EXPECT_EQ(bitmap.image().pixelIndex(0, 0), 2); // the exact-ish one is nearer: distance 1
    bitmap.setPalette({TColor::fromRgb(20, 0, 0), clBlack});
    bitmap.setPixel(0, 0, TColor::fromRgb(10, 0, 0));
    EXPECT_EQ(bitmap.image().pixelIndex(0, 0), 0);
    // The palette is the two entries given; an index past them reads as black.
    EXPECT_EQ(bitmap.palette(), (std::vector<TColor>{TColor::fromRgb(20, 0, 0), clBlack}));
    bitmap.ownPixels().setPixel(0, 0, 200);
    EXPECT_EQ(bitmap.pixel(0, 0), clBlack);
}

TEST(Bitmap, ConversionToDirectFormatKeepsEveryColour) {
    TBitmap bitmap;
    bitmap.setPixelFormat(TPixelFormat::pf4bit);
    bitmap.setSize(16, 1);
    const std::vector<TColor> palette = defaultPalette(TPixelFormat::pf4bit);
    for (int i = 0; i < 16; ++i)
        bitmap.setPixel(i, 0, palette[i]);
    bitmap.setPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.pixelFormat(), TPixelFormat::pf24bit);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bitmap.pixel(i, 0), palette[i]);
    bitmap.setPixelFormat(TPixelFormat::pf32bit);
    bitmap.setPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.pixel(9, 0), clRed);
}

// Converting into a 24-bit bitmap of the same size writes its own pixel memory, unless another
// bitmap shares it; every other case takes new memory. The result is always what assign and
// setPixelFormat give.
TEST(Bitmap, AssignAsConvertsIntoItsOwnMemoryWhereItCan) {
    TBitmap indexed;
    indexed.setPixelFormat(TPixelFormat::pf8bit);
    indexed.setPalette({clRed, kOdd, clBlue});
    indexed.setSize(3, 2);
    for (int p = 0; p < 6; ++p)
        indexed.ownPixels().scanLine(p / 3)[p % 3] =
            static_cast<uchar>(p % 4); // 3: past the palette
    TBitmap expected(indexed);
    expected.setPixelFormat(TPixelFormat::pf24bit);

    const struct {
        const char* name;
        int width;
        TPixelFormat format;
        bool shared;
        bool inPlace;
    } cases[] = {
        {"24 bits, same size", 3, TPixelFormat::pf24bit, false, true},
        {"24 bits, memory shared", 3, TPixelFormat::pf24bit, true, false},
        {"24 bits, another size", 4, TPixelFormat::pf24bit, false, false},
        {"8 bits, same size", 3, TPixelFormat::pf8bit, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap target;
        target.setPixelFormat(c.format);
        target.setSize(c.width, 2);
        const TBitmap sharer = c.shared ? target : TBitmap();
        const uchar* memory = target.image().constBits();

        target.assignAs(indexed, TPixelFormat::pf24bit);
        EXPECT_EQ(target.pixelFormat(), TPixelFormat::pf24bit);
        EXPECT_TRUE(target.palette().empty());
        EXPECT_EQ(target.image(), expected.image());
        // Only the in-place case can be told by its address: memory freed by the other cases
        // may come straight back from the allocator.
        if (c.inPlace) {
            EXPECT_EQ(target.image().constBits(), memory);
        }
        if (c.shared) {
            EXPECT_EQ(sharer.pixel(0, 0), clWhite);
        }
    }
}

TEST(Bitmap, CopiesAreByValue) {
    TBitmap original;
    original.setPixelFormat(TPixelFormat::pf8bit);
    original.setSize(2, 2);
    original.setPixel(0, 0, clRed);
    TBitmap copy;
    copy.assign(original);
    original.setPixel(0, 0, clBlue);
    original.setSize(5, 5);
    EXPECT_EQ(copy.width(), 2);
    EXPECT_EQ(copy.pixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(copy.pixel(0, 0), clRed);
    copy.setPixel(1, 1, clLime);
    EXPECT_EQ(original.pixel(1, 1), clWhite);
}

TEST(Bitmap, FileErrorsNameTheFile) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("skin");
    QFile png(dir.filePath("skin.png")); // no other name is tried in place of the one asked
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.close();
    TBitmap bitmap;
    try {
        bitmap.loadFromFile(missing);
        FAIL() << "a missing file was read";
    } catch (const EPlatformError& error) {
        // The name as the system writes it: with backslashes on Windows.
        EXPECT_TRUE(error.message().startsWith("Cannot open file \"" +
                                               QDir::toNativeSeparators(missing) + "\". "))
            << error.what();
        EXPECT_GT(error.message().size(),
                  QString("Cannot open file \"\". ").size() + missing.size());
    }
}

// A file longer than its picture, already or growing while it is read, is read as far as the
// headers and the picture need: the head the headers are parsed from, then the pixels.
TEST(Bitmap, ReadsOnlyWhatThePictureNeeds) {
    QTemporaryDir dir;
    const auto pictureFile = [&](const QString& name, int width, int height) {
        TBitmap picture;
        picture.setSize(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixel(x, y, TColor::fromRgb(x * 4, y * 5, 90));
        picture.saveToFile(dir.filePath(name));
        return picture;
    };
    const auto lengthen = [](const QString& name, qint64 size) {
        QFile file(name);
        return file.open(QIODevice::ReadWrite) && file.resize(size);
    };
    constexpr qint64 k3GiB = qint64{3} << 30;
    const struct {
        const char* what;
        int width, height;
        qint64 pictureBytes; // headers and rows
        bool grows;
    } cases[] = {
        {"1 x 1 in 3 GiB", 1, 1, 54 + 4, false},
        {"64 x 48 in 3 GiB", 64, 48, 54 + 48 * 192, false},
        {"64 x 48 still being written", 64, 48, 54 + 48 * 192, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = dir.filePath(QStringLiteral("long.bmp"));
        const TBitmap picture = pictureFile(QStringLiteral("long.bmp"), c.width, c.height);
        const QByteArray whole = [&] {
            QFile file(name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        ASSERT_EQ(whole.size(), c.pictureBytes);
        qint64 bytesRead = 0;
        qint64 appended = 0;
        ScriptedFiles files;
        if (c.grows) {
            // At first only part of the rows are there; each read finds the rest of the picture
            // and then another MiB written behind it.
            const qint64 atFirst = c.pictureBytes / 2;
            ASSERT_TRUE(lengthen(name, atFirst));
            appended = atFirst;
            files.onRead = [&](const QString&, qint64 read) {
                bytesRead = read;
                QFile file(name);
                if (appended > qint64{64} << 20 || !file.open(QIODevice::Append)) return;
                const QByteArray more =
                    appended < whole.size() ? whole.sliced(appended) : QByteArray(1 << 20, 'x');
                appended += file.write(more);
            };
        } else {
            ASSERT_TRUE(lengthen(name, k3GiB));
            files.onRead = [&](const QString&, qint64 read) { bytesRead = read; };
        }
        TBitmap loaded;
        loaded.loadFromFile(name, &files);
        EXPECT_EQ(loaded.image(), picture.image());
        EXPECT_EQ(bytesRead, std::max(c.pictureBytes, bmp::kMaxHeadBytes));
        QFile::remove(name);
    }
}

// A large picture in one of several layouts: more than 8 MiB of rows, which a read with threads
// to spare splits into bands.
struct LargePicture {
    const char* what;
    BmpFields fields;
};

std::vector<LargePicture> largePictures() {
    const auto pattern = [](qsizetype bytes) {
        QByteArray pixels(bytes, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes; ++i)
            pixels[i] = static_cast<char>(i * 7 + i / 4099);
        return pixels;
    };
    BmpFields padded; // 24 bits, bottom-up, a byte of padding a row
    padded.width = 2001;
    padded.height = 1400;
    padded.pixels = pattern(6004 * 1400);
    BmpFields topDown; // 8 bits with a colour table, top-down
    topDown.width = 4099;
    topDown.height = -2100;
    topDown.bitsPerPixel = 8;
    for (int i = 0; i < 256; ++i)
        topDown.palette.push_back(qRgb(i, 255 - i, i / 2));
    topDown.pixels = pattern(4100 * 2100);
    BmpFields fields; // 16-bit bit fields
    fields.width = 2050;
    fields.height = 2100;
    fields.bitsPerPixel = 16;
    fields.compression = 3;
    fields.masks = {0x7C00, 0x03E0, 0x001F};
    fields.pixels = pattern(4100 * 2100);
    return {{"24 bits, padded rows", padded},
            {"8 bits, top-down", topDown},
            {"16-bit bit fields", fields}};
}

void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Read by several threads in bands, a large picture is the picture one thread reads, whatever
// the bands' number (7 does not divide the rows), on threads started for the read or on those
// of a set kept from one read to the next, as a batch job thread keeps one.
TEST(Bitmap, LargePicturesReadInBandsAsInOneGo) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("large.bmp"));
    WorkerSet kept;
    for (const LargePicture& picture : largePictures()) {
        SCOPED_TRACE(picture.what);
        writeFile(name, buildBmp(picture.fields));
        TBitmap alone;
        alone.loadFromFile(name);
        for (const int threads : {2, 7, 16})
            for (const Workers& workers : {Workers(threads), Workers(threads, kept)}) {
                TBitmap banded;
                banded.loadFromFile(name, nullptr, workers);
                EXPECT_EQ(banded.image(), alone.image())
                    << threads << " threads" << (workers.set ? ", kept" : "");
                EXPECT_EQ(banded.pixelFormat(), alone.pixelFormat());
            }
    }
}

// A large picture read in bands fails as a read from the start fails: a file cut short in its
// rows is refused, one cut only in the last row's padding is read; a stop the observer raises
// halfway is what the load raises, and the bitmap keeps its picture. A kept set's threads serve
// the next read after a failed one.
TEST(Bitmap, BandedReadsFailAsAReadFromTheStartWould) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("cut.bmp"));
    const BmpFields fields = largePictures().front().fields;
    const QByteArray whole = buildBmp(fields);
    WorkerSet kept;
    for (const Workers& threads : {Workers(1), Workers(7), Workers(7, kept)}) {
        SCOPED_TRACE(testing::Message()
                     << threads.count << " threads" << (threads.set ? ", kept" : ""));
        writeFile(name, whole.first(whole.size() / 3));
        TBitmap bitmap;
        bitmap.setSize(2, 2);
        try {
            bitmap.loadFromFile(name, nullptr, threads);
            ADD_FAILURE() << "a file cut short was read";
        } catch (const EPlatformError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Stream read error"));
        }
        EXPECT_EQ(bitmap.width(), 2);

        writeFile(name, whole.chopped(1));
        bitmap.loadFromFile(name, nullptr, threads);
        EXPECT_EQ(bitmap.width(), fields.width);

        writeFile(name, whole);
        struct Stopped {};
        ScriptedFiles files;
        files.onRead = [&](const QString&, qint64 bytesRead) {
            if (bytesRead > whole.size() / 2) throw Stopped();
        };
        TBitmap stopped;
        stopped.setSize(2, 2);
        EXPECT_THROW(stopped.loadFromFile(name, &files, threads), Stopped);
        EXPECT_EQ(stopped.width(), 2);
    }
}

// A header that claims more rows than the file holds is refused as a short file also where the
// picture's memory cannot be had: the fault is the file's, not a shortage.
TEST(Bitmap, AFileShorterThanItsHeaderClaimsAsksForNoMemory) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("claims.bmp"));
    BmpFields fields;
    fields.width = 16384;
    fields.height = 8192;
    fields.bitsPerPixel = 32;
    fields.pixels = QByteArray(100, '\x7f');
    writeFile(name, buildBmp(fields));
    ASSERT_EQ(QFileInfo(name).size(), 154);
    const TImageMemoryRefusal refusal(1);
    TBitmap bitmap;
    try {
        bitmap.loadFromFile(name);
        ADD_FAILURE() << "a file far shorter than its header claims was read";
    } catch (const EPlatformError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Stream read error"));
    }
    EXPECT_TRUE(bitmap.empty());
}

TEST(Bitmap, ZeroByteFileReadsAsEmptyImage) {
    QTemporaryDir dir;
    QFile empty(dir.filePath("empty.bmp"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    TBitmap bitmap;
    bitmap.setSize(3, 3);
    bitmap.loadFromFile(empty.fileName());
    EXPECT_EQ(bitmap.width(), 0);
    EXPECT_EQ(bitmap.height(), 0);
    EXPECT_EQ(bitmap.pixel(0, 0), clOutside);
}

TEST(Bitmap, SavedFileReadsBackInItsOwnFormat) {
    QTemporaryDir dir;
    for (TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
                                TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap bitmap;
        bitmap.setPixelFormat(format);
        bitmap.setSize(3, 2);
        bitmap.setPixel(2, 1, clBlack);
        const QString name = dir.filePath(QString("f%1.bmp").arg(bitsPerPixel(format)));
        bitmap.saveToFile(name);
        TBitmap back;
        back.loadFromFile(name);
        EXPECT_EQ(back.pixelFormat(), format);
        EXPECT_EQ(back.width(), 3);
        EXPECT_EQ(back.pixel(2, 1), clBlack);
        EXPECT_EQ(back.pixel(0, 0), clWhite);
    }
}

TEST(Bitmap, SaveIntoMissingFolderFailsWithTheFileName) {
    QTemporaryDir dir;
    const QString name = dir.filePath("no/such/folder/out.bmp");
    TBitmap bitmap;
    bitmap.setSize(1, 1);
    try {
        bitmap.saveToFile(name);
        FAIL() << "the save reported success";
    } catch (const EPlatformError& error) {
        EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(name))) << error.what();
    }
}

} // namespace

namespace {

TEST(Bitmap, LoadsBuiltInBitmapsByName) {
    TBitmap fromResource;
    fromResource.loadFromResourceName(QStringLiteral("TESTPIC"));
    TBitmap fromFile;
    fromFile.loadFromFile(QStringLiteral(GORVIK_TEST_DATA_DIR "/bmpsuite/g/pal4.bmp"));
    ASSERT_EQ(fromResource.pixelFormat(), TPixelFormat::pf4bit);
    ASSERT_EQ(fromResource.width(), fromFile.width());
    EXPECT_EQ(fromResource.image(), fromFile.image());

    try {
        fromResource.loadFromResourceName(QStringLiteral("NOSUCHPIC"));
        FAIL() << "a missing resource was read";
    } catch (const EPlatformError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Resource NOSUCHPIC not found"));
    }
    EXPECT_EQ(fromResource.width(), fromFile.width()); // the failed load changed nothing
}

// The observer hears of a saved file once it stands complete under its name, of a save that
// failed not at all, and of a save it was not given to not at all.
TEST(FileWritten, ObserverHearsOfEachFileSavedWhenItIsComplete) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<std::pair<QString, qint64>> heard;
    ScriptedFiles files;
    files.onWritten = [&](const QString& name) {
        heard.emplace_back(name, QFileInfo(name).size());
    };
    TBitmap bitmap;
    bitmap.setSize(2, 2);
    const QString saved = folder.filePath(QStringLiteral("saved.bmp"));
    bitmap.saveToFile(saved, TExisting::Replace, &files);
    EXPECT_THROW(bitmap.saveToFile(folder.filePath(QStringLiteral("missing/out.bmp")),
                                   TExisting::Replace, &files),
                 EPlatformError);
    bitmap.saveToFile(folder.filePath(QStringLiteral("unheard.bmp")));
    EXPECT_EQ(heard, (std::vector{std::pair(saved, QFileInfo(saved).size())}));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("saved.bmp"), QStringLiteral("unheard.bmp")}));
}

} // namespace
