// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// Reads every file of the BMP conformance suite (tests/data/bmpsuite): g/ files must load,
// q/ files load or are refused with a clear message, b/ files are refused or load a picture
// with every pixel defined. Files that show the same picture must decode to the same colours.

#include "platform/image/BmpCodec.h"
#include "platform/system/Errors.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <optional>

namespace {

QString invalid(const char* reason) {
    return kInvalidBitmap + QStringLiteral(": ") + reason;
}

// Files that show one picture; the first of each group is the one the others are compared with.
const std::vector<std::vector<QString>> kSamePicture = {
    {"g/pal1.bmp", "g/pal1wb.bmp", "q/pal1huffmsb.bmp"},
    {"g/pal4.bmp", "g/pal4rle.bmp"},
    {"g/pal8.bmp", "g/pal8-0.bmp", "g/pal8rle.bmp", "g/pal8topdown.bmp", "g/pal8os2.bmp",
     "g/pal8v4.bmp", "g/pal8v5.bmp", "q/pal8offs.bmp", "q/pal8oversizepal.bmp", "q/pal8os2-hs.bmp",
     "q/pal8os2-sz.bmp", "q/pal8os2sp.bmp", "q/pal8os2v2.bmp", "q/pal8os2v2-16.bmp",
     "q/pal8os2v2-sz.bmp", "q/pal8os2v2-40sz.bmp", "q/rgb24rle24.bmp"},
    {"g/rgb16.bmp", "g/rgb16bfdef.bmp", "q/rgb16faketrns.bmp"},
    {"g/rgb16-565.bmp", "g/rgb16-565pal.bmp"},
    {"g/rgb24.bmp", "g/rgb24pal.bmp", "g/rgb32.bmp", "g/rgb32bf.bmp", "g/rgb32bfdef.bmp",
     "q/rgb24largepal.bmp", "q/rgb24lprof.bmp", "q/rgb24png.bmp", "q/rgb32h52.bmp",
     "q/rgb32-xbgr.bmp", "q/rgb32fakealpha.bmp", "q/rgb32-111110.bmp"},
    {"q/rgba32-1.bmp", "q/rgba32-2.bmp", "q/rgba32abf.bmp", "q/rgba32h56.bmp", "q/rgba64.bmp"},
};

// Group members that can only come near their reference. The 11-bit channels of
// rgb32-111110 hold 357 and 1690 where rgb24 has 45 and 210; scaled to 8 bits they are 44.47
// and 210.53, which round to 44 and 211.
const std::map<QString, int> kLargestChannelDifference = {{"q/rgb32-111110.bmp", 1}};

// Files this reader refuses, and what it says. Every other file must load.
const std::map<QString, QString> kRefused = {
    {"q/pal1huffmsb.bmp", invalid("unsupported compression 3 (Huffman 1D)")},
    {"q/rgb24jpeg.bmp", invalid("unsupported compression 4 (JPEG)")},
    {"q/rgb24png.bmp", invalid("unsupported compression 5 (PNG)")},
    {"q/rgba64.bmp", invalid("64 bits per pixel is not supported")},
    {"b/badbitcount.bmp", invalid("30000 bits per pixel")},
    {"b/badheadersize.bmp", invalid("info header size 66")},
    {"b/badpalettesize.bmp", invalid("palette of 305402420 colours does not fit in the file")},
    {"b/badplanes.bmp", invalid("30000 colour planes (must be 1)")},
    {"b/badwidth.bmp", invalid("negative width -127")},
    {"b/reallybig.bmp", invalid("3000000 x 2000000 pixels is too wide (at most 16384 pixels)")},
    {"b/rletopdown.bmp", invalid("compressed image stored top-down")},
    {"b/shortfile.bmp", kStreamReadError},
};

struct Outcome {
    std::optional<DecodedBmp> decoded;
    QString error;
};

Outcome readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, QStringLiteral("cannot open")};
    try {
        return {readBmp(file), {}};
    } catch (const EPlatformError& error) {
        return {std::nullopt, error.message()};
    }
}

int expectedTableSize(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::pf1bit:
        return 2;
    case TPixelFormat::pf4bit:
        return 16;
    case TPixelFormat::pf8bit:
        return 256;
    default:
        return 0;
    }
}

// The storage layout of the format, an opaque table of the full size, and every pixel defined.
// The checks look at every byte, so a memory checker reports any pixel left unset.
void expectFullyDefined(const DecodedBmp& decoded) {
    const QImage& image = decoded.image;
    ASSERT_FALSE(image.isNull());
    const int tableSize = expectedTableSize(decoded.format);
    if (tableSize > 0) {
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        ASSERT_EQ(image.colorTable().size(), tableSize);
        int translucent = 0;
        for (QRgb color : image.colorTable())
            translucent += qAlpha(color) != 255;
        EXPECT_EQ(translucent, 0);
        int outOfTable = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                outOfTable += image.constScanLine(y)[x] >= tableSize;
        EXPECT_EQ(outOfTable, 0);
    } else {
        ASSERT_EQ(image.format(), QImage::Format_RGBX8888);
        int notOpaque = 0;
        quint32 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                notOpaque += line[4 * x + 3] != 0xFF;
                sum += line[4 * x] + line[4 * x + 1] + line[4 * x + 2];
            }
        }
        EXPECT_EQ(notOpaque, 0);
        EXPECT_LE(sum, 765u * image.width() * image.height()); // reads every channel byte
    }
}

std::vector<QRgb> colours(const QImage& image) {
    std::vector<QRgb> result;
    result.reserve(std::size_t(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            result.push_back(image.pixel(x, y));
    return result;
}

// The largest difference of a red, green or blue value between two pictures; -1 when their
// sizes differ.
int largestChannelDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const std::vector<QRgb> left = colours(a);
    const std::vector<QRgb> right = colours(b);
    int largest = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        largest = std::max({largest, std::abs(qRed(left[i]) - qRed(right[i])),
                            std::abs(qGreen(left[i]) - qGreen(right[i])),
                            std::abs(qBlue(left[i]) - qBlue(right[i]))});
    return largest;
}

// Pixels worked out from the file's bytes, for the 127 x 64 bottom-up files with a 40-byte
// header: an 8-bit index into the table at offset 54, or blue, green, red bytes.
QRgb paletteColourFromFile(const QByteArray& file, int x, int y) {
    const qint64 offset = qFromLittleEndian<quint32>(file.constData() + 10);
    const uchar index = file[offset + 128 * (63 - y) + x];
    const qint64 entry = 54 + 4 * index;
    return qRgb(uchar(file[entry + 2]), uchar(file[entry + 1]), uchar(file[entry]));
}

QRgb rgb24ColourFromFile(const QByteArray& file, int x, int y) {
    const qint64 at = 54 + 384 * (63 - y) + 3 * x;
    return qRgb(uchar(file[at + 2]), uchar(file[at + 1]), uchar(file[at]));
}

// Every 16-bit pixel whose colour bits are all set must decode as white; returns how many.
int expectAllOnesAreWhite(const QByteArray& file, const QImage& image, quint16 allOnes) {
    const qint64 offset = qFromLittleEndian<quint32>(file.constData() + 10);
    int found = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const quint16 raw =
                qFromLittleEndian<quint16>(file.constData() + offset + 256 * (63 - y) + 2 * x);
            if ((raw & allOnes) == allOnes) {
                ++found;
                EXPECT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << ", " << y;
            }
        }
    return found;
}

void expectKnownPixels(const QString& suite, std::map<QString, Outcome>& outcomes) {
    const auto fileBytes = [&](const QString& name) {
        QFile file(suite + '/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QPoint corners[] = {{0, 0}, {126, 0}, {0, 63}, {126, 63}, {64, 32}};
    const struct {
        const char* name;
        QRgb (*fromFile)(const QByteArray&, int, int);
    } cornerFiles[] = {{"g/pal8.bmp", paletteColourFromFile},
                       {"g/pal8gs.bmp", paletteColourFromFile},
                       {"g/rgb24.bmp", rgb24ColourFromFile}};
    for (const auto& c : cornerFiles) {
        const Outcome& outcome = outcomes[c.name];
        EXPECT_TRUE(outcome.decoded) << c.name;
        if (!outcome.decoded) continue;
        const QByteArray file = fileBytes(c.name);
        for (QPoint p : corners)
            EXPECT_EQ(outcome.decoded->image.pixel(p), c.fromFile(file, p.x(), p.y()))
                << c.name << " at " << p.x() << ", " << p.y();
    }

    const struct {
        const char* name;
        quint16 allOnes;
    } whiteFiles[] = {{"g/rgb16.bmp", 0x7FFF}, {"g/rgb16-565.bmp", 0xFFFF}};
    for (const auto& w : whiteFiles) {
        const Outcome& outcome = outcomes[w.name];
        EXPECT_TRUE(outcome.decoded) << w.name;
        if (!outcome.decoded) continue;
        EXPECT_GT(expectAllOnesAreWhite(fileBytes(w.name), outcome.decoded->image, w.allOnes), 0)
            << w.name << " has no white pixel";
    }
}

} // namespace

TEST(BmpSuite, EveryFileDecodesAsItsFolderRequires) {
    const QString suite = bmpSuiteDir();
    ASSERT_TRUE(QDir(suite).exists()) << "no BMP suite at " << suite.toStdString();

    std::map<QString, Outcome> outcomes;
    for (const QString folder : {"g", "q", "b"}) {
        const QStringList names = QDir(suite + '/' + folder).entryList({"*.bmp"}, QDir::Files);
        int loaded = 0;
        for (const QString& name : names) {
            const QString file = folder + '/' + name;
            SCOPED_TRACE(file.toStdString());
            Outcome outcome = readFile(suite + '/' + file);
            const auto refused = kRefused.find(file);
            if (refused != kRefused.end()) {
                EXPECT_FALSE(outcome.decoded) << "loaded";
                EXPECT_EQ(outcome.error.toStdString(), refused->second.toStdString());
            } else {
                EXPECT_TRUE(outcome.decoded) << outcome.error.toStdString();
            }
            if (outcome.decoded) {
                ++loaded;
                expectFullyDefined(*outcome.decoded);
            }
            outcomes.emplace(file, std::move(outcome));
        }
        EXPECT_FALSE(names.isEmpty()) << "no files in " << folder.toStdString();
        std::cout << folder.toStdString() << "/: " << loaded << " of " << names.size()
                  << " files load\n";
        testing::Test::RecordProperty(
            QStringLiteral("loaded_%1").arg(folder).toStdString(),
            QStringLiteral("%1/%2").arg(loaded).arg(names.size()).toStdString());
    }

    for (const auto& [file, message] : kRefused)
        EXPECT_TRUE(outcomes.count(file)) << file.toStdString() << " is missing from the suite";

    int members = 0;
    int matching = 0;
    for (const auto& group : kSamePicture) {
        const Outcome& reference = outcomes[group.front()];
        EXPECT_TRUE(reference.decoded) << group.front().toStdString();
        if (!reference.decoded) continue;
        for (std::size_t i = 1; i < group.size(); ++i) {
            ++members;
            const auto found = outcomes.find(group[i]);
            EXPECT_NE(found, outcomes.end()) << group[i].toStdString() << " is missing";
            // Missing, or refused as kRefused requires.
            if (found == outcomes.end() || !found->second.decoded) continue;
            const int difference =
                largestChannelDifference(found->second.decoded->image, reference.decoded->image);
            matching += difference == 0;
            const auto allowed = kLargestChannelDifference.find(group[i]);
            EXPECT_EQ(difference, allowed == kLargestChannelDifference.end() ? 0 : allowed->second)
                << group[i].toStdString() << " against " << group.front().toStdString();
        }
    }
    std::cout << matching << " of " << members << " group members equal their reference\n";
    testing::Test::RecordProperty("group_members_matching",
                                  QStringLiteral("%1/%2").arg(matching).arg(members).toStdString());

    expectKnownPixels(suite, outcomes);
}
