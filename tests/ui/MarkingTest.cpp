// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "FormFixture.h"
#include "imaging/marks/MarkBrightness.h"
#include "support/BmpFiles.h"
#include "support/Pixels.h"

#include <QFile>

namespace {

// Loads kill marks through the load button and moves the brightness bar by key presses, then
// compares the results pixel by pixel. A load fills two bitmaps in Form1->state: markorig, the
// picture as read, and mark, the working copy that brightness changes and PaintBox2 shows. The
// tests check that the working copy is worked out from markorig and the bar's position, that the
// preview follows it, and that a cancelled or failed load leaves all of this alone. Dialog answers
// are set beforehand and error boxes are collected in messages, so nothing waits for a user.
constexpr TColor kKey{0x00FF00FF};

// A 24-bit mark of mixed colours whose key colour stands at the top-left and inside.
TColor markColor(int x, int y) {
    // One key pixel lies in the corner and one inside, so a rule that spared only the corner would
    // be noticed.
    if ((x == 0 && y == 0) || (x == 2 && y == 1)) return kKey;
    // Neighbouring pixels differ, so a shifted or flipped picture fails the comparison. At 5, 3
    // the colour is red 140, green 70 and blue 60 + 7 * 6 = 102.
    return TColor::fromRgb(40 + 20 * x, 100 - 10 * y, 60 + 7 * (x ^ y));
}

// Puts a mark file of 6 by 4 pixels in place before each test; loading it is left to the test.
class MarkingTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        writeBmp24(path("mark.bmp"), 6, 4, markColor);
    }

    // No value stands for a cancelled dialog. The answer has to be set before the click, because
    // the click runs the whole load before it returns.
    void clickLoadMark(const std::optional<QString>& file) {
        dialogAnswer = file;
        QTest::mouseClick(Form1->loadkill, Qt::LeftButton);
    }

    // The bar moved the way the user moves it with the keyboard.
    void moveBrightnessBy(int steps) {
        Form1->brightness->setFocus();
        // The sign picks the key and the size gives the number of presses, each worth one
        // position: -4 takes the bar from 10 to 6. The bar stops at its ends, however many presses
        // follow.
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(Form1->brightness, steps > 0 ? Qt::Key_Right : Qt::Key_Left);
    }

    // Starts from a copy so that size and pixel format match, then applies the program's own
    // brightness function. The tests therefore check when and from what it is applied, not its
    // formula.
    static std::vector<TColor> adjusted(const TBitmap& original, int position) {
        TBitmap expected(original);
        applyBrightness(original, expected, brightnessOffset(position));
        return pixelsOf(expected);
    }

    // The preview's pixels over the mark's area.
    static std::vector<TColor> previewed(int width, int height) {
        std::vector<TColor> all;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                all.push_back(Form1->PaintBox2->displayedPixel(x, y));
        return all;
    }
};

TEST_F(MarkingTest, LoadReadsBothImagesInTheFilesFormatAndShowsTheMark) {
    clickLoadMark(path("mark.bmp"));
    ASSERT_NE(Form1->state.mark, nullptr);
    ASSERT_NE(Form1->state.markorig, nullptr);
    // They must be two objects, or changing the working copy would alter the original as well.
    EXPECT_NE(Form1->state.mark.get(), Form1->state.markorig.get());
    EXPECT_EQ(Form1->openkill1.fileName(), path("mark.bmp"));
    EXPECT_TRUE(Form1->openpic.fileName().isEmpty()); // the skin's dialog is a different one
    EXPECT_EQ(dialogKinds, std::vector<TDialogKind>{TDialogKind::OpenPicture});
    EXPECT_EQ(Form1->state.mark->width(), 6);
    EXPECT_EQ(Form1->state.mark->height(), 4);
    EXPECT_EQ(pixelsOf(*Form1->state.mark), pixelsOf(*Form1->state.markorig));
    EXPECT_EQ(previewed(6, 4), pixelsOf(*Form1->state.mark));
    EXPECT_EQ(Form1->sb->panelText(0), QString());
    EXPECT_EQ(Form1->sb->panelText(1), QString());

    // An 8-bit mark stays 8-bit, and so does its working copy after a change.
    writeBmp8(path("mark8.bmp"), 5, 3, {kKey, clRed, clGray, clWhite},
              [](int x, int y) { return (x + y) % 4; });
    clickLoadMark(path("mark8.bmp"));
    moveBrightnessBy(3);
    EXPECT_EQ(Form1->state.markorig->pixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(Form1->state.mark->pixelFormat(), TPixelFormat::pf8bit);
    // The load put the bar at 10, so three steps make 13.
    EXPECT_EQ(pixelsOf(*Form1->state.mark), adjusted(*Form1->state.markorig, 13));
}

TEST_F(MarkingTest, CancelChangesNothing) {
    clickLoadMark(path("mark.bmp"));
    const TBitmap* before = Form1->state.mark.get();
    moveBrightnessBy(2);
    clickLoadMark(std::nullopt);
    // The same object has to remain; an equal picture read again would not do.
    EXPECT_EQ(Form1->state.mark.get(), before);
    // Still 10 + 2, since only a completed load returns the bar to the middle.
    EXPECT_EQ(Form1->brightness->value(), 12);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MarkingTest, BrightnessRecomputesFromTheMarkAsReadAndRepaintsThePreview) {
    clickLoadMark(path("mark.bmp"));
    const std::vector<TColor> asRead = pixelsOf(*Form1->state.markorig);
    // From 18, the seventeenth press to the left reaches the minimum of 1 and the eighteenth has
    // no effect, so nine steps to the right end at 10.
    for (int steps : {-1, 2, 7, -18, 9}) { // to 9, 11, 18, 1 and back to 10
        moveBrightnessBy(steps);
        const int position = Form1->brightness->value();
        EXPECT_EQ(pixelsOf(*Form1->state.mark), adjusted(*Form1->state.markorig, position))
            << position;
        EXPECT_EQ(previewed(6, 4), pixelsOf(*Form1->state.mark)) << position;
        // Pixels of the key colour keep their exact value at all these positions.
        EXPECT_EQ(Form1->state.mark->pixel(0, 0), kKey);
        EXPECT_EQ(Form1->state.mark->pixel(2, 1), kKey);
        EXPECT_EQ(pixelsOf(*Form1->state.markorig), asRead);
    }
    EXPECT_EQ(Form1->brightness->value(), 10);
    // Had the changes been applied on top of each other, channels cut off at the dark end would
    // not have come back.
    EXPECT_EQ(pixelsOf(*Form1->state.mark), asRead);
}

// The bar stands at 6 when the second file is loaded, so a position carried over would show in the
// value and in the pixels.
TEST_F(MarkingTest, LoadingReturnsTheBarToTheMiddleAndTheMarkToAsRead) {
    clickLoadMark(path("mark.bmp"));
    moveBrightnessBy(-4);
    writeBmp24(path("other.bmp"), 3, 2, [](int x, int y) { return TColor(0x102030 * (x + y)); });
    clickLoadMark(path("other.bmp"));
    EXPECT_EQ(Form1->brightness->value(), 10);
    EXPECT_EQ(pixelsOf(*Form1->state.mark), pixelsOf(*Form1->state.markorig));
    EXPECT_EQ(Form1->state.mark->width(), 3);
}

TEST_F(MarkingTest, BeforeAnyMarkTheBarChangesAndRepaintsNothing) {
    Form1->PaintBox2->canvas().fillRect(0, 0, 1, 1, clRed); // would be cleared by a repaint
    moveBrightnessBy(3);
    EXPECT_EQ(Form1->state.mark, nullptr);
    EXPECT_EQ(Form1->PaintBox2->displayedPixel(0, 0), clRed);
}

TEST_F(MarkingTest, LargeMarkShowsItsTopLeftAndIsAdjustedWhole) {
    writeBmp24(path("big.bmp"), 250, 80,
               [](int x, int y) { return x == 0 && y == 0 ? kKey : TColor::fromRgb(x, y, 9); });
    clickLoadMark(path("big.bmp"));
    moveBrightnessBy(1);
    // The preview is 193 by 57 pixels, so 192, 56 is its last pixel and column 193 lies outside
    // it.
    EXPECT_EQ(Form1->PaintBox2->displayedPixel(192, 56), Form1->state.mark->pixel(192, 56));
    EXPECT_EQ(Form1->PaintBox2->displayedPixel(193, 0), clOutside);
    // This corner of the mark is never visible in the preview, which shows that the whole bitmap
    // is adjusted. One step from the middle corresponds to an offset of 16.
    EXPECT_EQ(Form1->state.mark->pixel(249, 79),
              adjustedBrightness(TColor::fromRgb(249, 79, 9), 16));
}

// Each case writes a file that cannot be read in the place of a mark already loaded and moved
// to position 12: the error box shows the reader's message, and the mark, its original and the
// bar stay as they were.
TEST_F(MarkingTest, FailedLoadKeepsTheMarkLoadedBefore) {
    QFile bad(path("bad.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("PK not a bitmap at all, but long enough for a header");
    bad.close();
    QFile shortFile(path("short.bmp"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // The length is given because the data ends in a zero byte, at which a plain string write
    // would stop after three bytes.
    shortFile.write("BM\x10\0", 4);
    shortFile.close();
    struct Case {
        QString file, message;
    } cases[] = {
        {path("bad.bmp"), QStringLiteral("Bitmap image is not valid.")},
        {path("short.bmp"), QStringLiteral("Stream read error.")},
        {path("missing.bmp"), QString()}, // the platform's own text, naming the file
    };
    clickLoadMark(path("mark.bmp"));
    moveBrightnessBy(2);
    const std::vector<TColor> working = pixelsOf(*Form1->state.mark),
                              original = pixelsOf(*Form1->state.markorig);
    for (const Case& c : cases) {
        // Cleared for each case, so that the count of one belongs to this load alone.
        messages.clear();
        clickLoadMark(c.file);
        EXPECT_EQ(messages.size(), 1u) << c.file.toStdString();
        // The count above has already reported the failure; going on would index an empty list.
        if (messages.empty()) continue;
        EXPECT_EQ(messages[0].icon, TMessageIcon::Error);
        EXPECT_EQ(messages[0].caption, QStringLiteral("gorvik"));
        if (!c.message.isEmpty())
            EXPECT_EQ(messages[0].text, c.message);
        else
            EXPECT_TRUE(messages[0].text.contains(QStringLiteral("missing.bmp")))
                << messages[0].text.toStdString();
        EXPECT_EQ(pixelsOf(*Form1->state.mark), working);
        EXPECT_EQ(pixelsOf(*Form1->state.markorig), original);
        EXPECT_EQ(Form1->brightness->value(), 12);
    }
}

// A file of zero bytes is accepted without a message, unlike the four-byte file in the test above.
// The bitmaps then exist but are empty, and the bar returns from 15 to 10.
TEST_F(MarkingTest, EmptyFileLoadsAnEmptyMark) {
    QFile empty(path("empty.bmp"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    clickLoadMark(path("mark.bmp"));
    moveBrightnessBy(5);
    clickLoadMark(path("empty.bmp"));
    EXPECT_TRUE(messages.empty());
    ASSERT_NE(Form1->state.mark, nullptr);
    ASSERT_NE(Form1->state.markorig, nullptr);
    EXPECT_TRUE(Form1->state.mark->empty());
    EXPECT_TRUE(Form1->state.markorig->empty());
    EXPECT_EQ(Form1->brightness->value(), 10);
    EXPECT_NE(Form1->PaintBox2->displayedPixel(0, 0), markColor(0, 0));
    // In the old mark these two pixels had different colours, so their being equal shows that its
    // picture is gone from the preview.
    EXPECT_EQ(Form1->PaintBox2->displayedPixel(1, 0), Form1->PaintBox2->displayedPixel(5, 3));
}

} // namespace
