// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "FormFixture.h"
#include "platform/system/Errors.h"
#include "support/BmpFiles.h"
#include "support/Pixels.h"

#include <QFile>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Exercises the main window's picture view: loading skins into it, scrolling it by buttons, bars
// and keys, and drawing the selection outline over it. A test usually writes a bitmap with
// skinFile, loads it through the faked open dialog, changes bars or state on the global Form1, and
// then compares displayed pixels with expectedAt, which works them out from state.viewpos and a
// colour function instead of from the drawing. The offset viewpos is where the skin's top left
// corner lies in the view, so scrolling right or down makes it negative. Paint order matters,
// because the first paint resets the bars.
class ViewTest : public FormFixture {
protected:
    QString skinFile(const QString& name, int width, int height,
                     const PixelColor& color = patternColor) {
        const QString file = path(name);
        writeBmp24(file, width, height, color);
        return file;
    }

    // Reads what the view has on display, so a test that writes to the state directly must call
    // repaintNow before it looks.
    static TColor shown(int x, int y) { return Form1->PaintBox1->displayedPixel(x, y); }
    static TColor background() { return windowBackground(); }
    static QPoint bars() { return {Form1->sb1->value(), Form1->sb2->value()}; }

    // What the view must show at p: the skin pixel p - viewpos, or background off the skin.
    static TColor expectedAt(QPoint p, const PixelColor& color = patternColor) {
        // Scrolled by 30, viewpos is (-30, 0), so the view's (0, 0) maps to skin pixel (30, 0). A
        // positive offset such as (150, 0) gives a negative x for the first 150 columns, which are
        // then background.
        const QPoint at = p - Form1->state.viewpos;
        // The null test comes first, so the helper also works before any skin is loaded.
        const bool onSkin = Form1->state.skin && at.x() >= 0 && at.y() >= 0 &&
                            at.x() < Form1->state.skin->width() &&
                            at.y() < Form1->state.skin->height();
        return onSkin ? color(at.x(), at.y()) : background();
    }

    // Compares the view with the skin on a grid of points that reaches every edge.
    static void expectViewShowsSkin(const PixelColor& color = patternColor) {
        // The pairs straddle places where the picture changes: 199 and 200 across, with 99 and 100
        // down, are the end of an unscrolled 200 x 100 skin, and 149 and 150 the start of one
        // pushed 150 to the right. The last values are the view's final row and column. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        for (int y : {0, 1, 99, 100, 149, 150, 200, 367, 368})
            for (int x : {0, 1, 29, 30, 149, 150, 199, 200, 423, 424})
                ASSERT_EQ(shown(x, y), expectedAt({x, y}, color)) << x << "," << y;
    }
};

TEST_F(ViewTest, FirstPaintBringsTheBarsToZero) {
    ASSERT_EQ(bars(), QPoint(50, 50));
    Form1->PaintBox1->repaintNow();
    EXPECT_EQ(bars(), QPoint(0, 0));
    EXPECT_EQ(Form1->state.viewpos, QPoint(0, 0));
    EXPECT_EQ(shown(0, 0), background());
    EXPECT_EQ(shown(424, 368), background());
}

TEST_F(ViewTest, LoadShowsTheSkinSetsTheBarsAndClosesThePalette) {
    // The bars start at 50 and drop to 0 on the first paint, so painting now means the load begins
    // from a known offset.
    Form1->PaintBox1->repaintNow();
    showpal->show();
    clickLoadSkin(skinFile("wide.bmp", 1024, 512));

    EXPECT_EQ(dialogKinds, std::vector{TDialogKind::OpenPicture});
    EXPECT_TRUE(messages.empty());
    ASSERT_NE(Form1->state.skin, nullptr);
    EXPECT_EQ(std::pair(Form1->state.skin->width(), Form1->state.skin->height()),
              std::pair(1024, 512));
    EXPECT_EQ(Form1->state.skin->pixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Form1->state.skin->pixel(1023, 511), patternColor(1023, 511));
    // The maxima are the full skin size, not the size less the view, so a bar at its end pushes
    // the skin wholly out of sight.
    EXPECT_EQ(std::pair(Form1->sb1->maximum(), Form1->sb2->maximum()), std::pair(1024, 512));
    EXPECT_EQ(Form1->sb->panelText(0), QStringLiteral("file loaded"));
    EXPECT_TRUE(showpal->isHidden());
    expectViewShowsSkin();
}

TEST_F(ViewTest, MenuItemLoadsTheSkinToo) {
    // The answer has to be in place before the trigger, since the dialog opens during that call.
    dialogAnswer = skinFile("menu.bmp", 64, 48);
    Form1->opennewskin1->trigger();
    ASSERT_NE(Form1->state.skin, nullptr);
    EXPECT_EQ(Form1->state.skin->width(), 64);
    EXPECT_EQ(Form1->sb->panelText(0), QStringLiteral("file loaded"));
}

// A click moves the offset by 50, and the bar follows only within its range. From 20, Left would
// give an offset of +30, but the bar's move to 0 settles it at 0. From 0 the bar has nowhere to
// go, so the offset runs on alone to 50, 100 and 150. The far end works alike: 1000 settles at
// 1024, while two clicks from 1024 reach -1124.
TEST_F(ViewTest, OffsetAndBarsSettleAtTheEdges) {
    enum Button { Up, Down, Left, Right };
    const struct {
        const char* name;
        QPoint barsBefore;
        std::vector<Button> clicks;
        QPoint viewposAfter;
        QPoint barsAfter;
    } cases[] = {
        {"left at 20 stops at the start", {20, 0}, {Left}, {0, 0}, {0, 0}},
        {"three lefts at 0 go past the start", {0, 0}, {Left, Left, Left}, {150, 0}, {0, 0}},
        {"and three rights come back",
         {0, 0},
         {Left, Left, Left, Right, Right, Right},
         {0, 0},
         {0, 0}},
        {"ups at 0 go past the top", {0, 0}, {Up, Up}, {0, 100}, {0, 0}},
        {"back in range the bar follows", {0, 0}, {Left, Right, Right}, {-50, 0}, {50, 0}},
        {"right and down within range", {100, 200}, {Right, Down}, {-150, -250}, {150, 250}},
        {"right near the end stops at the end", {1000, 0}, {Right}, {-1024, 0}, {1024, 0}},
        {"rights at the end go past it", {1024, 0}, {Right, Right}, {-1124, 0}, {1024, 0}},
        {"down near the end stops at the end", {0, 480}, {Down}, {0, -512}, {0, 512}},
    };
    const QString file = skinFile("wide.bmp", 1024, 512);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clickLoadSkin(file);
        // Dragging a bar always brings the offset back to minus its position, whatever an
        // earlier case left behind.
        for (QScrollBar* bar : {Form1->sb1, Form1->sb2})
            bar->setValue(bar->maximum() / 2 + 1);
        // The loop above leaves the bars at 513 and 257, values at which no case starts, so these
        // calls are real changes. A scroll bar reports only a changed value, and without a report
        // the offset from the previous case would stay.
        Form1->sb1->setValue(c.barsBefore.x());
        Form1->sb2->setValue(c.barsBefore.y());
        ASSERT_EQ(Form1->state.viewpos, -c.barsBefore);
        for (Button b : c.clicks) {
            // The order must match the Button enum, whose values index this array.
            QPushButton* const buttons[] = {Form1->up, Form1->down, Form1->left, Form1->right};
            QTest::mouseClick(buttons[b], Qt::LeftButton);
        }
        // Offset and bars are checked separately because they part beyond an edge: three lefts
        // from 0 leave the offset at 150 and the bar at 0.
        EXPECT_EQ(Form1->state.viewpos, c.viewposAfter);
        EXPECT_EQ(bars(), c.barsAfter);
        expectViewShowsSkin();
    }
}

TEST_F(ViewTest, KeysAndClicksOnTheBarsMoveTheView) {
    clickLoadSkin(skinFile("wide.bmp", 1024, 512));
    const struct {
        const char* name;
        QScrollBar* bar;
        Qt::Key key;
        QPoint viewposAfter;
    } cases[] = {
        {"end of sb1", Form1->sb1, Qt::Key_End, {-1024, 0}},
        {"home of sb1", Form1->sb1, Qt::Key_Home, {0, 0}},
        {"end of sb2", Form1->sb2, Qt::Key_End, {0, -512}},
        {"home of sb2", Form1->sb2, Qt::Key_Home, {0, 0}},
    };
    // The cases run on one window and depend on their order: each Home undoes the End before it,
    // so the other coordinate is 0 when the next bar is tried.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyClick(c.bar, c.key);
        EXPECT_EQ(Form1->state.viewpos, c.viewposAfter);
        expectViewShowsSkin();
    }
    // At the end the skin's last column lies just left of the view.
    QTest::keyClick(Form1->sb1, Qt::Key_End);
    // Checks the helper itself: 0 + 1024 is one past the last skin column, 1023, so it must answer
    // background.
    EXPECT_EQ(expectedAt({0, 0}), background());
    // Back to 0, so the page click below must land on exactly 50.
    QTest::keyClick(Form1->sb1, Qt::Key_Home);

    // A click in the bar's track right of the thumb moves one page of 50.
    QTest::mouseClick(Form1->sb1, Qt::LeftButton, {}, QPoint(Form1->sb1->width() - 40, 8));
    EXPECT_EQ(Form1->sb1->value(), 50);
    EXPECT_EQ(Form1->state.viewpos, QPoint(-50, 0));
    expectViewShowsSkin();
}

// The pen is lime only when the end lies both right of and below the start; otherwise it is red.
// All four cases span the same rectangle, so one set of probe points serves them all.
TEST_F(ViewTest, OutlineIsLimeOnlyTowardsTheBottomRight) {
    const struct {
        const char* name;
        QPoint start, end;
        TColor pen;
    } cases[] = {
        {"towards the bottom right", {10, 20}, {110, 60}, clLime},
        {"towards the top left", {110, 60}, {10, 20}, clRed},
        {"towards the top right", {10, 60}, {110, 20}, clRed},
        {"towards the bottom left", {110, 20}, {10, 60}, clRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form1->state.selstart = c.start;
        Form1->state.selend = c.end;
        Form1->PaintBox1->repaintNow();
        // Right and bottom are exclusive: corners (10, 20) and (110, 60) draw columns 10 to 109
        // and rows 20 to 59, so the outline is found at 109 and 59.
        for (QPoint p : {QPoint(10, 40), QPoint(109, 40), QPoint(60, 20), QPoint(60, 59),
                         QPoint(10, 20), QPoint(109, 59)})
            EXPECT_EQ(shown(p.x(), p.y()), c.pen) << p.x() << "," << p.y();
        // One pixel outside each side, plus (60, 40) inside, which shows that the rectangle is not
        // filled.
        for (QPoint p :
             {QPoint(110, 40), QPoint(60, 60), QPoint(60, 40), QPoint(9, 40), QPoint(60, 19)})
            EXPECT_EQ(shown(p.x(), p.y()), background()) << p.x() << "," << p.y();
    }
    // Equal x or equal y: the pen is red and the empty rectangle draws nothing.
    for (QPoint end : {QPoint(10, 60), QPoint(110, 20), QPoint(10, 20)}) {
        Form1->state.selstart = {10, 20};
        Form1->state.selend = end;
        Form1->PaintBox1->repaintNow();
        // With nothing drawn there is no pixel to take the colour from, so the canvas pen is asked
        // instead.
        EXPECT_EQ(Form1->PaintBox1->canvas().pen().color, clRed);
        EXPECT_EQ(Form1->PaintBox1->canvas().pen().width, 1);
        EXPECT_EQ(shown(10, 20), background());
    }
}

TEST_F(ViewTest, ScrollingMovesTheSkinUnderTheSelection) {
    clickLoadSkin(skinFile("wide.bmp", 1024, 512));
    Form1->state.selstart = {10, 20};
    Form1->state.selend = {110, 60};
    Form1->sb1->setValue(30);
    Form1->sb2->setValue(7);
    // The selection is held in view coordinates, so scrolling leaves it alone while the skin
    // slides beneath: view (60, 40) now shows skin pixel (60 + 30, 40 + 7).
    EXPECT_EQ(Form1->state.selstart, QPoint(10, 20));
    EXPECT_EQ(Form1->state.selend, QPoint(110, 60));
    EXPECT_EQ(shown(10, 40), clLime);
    EXPECT_EQ(shown(60, 40), patternColor(90, 47));
    EXPECT_EQ(shown(200, 200), patternColor(230, 207));
}

TEST_F(ViewTest, FailedLoadKeepsSkinViewBarsAndStatusAndShowsTheError) {
    QFile garbage(path("garbage.bmp"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a bitmap at all, just some text");
    garbage.close();
    const struct {
        const char* name;
        QString file;
        QString messageStart;
    } cases[] = {
        {"not a bitmap", path("garbage.bmp"), kInvalidBitmap},
        {"no such file", path("missing.bmp"), QStringLiteral("Cannot open file")},
    };
    clickLoadSkin(skinFile("small.bmp", 200, 100));
    Form1->sb1->setValue(30);
    // Set after the good load, which writes its own status text, so any later write to the panel
    // would show.
    Form1->sb->setPanelText(0, QStringLiteral("earlier text"));
    const TBitmap* loaded = Form1->state.skin.get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case so that the count of one below covers this load alone. The palette
        // is shown again for the same reason, as the previous load hid it.
        messages.clear();
        showpal->show();
        clickLoadSkin(c.file);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.startsWith(c.messageStart)) << messages[0].text.toStdString();
        EXPECT_EQ(messages[0].caption, QStringLiteral("gorvik"));
        EXPECT_EQ(messages[0].icon, TMessageIcon::Error);
        EXPECT_EQ(Form1->state.skin.get(), loaded);
        EXPECT_EQ(std::pair(Form1->state.skin->width(), Form1->state.skin->height()),
                  std::pair(200, 100));
        EXPECT_EQ(std::pair(Form1->sb1->maximum(), Form1->sb2->maximum()), std::pair(200, 100));
        EXPECT_EQ(bars(), QPoint(30, 0));
        EXPECT_EQ(Form1->state.viewpos, QPoint(-30, 0));
        EXPECT_EQ(Form1->sb->panelText(0), QStringLiteral("earlier text"));
        EXPECT_TRUE(showpal->isHidden()); // closed before the read
        expectViewShowsSkin();
        // The first comparison could pass on pixels left over from before the failure; a fresh
        // paint proves that the state still draws the old skin.
        Form1->PaintBox1->repaintNow();
        expectViewShowsSkin();
    }
}

TEST_F(ViewTest, CancelChangesNothing) {
    clickLoadSkin(skinFile("small.bmp", 200, 100));
    Form1->sb->setPanelText(0, QStringLiteral("earlier text"));
    const TBitmap* loaded = Form1->state.skin.get();
    showpal->show();
    // With no answer set, the dialog counts as cancelled. The button is clicked directly because
    // the load helper is given a file to answer with.
    dialogAnswer.reset();
    QTest::mouseClick(Form1->lskin, Qt::LeftButton);
    EXPECT_EQ(dialogKinds.size(), 2u);
    EXPECT_EQ(Form1->state.skin.get(), loaded);
    // Unlike a failed read, a cancelled dialog leaves the palette open, so it may be closed only
    // once a file has been chosen.
    EXPECT_TRUE(showpal->isVisible());
    EXPECT_EQ(Form1->sb->panelText(0), QStringLiteral("earlier text"));
    EXPECT_TRUE(messages.empty());
    expectViewShowsSkin();
}

TEST_F(ViewTest, PaletteSkinIsShownWithItsColoursAndHeldAt24Bits) {
    const std::vector<TColor> colours = {TColor(0x123456), TColor(0xABCDEF), clLime,
                                         TColor(0x808081)};
    // Blocks of 10 x 7 pixels cycle through the four colours: (25, 8) gives 2 + 1 = 3, the last
    // one. Columns 29 and 30 of the comparison grid fall in different blocks.
    const auto indexAt = [](int x, int y) { return (x / 10 + y / 7) % 4; };
    const PixelColor colourAt = [&](int x, int y) { return colours[indexAt(x, y)]; };
    const QString file = path("indexed.bmp");
    writeBmp8(file, 43, 29, colours, indexAt);
    clickLoadSkin(file);
    ASSERT_NE(Form1->state.skin, nullptr);
    EXPECT_EQ(Form1->state.skin->pixelFormat(), TPixelFormat::pf24bit);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 43; ++x)
            ASSERT_EQ(Form1->state.skin->pixel(x, y), colourAt(x, y)) << x << "," << y;
    expectViewShowsSkin(colourAt); // drawn before the conversion
    Form1->PaintBox1->repaintNow();
    expectViewShowsSkin(colourAt); // and after it
}

TEST_F(ViewTest, BeforeAnySkinTheBarsMoveNothingVisible) {
    // Painting first matters, as the first paint would otherwise put the bars back to 0 after they
    // are set.
    Form1->PaintBox1->repaintNow();
    Form1->sb1->setValue(70);
    Form1->sb2->setValue(100);
    EXPECT_EQ(Form1->state.viewpos, QPoint(-70, -100));
    // Without a skin the bars end at 100, so 170 is cut to that.
    Form1->sb1->setValue(170);
    EXPECT_EQ(Form1->sb1->value(), 100);
    for (int y : {0, 184, 368})
        for (int x : {0, 212, 424})
            EXPECT_EQ(shown(x, y), background());
}

// The undo copy holds the first skin, as a painting run leaves it; the next skin empties it, so
// an undo cannot bring the first skin back over the second.
TEST_F(ViewTest, NextSkinKeepsOffsetAndSelectionEmptiesTheUndoCopyAndNarrowerOnePullsTheBars) {
    clickLoadSkin(skinFile("first.bmp", 1024, 512));
    Form1->sb1->setValue(300);
    Form1->sb2->setValue(200);
    Form1->state.selstart = {5, 6};
    Form1->state.selend = {50, 60};
    Form1->state.selfixed = true;
    Form1->state.undoskin->assign(*Form1->state.skin);
    // Makes sure the undo copy is full beforehand, so that finding it empty later means the load
    // emptied it.
    ASSERT_EQ(pixelsOf(*Form1->state.undoskin).size(), std::size_t{1024 * 512});

    // A colour and its inverse add up to 0xFFFFFF, an odd number, so they can never be equal and
    // no pixel of the second skin can pass for the first skin's.
    const PixelColor inverted = [](int x, int y) {
        return TColor(0xFFFFFF - patternColor(x, y).value());
    };
    clickLoadSkin(skinFile("second.bmp", 600, 400, inverted));
    // Bars at 300 and 200 still fit a 600 x 400 skin, so the offset survives and the view's corner
    // shows skin pixel (300, 200).
    EXPECT_EQ(Form1->state.viewpos, QPoint(-300, -200));
    EXPECT_EQ(shown(0, 0), inverted(300, 200));
    EXPECT_EQ(std::tuple(Form1->state.selstart, Form1->state.selend, Form1->state.selfixed,
                         Form1->state.selecting),
              std::tuple(QPoint(5, 6), QPoint(50, 60), true, false));
    EXPECT_EQ(pixelsOf(*Form1->state.undoskin), std::vector<TColor>{});
    EXPECT_TRUE(Form1->state.undoskin->empty());

    clickLoadSkin(skinFile("narrow.bmp", 200, 100));
    // The old positions 300 and 200 exceed the new maxima, so both bars are pulled down to 200 and
    // 100 and the offset goes with them.
    EXPECT_EQ(bars(), QPoint(200, 100));
    EXPECT_EQ(std::pair(Form1->sb1->maximum(), Form1->sb2->maximum()), std::pair(200, 100));
    EXPECT_EQ(Form1->state.viewpos, QPoint(-200, -100));
    expectViewShowsSkin(); // all background: the skin's right edge lies on the view's left edge
    EXPECT_EQ(shown(0, 0), background());
}

} // namespace
