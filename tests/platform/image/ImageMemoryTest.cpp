// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/ImageMemory.h"

#include <gtest/gtest.h>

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

} // namespace
