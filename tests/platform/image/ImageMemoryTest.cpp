// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/ImageMemory.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Small and large images, widths whose rows need padding among them, come out laid out as Qt's
// own, and a copy that is written to leaves the original alone.
TEST(ImageMemory, NewImagesAreLaidOutAsQtsOwnAndCopiedByValue) {
    const struct {
        int width, height;
        QImage::Format format;
    } cases[] = {
        {3, 2, QImage::Format_Indexed8},       {3, 2, QImage::Format_RGBX8888},
        {4097, 2049, QImage::Format_Indexed8}, {1023, 2050, QImage::Format_RGBX8888},
        {1023, 700, QImage::Format_RGBX8888},  {0, 5, QImage::Format_RGBX8888},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        QImage image = newImage(c.width, c.height, c.format);
        const QImage qts(c.width, c.height, c.format);
        ASSERT_EQ(image.isNull(), qts.isNull());
        if (image.isNull()) continue;
        EXPECT_EQ(image.size(), qts.size());
        EXPECT_EQ(image.format(), qts.format());
        EXPECT_EQ(image.bytesPerLine(), qts.bytesPerLine());
        image.fill(0);
        const uchar* memory = image.constBits();
        image.scanLine(c.height - 1)[image.bytesPerLine() - 1] = 1; // the last byte is its own
        EXPECT_EQ(image.constBits(), memory);
        QImage copy = image;
        copy.scanLine(0)[0] = 2;
        EXPECT_EQ(image.constScanLine(0)[0], 0);
        EXPECT_EQ(copy.constScanLine(c.height - 1)[copy.bytesPerLine() - 1], 1);
    }
}

#ifdef Q_OS_LINUX
// A thread's keeper hands a freed image's memory to the next image of that thread that fits it,
// wherever the image was freed; an image too large gets fresh memory, another thread's images
// never get kept memory, and an image that outlives its keeper is still freed (the sanitizer
// build finds a block freed twice or lost).
TEST(ImageMemory, AKeeperHandsFreedMemoryToTheNextImageThatFits) {
    constexpr auto kFormat = QImage::Format_RGBX8888;
    QImage outlives;
    {
        const TKeptImageMemory keeper;
        const uchar* memory = nullptr;
        {
            const QImage first = newImage(2048, 1024, kFormat); // 8 MiB
            memory = first.constBits();
        }
        QImage same = newImage(2048, 1024, kFormat);
        EXPECT_EQ(same.constBits(), memory);
        std::thread([freed = std::move(same)] {}).join(); // freed on another thread
        std::thread([&] { EXPECT_NE(newImage(1024, 1024, kFormat).constBits(), memory); }).join();
        const QImage smaller = newImage(1024, 1024, kFormat);
        EXPECT_EQ(smaller.constBits(), memory);
        const QImage larger = newImage(4096, 1024, kFormat);
        ASSERT_FALSE(larger.isNull());
        EXPECT_NE(larger.constBits(), memory);
        outlives = newImage(1024, 1024, kFormat);
        ASSERT_FALSE(outlives.isNull());
    }
    outlives.fill(0);
}
#endif

} // namespace
