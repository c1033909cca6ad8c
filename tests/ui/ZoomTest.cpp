// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ShownSkinFixture.h"

namespace {

class ZoomTest : public ShownSkinFixture {
protected:
    // The zoom box's size as the window lays it out.
    static int boxWidth() { return Form1->zoombox->width(); }
    static int boxHeight() { return Form1->zoombox->height(); }
    // A move with a button held reaches the view wherever the mouse is, as the view has
    // captured it.
    static void dragTo(QPoint at) { QTest::mouseMove(Form1->PaintBox1, at); }
    static TColor boxPixel(int x, int y) { return Form1->zoombox->displayedPixel(x, y); }
    static TColor viewPixel(int x, int y) {
        const TColor shown = Form1->PaintBox1->displayedPixel(x, y);
        return shown == TColor(-1) ? clBlack : shown;
    }
    static TColor boxBackground() { return windowBackground(); }
    // A move with no button held goes through the screen's cursor. Qt drops a move to where the
    // mouse already is, so every move starts from a neighbour, whose zoom is overdrawn at once
    // as the factor stays the same. The points go in window coordinates because QTest takes a
    // widget's (0, 0) for its centre.
    static void moveTo(QPoint at) {
        const auto inWindow = [](QPoint p) { return Form1->PaintBox1->mapTo(Form1, p); };
        QTest::mouseMove(Form1, inWindow(at + QPoint(at.x() > 0 ? -1 : 1, 0)));
        QTest::mouseMove(Form1, inWindow(at));
    }
    static void click(QPushButton* button, int times = 1) {
        for (int n = 0; n < times; ++n)
            QTest::mouseClick(button, Qt::LeftButton);
    }

    // The zoom picture worked out pixel by pixel from the rules, independent of the drawing:
    // lime on the four lines, else the cell's view pixel, else what lay there before.
    static void expectZoomOf(QPoint at, const std::function<TColor(int, int)>& before) {
        const int f = Form1->state.zoom % 2 == 0 ? 100 / Form1->state.zoom
                                                 : (Form1->state.zoom + 100) / Form1->state.zoom;
        const int h = (f / 2) * Form1->state.zoom;
        for (int by = 0; by < boxHeight(); ++by)
            for (int bx = 0; bx < boxWidth(); ++bx) {
                const int i = bx / Form1->state.zoom, j = by / Form1->state.zoom;
                TColor expected = before(bx, by);
                if (i <= 2 * f && j <= f) expected = viewPixel(at.x() - f + i, at.y() - f / 2 + j);
                if (by == h || by == h + Form1->state.zoom || bx == 2 * h ||
                    bx == 2 * h + Form1->state.zoom)
                    expected = clLime;
                ASSERT_EQ(boxPixel(bx, by), expected)
                    << "zoom " << Form1->state.zoom << " box pixel " << bx << "," << by;
            }
    }
};

TEST_F(ZoomTest, BoxMatchesTheCellByCellPictureAtEveryTelltaleFactor) {
    // Near the skin's right and bottom edges, so background and outline cells appear too.
    Form1->state.selstart = QPoint(250, 120);
    Form1->state.selend = QPoint(280, 160);
    Form1->PaintBox1->repaintNow();
    for (int factor : {1, 2, 4, 5, 10, 11, 25, 28, 29, 30}) {
        Form1->state.zoom = factor;
        Form1->zoombox->repaintNow();
        moveTo({290, 150});
        expectZoomOf({290, 150}, [](int, int) { return boxBackground(); });
    }
}

TEST_F(ZoomTest, TableOfFactorsPlacesTheCentreCellAndTheLines) {
    const QPoint at(200, 150);
    const struct {
        int zoom;
        int cellLeft, cellTop; // the box pixel where the cell of `at` starts
        int hLine, vLine;      // the first line of each pair; the second lies `zoom` further
    } rows[] = {
        {1, 101, 50, 50, 100},  {2, 100, 50, 50, 100},  {4, 100, 48, 48, 96},
        {5, 105, 50, 50, 100},  {10, 100, 50, 50, 100}, {11, 110, 55, 55, 110},
        {25, 125, 50, 50, 100}, {29, 116, 58, 58, 116}, {30, 90, 30, 30, 60},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.zoom);
        Form1->state.zoom = row.zoom;
        moveTo(at);
        for (int line : {row.hLine, row.hLine + row.zoom}) {
            if (line < boxHeight()) {
                EXPECT_EQ(boxPixel(3, line), clLime);
            }
        }
        for (int line : {row.vLine, row.vLine + row.zoom}) {
            if (line < boxWidth()) {
                EXPECT_EQ(boxPixel(line, 3), clLime);
            }
        }
        // The cell's last pixel lies clear of the lines.
        const int right = std::min(row.cellLeft + row.zoom - 1, boxWidth() - 1);
        const int bottom = std::min(row.cellTop + row.zoom - 1, boxHeight() - 1);
        if (row.zoom > 1) {
            EXPECT_EQ(boxPixel(right, bottom), patternColor(at.x(), at.y()));
        }
    }
    // At zoom 1 each cell is a pixel and lines cover the centre; the neighbours show around it.
    Form1->state.zoom = 1;
    moveTo(at);
    EXPECT_EQ(boxPixel(102, 52), patternColor(201, 152));
}

TEST_F(ZoomTest, ClicksStepTheFactorWithinItsLimitsAndLabelIt) {
    EXPECT_EQ(Form1->lezoom->text(), QStringLiteral("10"));
    click(Form1->BitBtn1);
    EXPECT_EQ(Form1->state.zoom, 11);
    EXPECT_EQ(Form1->lezoom->text(), QStringLiteral("11"));
    click(Form1->BitBtn1, 19);
    EXPECT_EQ(Form1->state.zoom, 30);
    click(Form1->BitBtn1, 3);
    EXPECT_EQ(Form1->state.zoom, 30);
    EXPECT_EQ(Form1->lezoom->text(), QStringLiteral("30"));
    Form1->zoomout1->trigger();
    EXPECT_EQ(Form1->state.zoom, 29);
    click(Form1->BitBtn2, 40);
    EXPECT_EQ(Form1->state.zoom, 1);
    EXPECT_EQ(Form1->lezoom->text(), QStringLiteral("1"));
    Form1->zoomin1->trigger();
    EXPECT_EQ(Form1->state.zoom, 2);

    // The label is rewritten only when its number differs from the factor.
    Form1->lezoom->setText(QStringLiteral("02"));
    moveTo({10, 10});
    EXPECT_EQ(Form1->lezoom->text(), QStringLiteral("02"));
}

TEST_F(ZoomTest, ClickClearsTheBoxWhileAMoveDrawsOverIt) {
    Form1->state.zoom = 27; // its grid covers the whole box
    moveTo({100, 100});
    click(Form1->BitBtn1); // 28: a grid of 196 x 112 pixels, the rest cleared
    EXPECT_EQ(boxPixel(198, 100), boxBackground());
    expectZoomOf({100, 100}, [](int, int) { return boxBackground(); });

    Form1->zoombox->canvas().setPixel(198, 100, clFuchsia);
    moveTo({120, 90});
    EXPECT_EQ(boxPixel(198, 100), clFuchsia);

    click(Form1->BitBtn1, 5); // at the limit a click still clears and draws again
    Form1->zoombox->canvas().setPixel(200, 120, clFuchsia);
    click(Form1->BitBtn1);
    EXPECT_EQ(Form1->state.zoom, 30);
    EXPECT_EQ(boxPixel(200, 120), boxBackground());
}

TEST_F(ZoomTest, PointsOutsideTheViewAreBlack) {
    moveTo({0, 0}); // zoom 10: view columns -10 to 10 and rows -5 to 5
    EXPECT_EQ(boxPixel(5, 5), clBlack);
    EXPECT_EQ(boxPixel(105, 55), patternColor(0, 0));

    // Dragged far outside: the captured mouse keeps calling the zoom, all cells black.
    QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, {10, 10});
    dragTo({-1000, -1000});
    expectZoomOf({-1000, -1000}, [](int, int) { return boxBackground(); });
    EXPECT_EQ(boxPixel(5, 5), clBlack);
}

TEST_F(ZoomTest, ZoomLagsOneMoveBehindTheDrag) {
    QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, {100, 100});
    dragTo({150, 150});
    dragTo({151, 151});
    // The view now shows the outline to (150, 150); the zoom still the one to (149, 149).
    ASSERT_EQ(Form1->PaintBox1->displayedPixel(149, 149), patternColor(149, 149));
    // View (149, 149) is the cell at column 8 and row 3 of the zoom around (151, 151).
    EXPECT_EQ(boxPixel(85, 35), clLime);
}

TEST_F(ZoomTest, ClickBeforeAnyMoveEnlargesAroundTheViewOrigin) {
    click(Form1->BitBtn2);
    expectZoomOf({0, 0}, [](int, int) { return boxBackground(); });
}

} // namespace
