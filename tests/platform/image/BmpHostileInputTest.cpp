// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// Damaged files must give a clear error or a fully defined picture within the size limits:
// every file of the conformance suite cut at many lengths and with bytes of its headers and
// colour table overwritten.
#include "platform/image/BmpCodec.h"
#include "platform/system/Errors.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QStringList suiteFiles() {
    const QString root = bmpSuiteDir();
    QStringList files;
    for (const char* folder : {"g", "q", "b"})
        for (const QString& name : QDir(root + '/' + folder).entryList({"*.bmp"}, QDir::Files))
            files << root + '/' + folder + '/' + name;
    return files;
}

// Decodes and checks the outcome: a clear error, or a picture within the limits in the
// storage layout of its format.
void expectCleanOutcome(const QByteArray& bytes, const QString& what) {
    try {
        const DecodedBmp decoded = decodeBmp(bytes);
        const QImage& image = decoded.image;
        if (image.isNull()) return;
        ASSERT_LE(image.width(), kMaxBmpSide) << what.toStdString();
        ASSERT_LE(image.height(), kMaxBmpSide) << what.toStdString();
        if (isPaletteFormat(decoded.format)) {
            ASSERT_EQ(image.format(), QImage::Format_Indexed8) << what.toStdString();
            ASSERT_EQ(image.colorCount(), paletteCapacity(decoded.format)) << what.toStdString();
        } else {
            ASSERT_EQ(image.format(), QImage::Format_RGBX8888) << what.toStdString();
        }
        // Touch every pixel so that a memory checker sees any undefined one.
        quint64 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            const int bytesPerRow = image.width() * (isPaletteFormat(decoded.format) ? 1 : 4);
            for (int x = 0; x < bytesPerRow; ++x)
                sum += row[x];
        }
        EXPECT_GE(sum, 0u);
    } catch (const EPlatformError& error) {
        EXPECT_FALSE(error.message().isEmpty()) << what.toStdString();
    }
}

TEST(BmpHostileInput, TruncatedAndCorruptedFilesFailCleanly) {
    const QStringList files = suiteFiles();
    ASSERT_FALSE(files.isEmpty()) << "no BMP suite at " << bmpSuiteDir().toStdString();
    QRandomGenerator random(20261230); // fixed seed: the same damage on every run
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        const QString name = QFileInfo(path).fileName();

        for (qsizetype length = 0; length < original.size(); length += length < 160 ? 1 : 97)
            expectCleanOutcome(original.left(length), name + " cut at " + QString::number(length));

        for (int round = 0; round < 60; ++round) {
            QByteArray damaged = original;
            const int changes = 1 + random.bounded(4);
            for (int c = 0; c < changes; ++c) {
                // Mostly the headers and colour table, where the sizes and offsets live.
                const qsizetype span = std::min<qsizetype>(damaged.size(), 1200);
                const qsizetype at = random.bounded(static_cast<int>(span));
                damaged[at] = static_cast<char>(random.bounded(256));
            }
            expectCleanOutcome(damaged, name + " damaged, round " + QString::number(round));
        }
    }
}

} // namespace
