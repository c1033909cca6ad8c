// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "FormFixture.h"

#include <QFile>
#include <QtEndian>
#include <array>

namespace {

const TColor red = TColor::fromRgb(255, 0, 0);
const TColor white = TColor::fromRgb(255, 255, 255);
const TColor black = TColor::fromRgb(0, 0, 0);

// One star, top row first; '#' marks red.
constexpr const char* star[8] = {
    "...##...", "...##...", "########", ".######.", "..####..", "..####..", ".##..##.", ".#....#.",
};

// A row of four stars, in picture coordinates: the line of their top edge and the column where
// each begins. Neighbours are 11 pixels apart, 8 of star and 3 of gap.
struct StarRow {
    int top;
    std::array<int, 4> lefts;
};

// A style picture: its resource, where its stars stand and how many pixels they colour.
struct Picture {
    // Used in two ways: as the resource name the bitmap is loaded by, and as the file name under
    // :/bitmaps.
    const char* resource;
    std::array<StarRow, 3> rows;
    // Counted apart from the star map, so a slip in the map or in the positions shows up as a
    // different sum.
    int redPixels;
};

// 12 whole stars of 32 pixels.
const Picture aligned{
    "STYLE1", {{{1, {3, 14, 25, 36}}, {12, {3, 14, 25, 36}}, {23, {3, 14, 25, 36}}}}, 384};
// 11 whole stars and the first three columns (10 pixels) of the one the right edge cuts.
const Picture staggered{
    "STYLE2", {{{2, {3, 14, 25, 36}}, {13, {9, 20, 31, 42}}, {24, {3, 14, 25, 36}}}}, 362};

// Works out the expected colour from the star map alone. In the aligned picture, (6,1) is column 3
// of the top line of the star at (3,1), a '#', hence red.
TColor pictureColor(const Picture& picture, int x, int y) {
    for (const StarRow& row : picture.rows)
        for (int left : row.lefts) {
            const int dx = x - left, dy = y - row.top;
            // The range checks come first because they guard the lookup in the 8 x 8 map.
            if (dx >= 0 && dx < 8 && dy >= 0 && dy < 8 && star[dy][dx] == '#') return red;
        }
    return white;
}

// What a style box shows: the frame's pen band, white inside it, the picture at (2, 2) on top.
TColor boxColor(const Picture& picture, TColor pen, int penWidth, int x, int y) {
    // The 45 x 32 picture covers columns 2 to 46 and rows 2 to 33 of the 49 x 41 box. A pen 2 wide
    // takes columns 0, 1, 47 and 48, so the picture just fits between the sides, and white remains
    // below it in rows 34 to 38.
    if (x >= 2 && x < 2 + 45 && y >= 2 && y < 2 + 32) return pictureColor(picture, x - 2, y - 2);
    const bool band = x < penWidth || y < penWidth || x >= 49 - penWidth || y >= 41 - penWidth;
    return band ? pen : white;
}

::testing::AssertionResult shows(const TPaintBox* box, const Picture& picture, TColor pen,
                                 int penWidth) {
    // Stops at the first wrong pixel, so a shifted picture gives one message with its place and
    // not hundreds.
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 49; ++x) {
            const TColor expected = boxColor(picture, pen, penWidth, x, y);
            const TColor actual = box->displayedPixel(x, y);
            if (actual != expected)
                return ::testing::AssertionFailure()
                       << box->objectName().toStdString() << " at " << x << "," << y << " shows "
                       << std::hex << actual.value() << ", expected " << expected.value();
        }
    return ::testing::AssertionSuccess();
}

// Which style is chosen, as seen from outside: the tags of st1 and st2 and the pens of the frames
// Shape1 and Shape2 around them.
struct Choice {
    int tag1, tag2;
    TColor pen1;
    int width1;
    TColor pen2;
    int width2;
    bool operator==(const Choice&) const = default;
};

// std::hex stays in force for the whole line, so tags and widths are printed in hexadecimal too,
// not just the colours.
void PrintTo(const Choice& c, std::ostream* out) {
    *out << std::hex << "tags " << c.tag1 << "/" << c.tag2 << ", Shape1 " << c.pen1.value() << " w"
         << c.width1 << ", Shape2 " << c.pen2.value() << " w" << c.width2;
}

// The chosen box has tag 0 and a red pen 2 wide, the other one tag 1 and a black pen 1 wide. The
// staggered picture belongs to st1 and the aligned one to st2.
const Choice alignedChosen{0, 1, black, 1, red, 2};
const Choice staggeredChosen{1, 0, red, 2, black, 1};

Choice choice() {
    return {tagOf(Form1->st1),         tagOf(Form1->st2),         Form1->Shape1->penColor(),
            Form1->Shape1->penWidth(), Form1->Shape2->penColor(), Form1->Shape2->penWidth()};
}

class StyleTest : public FormFixture {
protected:
    static void click(TPaintBox* box, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(box, button, {}, QPoint(10, 10));
    }

    static void expectShown(const Choice& expected) {
        // Anything but staggeredChosen counts as aligned. The pictures stay in their boxes; a
        // choice swaps just the pens.
        const bool stagger = expected == staggeredChosen;
        EXPECT_TRUE(shows(Form1->st1, staggered, stagger ? red : black, stagger ? 2 : 1));
        EXPECT_TRUE(shows(Form1->st2, aligned, stagger ? black : red, stagger ? 1 : 2));
    }
};

TEST_F(StyleTest, ResourcesHoldTheStarPictures) {
    const std::vector<TColor> basicColours = {
        TColor::fromRgb(0, 0, 0),       TColor::fromRgb(128, 0, 0),
        TColor::fromRgb(0, 128, 0),     TColor::fromRgb(128, 128, 0),
        TColor::fromRgb(0, 0, 128),     TColor::fromRgb(128, 0, 128),
        TColor::fromRgb(0, 128, 128),   TColor::fromRgb(128, 128, 128),
        TColor::fromRgb(192, 192, 192), TColor::fromRgb(255, 0, 0),
        TColor::fromRgb(0, 255, 0),     TColor::fromRgb(255, 255, 0),
        TColor::fromRgb(0, 0, 255),     TColor::fromRgb(255, 0, 255),
        TColor::fromRgb(0, 255, 255),   TColor::fromRgb(255, 255, 255),
    };
    // TColor keeps red in the lowest byte and blue in the third, so blue 128 gives 0x00800000.
    ASSERT_EQ(basicColours[4], TColor(0x00800000)); // navy, as the program writes colours

    for (const Picture* picture : {&aligned, &staggered}) {
        SCOPED_TRACE(picture->resource);
        TBitmap bitmap;
        bitmap.loadFromResourceName(QString::fromLatin1(picture->resource));
        EXPECT_EQ(bitmap.pixelFormat(), TPixelFormat::pf4bit);
        // Asserted, not just expected, as the loops below read pixels up to these bounds.
        ASSERT_EQ(std::pair(bitmap.width(), bitmap.height()), std::pair(45, 32));
        EXPECT_EQ(bitmap.palette(), basicColours);
        int redPixels = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 45; ++x) {
                ASSERT_EQ(bitmap.pixel(x, y), pictureColor(*picture, x, y)) << x << "," << y;
                // The line above has just asserted that both colours agree, so counting the
                // expected ones counts those of the bitmap.
                redPixels += pictureColor(*picture, x, y) == red;
            }
        EXPECT_EQ(redPixels, picture->redPixels);

        // The file itself: uncompressed 4-bit rows, bottom-up, 16 colours, zero padding.
        QFile file(QStringLiteral(":/bitmaps/%1.bmp").arg(picture->resource));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        // File header, info header, 16 palette entries of 4 bytes and 32 rows: 886 bytes. A row of
        // 45 pixels at 4 bits needs 23 bytes and is padded to 24, a multiple of four. The reads
        // below rely on this size.
        ASSERT_EQ(data.size(), 14 + 40 + 16 * 4 + 24 * 32);
        const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(data.constData() + at); };
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(data.constData() + at); };
        const auto i32 = [&](int at) { return qFromLittleEndian<qint32>(data.constData() + at); };
        EXPECT_EQ(data.left(2), QByteArray("BM"));
        EXPECT_EQ(u32(2), quint32(data.size()));
        // The pixels begin right after the headers and the palette: 14 + 40 + 64.
        EXPECT_EQ(u32(10), 118u);
        EXPECT_EQ(u32(14), 40u);
        // A positive height is what marks the rows as stored bottom-up.
        EXPECT_EQ(std::pair(i32(18), i32(22)), std::pair(45, 32));
        EXPECT_EQ(u16(28), 4u);
        EXPECT_EQ(u32(30), 0u);
        EXPECT_EQ(u32(34), 24u * 32u);
        EXPECT_EQ(u32(46), 16u);
        for (int row = 0; row < 32; ++row) {
            // The start of the row. Its byte 22 holds the last pixel, number 44, in the high half,
            // which leaves the low half unused; byte 23 is padding.
            const int end = 118 + row * 24;
            EXPECT_EQ(data[end + 22] & 0x0F, 0) << row;
            EXPECT_EQ(data[end + 23], 0) << row;
        }
    }
}

TEST_F(StyleTest, AlignedStyleIsChosenAtStart) {
    EXPECT_EQ(choice(), alignedChosen);
    for (const TBitmap* picture : {Form1->state.staggerpic.get(), Form1->state.gridpic.get()}) {
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(std::pair(picture->width(), picture->height()), std::pair(45, 32));
    }
    // Column 3 of a star's top line is red. Each of the two points checked here falls into a gap
    // of the other picture, so swapped pictures would fail.
    EXPECT_EQ(Form1->state.staggerpic->pixel(9 + 3, 13),
              red); // the middle row's first star, shifted
    EXPECT_EQ(Form1->state.gridpic->pixel(3 + 3, 12), red);
}

TEST_F(StyleTest, PressingABoxChoosesItsStyle) {
    // Names the box instead of pointing to it, because the form, and its boxes with it, is
    // replaced for every case.
    enum Box { St1, St2 };
    struct Press {
        Box box;
        Qt::MouseButton button;
    };
    const struct {
        const char* name;
        std::vector<Press> presses;
        Choice expected;
    } cases[] = {
        {"left on st1", {{St1, Qt::LeftButton}}, staggeredChosen},
        {"right on st1", {{St1, Qt::RightButton}}, staggeredChosen},
        {"middle on st1", {{St1, Qt::MiddleButton}}, staggeredChosen},
        {"st2 again", {{St2, Qt::LeftButton}}, alignedChosen},
        {"st1 then st2", {{St1, Qt::LeftButton}, {St2, Qt::RightButton}}, alignedChosen},
        {"st1 twice", {{St1, Qt::LeftButton}, {St1, Qt::MiddleButton}}, staggeredChosen},
        {"back and forth",
         {{St1, Qt::RightButton},
          {St2, Qt::MiddleButton},
          {St2, Qt::LeftButton},
          {St1, Qt::LeftButton}},
         staggeredChosen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete Form1;
        // A new form starts with the aligned style, so no case inherits a choice. It has to go
        // into Form1, which click's callers and choice() read.
        Form1 = new TForm1(desktop, &files);
        for (const Press& press : c.presses)
            click(press.box == St1 ? Form1->st1 : Form1->st2, press.button);
        EXPECT_EQ(choice(), c.expected);
    }
}

TEST_F(StyleTest, RepaintOfSt1DrawsBothPicturesInTheirFrames) {
    // Just st1 is asked to repaint, yet both boxes are checked: its paint handler has to draw the
    // picture of st2 as well.
    Form1->st1->repaintNow();
    expectShown(alignedChosen);

    click(Form1->st1);
    Form1->st1->repaintNow();
    expectShown(staggeredChosen);
}

TEST_F(StyleTest, ShownWindowRedrawsBothBoxesAfterEveryPress) {
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    QCoreApplication::processEvents();
    expectShown(alignedChosen);

    const struct {
        const char* name;
        bool st1;
        Choice expected;
    } steps[] = {
        {"st1", true, staggeredChosen},
        {"st1 again", true, staggeredChosen},
        {"st2", false, alignedChosen},
        {"st2 again", false, alignedChosen},
    };
    // The steps share one window and build on each other, so the repeated ones press a box that is
    // already chosen.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        click(step.st1 ? Form1->st1 : Form1->st2);
        // Lets pending paint events run. Nothing here asks for a repaint, so the new frames can
        // appear only if the press itself led to one.
        QCoreApplication::processEvents();
        EXPECT_EQ(choice(), step.expected);
        expectShown(step.expected);
    }
}

} // namespace
