// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/SwatchPicture.h"
#include "imaging/ZoomCells.h"
#include "imaging/census/pal.h"
#include "imaging/marks/MarkBrightness.h"
#include "imaging/marks/detail/MarkTransfer.h"
#include "imaging/nearest/NearestPalette.h"
#include "platform/image/Canvas.h"
#include "platform/image/ImageMemory.h"
#include "platform/system/Errors.h"
#include "support/Pixels.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

// A bitmap shares its pixels with its copies until one side writes; that write first needs
// memory of its own. Where the memory cannot be had, every writer stops with the out-of-memory
// error before its first pixel, and the bitmap and its copy keep their pixels.

namespace {

TBitmap patterned(int width, int height, TPixelFormat format) {
    TBitmap bitmap;
    if (format == TPixelFormat::pf8bit) {
        bitmap.setPixelFormat(format);
        bitmap.setPalette({TColor(0x000000), TColor(0x0000FF), TColor(0x00FF00), TColor(0xFF0000)});
    }
    bitmap.setSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, TColor((x * 0x3F + y * 0x1F00) & 0xFFFFFF));
    return bitmap;
}

TEST(SharedPixels, AWriterShortOfMemoryLeavesTheBitmapAndItsCopyAsTheyWere) {
    const TBitmap mark = [] {
        TBitmap m = patterned(3, 2, TPixelFormat::pf24bit);
        m.setPixel(0, 0, TColor(0x00FF00FF)); // the key colour
        return m;
    }();
    const TBitmap view = patterned(40, 30, TPixelFormat::pf24bit);
    const std::vector<TColorCount> colors = {{TColor(0x102030), 4}, {TColor(0x405060), 2}};
    struct Case {
        std::string writer;
        TPixelFormat format;
        std::function<void(TBitmap&)> write;
    };
    const std::vector<Case> cases = {
        {"one pixel", TPixelFormat::pf24bit, [](TBitmap& b) { b.setPixel(1, 1, clRed); }},
        {"one pixel of a palette bitmap", TPixelFormat::pf8bit,
         [](TBitmap& b) { b.setPixel(1, 1, clRed); }},
        {"a new palette", TPixelFormat::pf8bit,
         [](TBitmap& b) {
             b.setPalette({clRed, clLime});
         }},
        {"a filled rectangle", TPixelFormat::pf24bit,
         [](TBitmap& b) { b.canvas().fillRect(0, 0, 5, 5, clBlue); }},
        {"a picture drawn", TPixelFormat::pf24bit,
         [&](TBitmap& b) { b.canvas().draw(1, 1, &mark); }},
        {"the mark transfer", TPixelFormat::pf24bit,
         [&](TBitmap& b) { transferMark(b, 2, 2, mark, MarkOrientation::Normal, PanelLines{}); }},
        {"the brightness", TPixelFormat::pf24bit,
         [](TBitmap& b) { applyBrightness(patterned(40, 30, TPixelFormat::pf24bit), b, 64); }},
        {"the zoom cells", TPixelFormat::pf24bit,
         [&](TBitmap& b) { drawZoomCells(b, view, QPoint(10, 10), 3); }},
        {"the swatches", TPixelFormat::pf24bit, [&](TBitmap& b) { drawSwatches(b, colors, 5, 4); }},
        {"the save's 8-bit copy", TPixelFormat::pf8bit,
         [&](TBitmap& b) { copyNearest(view, Tmakepalette(view, 1), b, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        TBitmap bitmap = patterned(40, 30, c.format);
        const TBitmap copy(bitmap); // shares the pixels
        const std::vector<TColor> before = pixelsOf(bitmap);
        const std::vector<TColor> palette = bitmap.palette();
        {
            const TImageMemoryRefusal refusal(1);
            try {
                c.write(bitmap);
                ADD_FAILURE() << "the write went through without memory of its own";
            } catch (const EOutOfMemory& shortage) {
                EXPECT_EQ(shortage.message(),
                          QStringLiteral("Not enough memory for a bitmap of 40 x 30 pixels"));
            }
        }
        EXPECT_EQ(pixelsOf(bitmap), before);
        EXPECT_EQ(pixelsOf(copy), before);
        EXPECT_EQ(bitmap.palette(), palette);
        // With the memory to be had, the same write changes the bitmap alone.
        c.write(bitmap);
        EXPECT_EQ(pixelsOf(copy), before);
    }
}

// The undo copy takes memory of its own at once, or raises with both bitmaps as they were.
TEST(SharedPixels, AnOwnCopyIsHadBeforeAnythingChanges) {
    const TBitmap skin = patterned(8, 6, TPixelFormat::pf24bit);
    TBitmap undo = patterned(3, 2, TPixelFormat::pf24bit);
    const std::vector<TColor> undoBefore = pixelsOf(undo);
    {
        const TImageMemoryRefusal refusal(1);
        EXPECT_THROW(undo.assignOwn(skin), EOutOfMemory);
    }
    EXPECT_EQ(undo.width(), 3);
    EXPECT_EQ(pixelsOf(undo), undoBefore);
    undo.assignOwn(skin);
    EXPECT_EQ(pixelsOf(undo), pixelsOf(skin));
    EXPECT_NE(undo.image().constBits(), skin.image().constBits());
}

} // namespace
