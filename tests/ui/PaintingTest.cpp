// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "FormFixture.h"
#include "imaging/marks/detail/MarkTransfer.h"
#include "platform/image/ImageMemory.h"
#include "support/BmpFiles.h"
#include "support/Pixels.h"
#include "support/TestNames.h"

#include <QAction>
#include <QFile>

namespace {

constexpr TColor kKey{0x00FF00FF};
const QString kCountError = QStringLiteral("error: non numerical value");
const QString kSetUpError = QStringLiteral("error: check if  mark file and skin file are "
                                           "correctly loaded, selection square is large enough");

// A 30 x 15 mark without symmetry, its key colour at the top-left and in a few places inside.
TColor markColor(int x, int y) {
    if ((x == 0 && y == 0) || (x == 7 && y == 3) || (x + y == 20)) return kKey;
    return TColor::fromRgb(8 * x, 255 - 16 * y, 128);
}

// The window on the screen, files for a 300 x 200 skin and a 30 x 15 mark at hand.
class PaintingTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        writeBmp24(path("skin.bmp"), 300, 200, patternColor);
        writeBmp24(path("other.bmp"), 120, 90,
                   [](int x, int y) { return TColor(x * 0x010203 + y); });
        writeBmp24(path("mark.bmp"), 30, 15, markColor);
        QFile(path("empty.bmp")).open(QIODevice::WriteOnly);
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    void clickLoadMark(const QString& file) {
        dialogAnswer = file;
        QTest::mouseClick(Form1->loadkill, Qt::LeftButton);
    }
    static void drag(QPoint from, QPoint to) {
        QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, from);
        QTest::mouseMove(Form1->PaintBox1, to);
        QTest::mouseRelease(Form1->PaintBox1, Qt::LeftButton, {}, to);
    }
    static void paint(const QString& count) {
        Form1->kills->setText(count);
        QTest::mouseClick(Form1->paintkills, Qt::LeftButton);
    }
    static void clickUndo() { QTest::mouseClick(Form1->undo, Qt::LeftButton); }

    // The ready state of most tests: skin and mark loaded, (10, 20) to (110, 60) selected.
    void prepare() {
        clickLoadSkin(path("skin.bmp"));
        clickLoadMark(path("mark.bmp"));
        drag({10, 20}, {110, 60});
    }
};

struct CheckCase {
    const char* name;
    QString count;
    QString markFile; // empty: no mark loaded
    bool loadSkin;
    std::vector<QPoint> selection; // drag from, to; none: no selection; a third point: reset
    QString message;               // empty: the run passes

    friend void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }
};

const QString kMarkFile = QStringLiteral("mark.bmp");
const std::vector<QPoint> kGoodSelection = {{10, 20}, {110, 60}};
const CheckCase kCheckCases[] = {
    {"empty count", "", kMarkFile, true, kGoodSelection, kCountError},
    {"spaces only", "   ", kMarkFile, true, kGoodSelection, kCountError},
    {"zero", "0", kMarkFile, true, kGoodSelection, kCountError},
    {"negative", "-3", kMarkFile, true, kGoodSelection, kCountError},
    {"followed by a space", "7 ", kMarkFile, true, kGoodSelection, kCountError},
    {"words", "seven", kMarkFile, true, kGoodSelection, kCountError},
    {"past 32 bits", "2147483648", kMarkFile, true, kGoodSelection, kCountError},
    {"count first, before mark and skin", "x", "", false, {}, kCountError},
    {"leading space", " 7", kMarkFile, true, kGoodSelection, ""},
    {"hexadecimal", "$7", kMarkFile, true, kGoodSelection, ""},
    {"no mark", "7", "", true, kGoodSelection, kSetUpError},
    {"no skin", "7", kMarkFile, false, kGoodSelection, kSetUpError},
    {"mark without pixels", "7", "empty.bmp", true, kGoodSelection, kSetUpError},
    {"no selection", "7", kMarkFile, true, {}, kSetUpError},
    {"selection reset", "7", kMarkFile, true, {{10, 20}, {110, 60}, {}}, kSetUpError},
    {"as wide as the selection", "7", kMarkFile, true, {{10, 20}, {40, 60}}, kSetUpError},
    {"one pixel narrower", "7", kMarkFile, true, {{10, 20}, {41, 60}}, ""},
    {"as high as the selection", "7", kMarkFile, true, {{10, 20}, {110, 35}}, kSetUpError},
    {"right to left", "7", kMarkFile, true, {{110, 20}, {10, 60}}, kSetUpError},
    {"bottom to top", "7", kMarkFile, true, {{10, 60}, {110, 20}}, kSetUpError},
};

class PaintingCheckTest : public PaintingTest, public testing::WithParamInterface<CheckCase> {};

// The checks in their order: the first that fails writes its message and nothing else changes.
TEST_P(PaintingCheckTest, ChecksInTheirOrderWithTheirMessages) {
    const CheckCase& c = GetParam();
    if (c.loadSkin) clickLoadSkin(path("skin.bmp"));
    if (!c.markFile.isEmpty()) clickLoadMark(path(c.markFile));
    if (c.selection.size() >= 2) drag(c.selection[0], c.selection[1]);
    if (c.selection.size() == 3) QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    Form1->sb->setPanelText(1, QStringLiteral("earlier"));
    const QString panel0 = Form1->sb->panelText(0);
    const std::vector<TColor> before =
        Form1->state.skin ? pixelsOf(*Form1->state.skin) : std::vector<TColor>{};

    paint(c.count);

    EXPECT_EQ(Form1->sb->panelText(1), c.message);
    EXPECT_EQ(Form1->sb->panelText(0), panel0);
    if (c.message.isEmpty()) {
        EXPECT_NE(pixelsOf(*Form1->state.skin), before);
        EXPECT_EQ(pixelsOf(*Form1->state.undoskin), before);
    } else {
        EXPECT_TRUE(Form1->state.undoskin->empty());
        if (Form1->state.skin) {
            EXPECT_EQ(pixelsOf(*Form1->state.skin), before);
        }
    }
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, PaintingCheckTest, testing::ValuesIn(kCheckCases), RowName());

struct LayoutCase {
    const char* name;
    bool staggered, reverse, mirror, panelLines;
    QPoint scroll;             // scroll bar positions
    std::vector<QPoint> marks; // top-left corners in skin coordinates

    friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }
};

const LayoutCase kLayoutCases[] = {
    {"aligned",
     false,
     false,
     false,
     false,
     {},
     {{10, 20}, {40, 20}, {70, 20}, {10, 35}, {40, 35}, {70, 35}, {10, 50}}},
    {"staggered",
     true,
     false,
     false,
     false,
     {},
     {{10, 20}, {40, 20}, {70, 20}, {25, 35}, {55, 35}, {85, 35}, {10, 50}}},
    {"aligned reverse",
     false,
     true,
     false,
     false,
     {},
     {{80, 45}, {50, 45}, {20, 45}, {80, 30}, {50, 30}, {20, 30}, {80, 15}}},
    {"staggered reverse",
     true,
     true,
     false,
     false,
     {},
     {{80, 45}, {50, 45}, {20, 45}, {65, 30}, {35, 30}, {5, 30}, {80, 15}}},
    {"scrolled view",
     false,
     false,
     false,
     false,
     {50, 100},
     {{60, 120}, {90, 120}, {120, 120}, {60, 135}, {90, 135}, {120, 135}, {60, 150}}},
    {"mirror leaves the layout, panel lines darken",
     false,
     false,
     true,
     true,
     {},
     {{10, 20}, {40, 20}, {70, 20}, {10, 35}, {40, 35}, {70, 35}, {10, 50}}},
};

class PaintingLayoutTest : public PaintingTest, public testing::WithParamInterface<LayoutCase> {};

// Seven marks of 30 x 15 in the 100 x 40 selection from (10, 20): three rows of three, the last
// row past the selection. The skin must show exactly those marks, turned as the boxes say.
TEST_P(PaintingLayoutTest, MarksLandWhereTheRowsPlaceThem) {
    const LayoutCase& c = GetParam();
    prepare();
    if (c.staggered) QTest::mouseClick(Form1->st1, Qt::LeftButton, {}, {5, 5});
    if (c.reverse) QTest::mouseClick(Form1->reverse, Qt::LeftButton);
    if (c.mirror) QTest::mouseClick(Form1->mirror, Qt::LeftButton);
    const PanelLines lines{c.panelLines, TColor(0x808080)};
    if (c.panelLines) {
        QTest::mouseClick(Form1->ustruct, Qt::LeftButton);
        Form1->coulstruct->setBrushColor(lines.color);
    }
    Form1->sb1->setValue(c.scroll.x());
    Form1->sb2->setValue(c.scroll.y());
    TBitmap expected(*Form1->state.skin);
    for (QPoint at : c.marks)
        transferMark(expected, at.x(), at.y(), *Form1->state.mark,
                     markOrientation(c.reverse, c.mirror), lines);

    paint(QStringLiteral("7"));

    EXPECT_EQ(pixelsOf(*Form1->state.skin), pixelsOf(expected));
    // The view shows the painted skin.
    const QPoint probe = c.marks[0] + QPoint(15, 7) + Form1->state.viewpos; // view = skin + viewpos
    EXPECT_EQ(Form1->PaintBox1->displayedPixel(probe.x(), probe.y()),
              Form1->state.skin->pixel(c.marks[0].x() + 15, c.marks[0].y() + 7));
}

INSTANTIATE_TEST_SUITE_P(Rows, PaintingLayoutTest, testing::ValuesIn(kLayoutCases), RowName());

class PaintingLargestCountTest : public PaintingTest, public testing::WithParamInterface<bool> {};

// One mark to a row and the largest count: a column to the skin's edge, at once, down from the
// selection or, reversed, up from it.
TEST_P(PaintingLargestCountTest, PaintsTheColumnToTheSkinsEdge) {
    const bool reverse = GetParam();
    clickLoadSkin(path("skin.bmp"));
    clickLoadMark(path("mark.bmp"));
    drag({100, 60}, {131, 76});
    if (reverse) QTest::mouseClick(Form1->reverse, Qt::LeftButton);
    TBitmap expected(*Form1->state.skin);
    for (int y = reverse ? 76 - 15 : 60; y > -15 && y < 200; y += reverse ? -15 : 15)
        transferMark(expected, reverse ? 101 : 100, y, *Form1->state.mark,
                     markOrientation(reverse, false), PanelLines{});

    paint(QStringLiteral("2147483647"));

    EXPECT_EQ(pixelsOf(*Form1->state.skin), pixelsOf(expected));
    EXPECT_EQ(Form1->sb->panelText(1), QString());
}

INSTANTIATE_TEST_SUITE_P(Rows, PaintingLargestCountTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "Reversed" : "Forward");
                         });

TEST_F(PaintingTest, UndoRestoresTheSkinBeforeTheRunAndTwiceIsOnce) {
    prepare();
    const std::vector<TColor> original = pixelsOf(*Form1->state.skin);
    paint(QStringLiteral("7"));
    const std::vector<TColor> painted = pixelsOf(*Form1->state.skin);
    const TBitmap* skinImage = Form1->state.skin.get();

    clickUndo();
    EXPECT_EQ(pixelsOf(*Form1->state.skin), original);
    EXPECT_EQ(Form1->state.skin.get(), skinImage); // the content is replaced, not the image
    EXPECT_EQ(Form1->PaintBox1->displayedPixel(20, 25), original[25 * 300 + 20]);
    Form1->Undo1->trigger(); // the Edit menu's item clicks the button
    EXPECT_EQ(pixelsOf(*Form1->state.skin), original);

    // Painting after an undo leaves the undo copy alone, and a new run takes a new copy.
    paint(QStringLiteral("7"));
    EXPECT_EQ(pixelsOf(*Form1->state.skin), painted);
    EXPECT_EQ(pixelsOf(*Form1->state.undoskin), original);
    drag({150, 100}, {250, 140});
    paint(QStringLiteral("2"));
    EXPECT_EQ(pixelsOf(*Form1->state.undoskin), painted);
    Form1->undo2->trigger(); // the view's popup item
    EXPECT_EQ(pixelsOf(*Form1->state.skin), painted);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Form1->sb->panelText(1), QString());
}

// In the count box, Enter paints as "Gorvik!" does, and Ctrl+Z undoes the painting rather than
// the typing; both with the keyboard's focus there.
TEST_F(PaintingTest, InTheCountBoxEnterPaintsAndCtrlZUndoesThePainting) {
    prepare();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    const std::vector<TColor> original = pixelsOf(*Form1->state.skin);
    Form1->kills->setFocus();
    Form1->kills->clear();
    QTest::keyClicks(Form1->kills, QStringLiteral("7"));
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(Form1->kills, enter);
        EXPECT_NE(pixelsOf(*Form1->state.skin), original) << "Enter painted nothing";
        EXPECT_EQ(pixelsOf(*Form1->state.undoskin), original);
        QTest::keyClick(Form1->kills, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(pixelsOf(*Form1->state.skin), original) << "Ctrl+Z undid no painting";
        EXPECT_EQ(Form1->kills->text(), QStringLiteral("7")) << "Ctrl+Z undid the typing";
        EXPECT_TRUE(Form1->kills->hasFocus());
    }
    // Enter with a count that does not read gives the count's message, as the button does.
    QTest::keyClicks(Form1->kills, QStringLiteral("x"));
    QTest::keyClick(Form1->kills, Qt::Key_Return);
    EXPECT_EQ(Form1->sb->panelText(1), kCountError);
    EXPECT_EQ(pixelsOf(*Form1->state.skin), original);
}

// Undo never empties the skin: before a run on the skin in the window it does nothing, also
// when an earlier skin was painted; with no skin at all it does nothing either.
TEST_F(PaintingTest, UndoBeforeAnyRunOnTheCurrentSkinDoesNothing) {
    clickUndo();
    EXPECT_EQ(Form1->state.skin, nullptr);

    prepare();
    const std::vector<TColor> loaded = pixelsOf(*Form1->state.skin);
    clickUndo();
    EXPECT_EQ(pixelsOf(*Form1->state.skin), loaded);

    paint(QStringLiteral("3"));
    clickLoadSkin(path("other.bmp"));
    const std::vector<TColor> other = pixelsOf(*Form1->state.skin);
    clickUndo();
    EXPECT_EQ(Form1->state.skin->width(), 120);
    EXPECT_EQ(pixelsOf(*Form1->state.skin), other);
    EXPECT_TRUE(messages.empty());
}

// A failed skin load keeps the skin in the window, and with it the copy taken from it.
TEST_F(PaintingTest, UndoSurvivesAFailedSkinLoadAndASave) {
    prepare();
    const std::vector<TColor> original = pixelsOf(*Form1->state.skin);
    paint(QStringLiteral("7"));
    clickLoadSkin(path("missing.bmp"));
    ASSERT_EQ(messages.size(), 1u);

    dialogAnswer = path("saved.bmp");
    QTest::mouseClick(Form1->savenew, Qt::LeftButton);
    ASSERT_EQ(Form1->sb->panelText(0), QStringLiteral("file saved"));
    clickUndo();
    EXPECT_EQ(pixelsOf(*Form1->state.skin), original);
}

// Where memory runs short for the undo copy, the run stops with the out-of-memory box before a
// pixel is written: the skin and the undo copy stay as they were.
TEST_F(PaintingTest, AShortageOfMemoryStopsTheRunBeforeAnythingChanges) {
    prepare();
    const std::vector<TColor> original = pixelsOf(*Form1->state.skin);
    const QString shortage = QStringLiteral("Not enough memory for a bitmap of 300 x 200 pixels.");
    {
        const TImageMemoryRefusal refusal(1);
        paint(QStringLiteral("7"));
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, shortage);
    EXPECT_EQ(pixelsOf(*Form1->state.skin), original);
    EXPECT_TRUE(Form1->state.undoskin->empty());

    paint(QStringLiteral("7")); // with the memory to be had, the run goes through
    EXPECT_NE(pixelsOf(*Form1->state.skin), original);
    EXPECT_EQ(pixelsOf(*Form1->state.undoskin), original);
}

} // namespace
