// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// Mouse events go through the window, as real ones do, so that the implicit grab of a pressed
// button is part of what is tested.
#define QTEST_QPA_MOUSE_HANDLING

#include "platform/desktop/Controls.h"

#include "platform/desktop/Application.h"
#include "support/ScriptedDesktop.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Tests the desktop controls by what they leave on the screen and what they report to their
// handlers. Painting tests put a paint box partly over a shape and compare its displayed pixels,
// as letters, with a picture, while a counter tells how often the paint handler ran. Mouse tests
// send events through a shown window and compare the recorded calls with an expected list. The
// remaining tests cover cursors, status bar panels and tags. Repaints requested through invalidate
// wait for processMessages, so the point at which a test pumps events is part of what it checks.
const TColor kBackground = TColor::fromRgb(10, 20, 30);

// A shown window with a background of its own, a 7x7 shape at (0, 0) with a red outline two
// pixels wide and a yellow inside, and a 6x6 paint box at (3, 3) partly over the shape.
class PaintBoxOverShape : public ::testing::Test {
protected:
    void SetUp() override {
        QPalette palette = window.palette();
        // The box shows its parent's background where nothing else is drawn, so the window gets a
        // colour that displayed() can tell from the five others.
        palette.setColor(window.backgroundRole(), toQColor(kBackground));
        window.setPalette(palette);
        window.resize(40, 40);
        shape = new TShape(&window);
        shape->setGeometry(0, 0, 7, 7);
        shape->setPen(clRed, 2);
        shape->setBrushColor(clYellow);
        // Created after the shape with the same parent, the box lies above it in Qt's stacking
        // order.
        box = new TPaintBox(&window, desktop);
        box->setGeometry(3, 3, 6, 6);
        // The right and bottom bounds of fillRect are exclusive: the first call colours the single
        // pixel (0, 0), the second the 2x2 block from (4, 4) to (5, 5).
        box->setOnPaint([this] {
            ++paints;
            TCanvas& canvas = box->canvas();
            canvas.fillRect(0, 0, 1, 1, clBlue);
            canvas.fillRect(4, 4, 6, 6, clBlue);
        });
        window.show();
        // Showing the window causes a first paint. It is handled here and the counter cleared, so
        // that tests count only the paints they cause.
        processMessages();
        paints = 0;
    }

    // The box's displayed pixels: '.' background, R red, Y yellow, B blue, G green, ? other.
    // Above the complexity bound: one loop, a letter for each colour.
    // NOLINTNEXTLINE(readability-function-cognitive-complexity)
    std::string displayed() const {
        std::string rows;
        for (int y = 0; y < box->height(); ++y) {
            for (int x = 0; x < box->width(); ++x) {
                const TColor c = box->displayedPixel(x, y);
                rows += c == kBackground ? '.'
                        : c == clRed     ? 'R'
                        : c == clYellow  ? 'Y'
                        : c == clBlue    ? 'B'
                        : c == clGreen   ? 'G'
                                         : '?';
            }
            rows += '\n';
        }
        return rows;
    }

    // As Qt parent, the window deletes the shape and the box; the fixture's pointers to them own
    // nothing.
    QWidget window;
    TShape* shape = nullptr;
    ScriptedDesktop desktop;
    TPaintBox* box = nullptr;
    int paints = 0;
};

TEST_F(PaintBoxOverShape, RepaintNowDrawsAtOnceOverBackgroundAndShapeBeneath) {
    box->repaintNow();
    EXPECT_EQ(paints, 1);
    // Box pixel (0, 0) is window pixel (3, 3). The shape's yellow inside covers window pixels 2 to
    // 4 and its right and bottom outline 5 and 6, so the box sees yellow at 0 and 1, red at 2 and
    // 3, and background from 4 on. The handler's blue goes on top.
    EXPECT_EQ(displayed(), "BYRR..\n"
                           "YYRR..\n"
                           "RRRR..\n"
                           "RRRR..\n"
                           "....BB\n"
                           "....BB\n");
    for (const QPoint outside : {QPoint(-1, 0), QPoint(0, -1), QPoint(6, 0), QPoint(0, 6)})
        EXPECT_EQ(box->displayedPixel(outside.x(), outside.y()), clOutside);
    // What the screen shows is the surface, pixel for pixel.
    EXPECT_EQ(box->grab().toImage().convertToFormat(QImage::Format_RGBX8888),
              box->surface().image());
}

TEST_F(PaintBoxOverShape, InvalidateClearsNowAndPaintsOnceAtTheNextScreenUpdate) {
    box->invalidate();
    EXPECT_EQ(paints, 0);
    // This pixel lies outside the shape and is blue after a paint, so finding the background here
    // shows that the clearing did not wait for the handler.
    EXPECT_EQ(box->displayedPixel(5, 5), kBackground);
    // Refusing input must not hold back the repaint, which is no input event.
    processMessages(/*acceptInput=*/false);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(box->displayedPixel(5, 5), clBlue);
    // A second round finds nothing left to paint: one invalidate leads to one call of the handler.
    processMessages();
    EXPECT_EQ(paints, 1);
}

TEST_F(PaintBoxOverShape, ChangingTheShapeBeneathRedrawsTheBox) {
    box->repaintNow();
    paints = 0;
    shape->setBrushColor(clGreen);
    // The new colour is there before any events are processed. Pixel (0, 1) is used because the
    // handler covers (0, 0) with blue.
    EXPECT_EQ(box->displayedPixel(0, 1), clGreen);
    processMessages();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(displayed(), "BGRR..\n"
                           "GGRR..\n"
                           "RRRR..\n"
                           "RRRR..\n"
                           "....BB\n"
                           "....BB\n");
}

// The shape on its own canvas and on the screen, for pen widths 1 and 2.
TEST(Shape, OutlineIsABandOfThePenWidthInsideTheBounds) {
    struct Case {
        int penWidth;
        std::string picture;
    };
    // In a shape of 6x5 pixels, a pen of 1 leaves 4x3 yellow pixels; a pen of 2 takes four from
    // each dimension and leaves 2x1.
    const Case cases[] = {
        {1, "RRRRRR\nRYYYYR\nRYYYYR\nRYYYYR\nRRRRRR\n"},
        {2, "RRRRRR\nRRRRRR\nRRYYRR\nRRRRRR\nRRRRRR\n"},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* shape = new TShape(&window);
        shape->setGeometry(0, 0, 6, 5);
        shape->setPen(clRed, c.penWidth);
        shape->setBrushColor(clYellow);
        TBitmap painted;
        // The bitmap is one pixel larger than the shape on every side, and the shape is painted at
        // (1, 1), so drawing beyond its bounds would land on the black margin.
        painted.setSize(8, 7);
        painted.canvas().fillRect(0, 0, 8, 7, clBlack);
        shape->paintOn(painted.canvas(), QPoint(1, 1));
        const QImage screen = shape->grab().toImage();
        std::string picture;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                const TColor p = painted.pixel(x + 1, y + 1);
                picture += p == clRed ? 'R' : p == clYellow ? 'Y' : '?';
                EXPECT_EQ(fromQRgb(screen.pixel(x, y)), p) << x << "," << y;
            }
            picture += '\n';
        }
        EXPECT_EQ(picture, c.picture) << "pen width " << c.penWidth;
        EXPECT_EQ(painted.pixel(0, 0), clBlack); // nothing outside the shape's bounds
        EXPECT_EQ(painted.pixel(7, 6), clBlack);
    }
}

struct MouseCall {
    char kind; // 'd'own, 'm'ove, 'u'p
    TMouseButton button;
    int x, y;
    // EXPECT_EQ on two vectors of calls needs this comparison, which covers kind, button and both
    // coordinates.
    bool operator==(const MouseCall&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// MouseCall; a failed comparison then lists readable calls instead of raw bytes.
void PrintTo(const MouseCall& call, std::ostream* out) {
    *out << call.kind << static_cast<int>(call.button) << "(" << call.x << "," << call.y << ")";
}

class PaintBoxMouse : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(100, 100);
        box = new TPaintBox(&window, desktop);
        // The offset makes box and window coordinates differ: box point (3, 4) is window point
        // (13, 24), so a handler given window coordinates would fail the test.
        box->setGeometry(10, 20, 50, 40);
        const auto recorder = [this](char kind) {
            // The kind is captured by value, since the returned handler outlives the call that
            // made it.
            return [this, kind](TMouseButton button, int x, int y) {
                calls.push_back({kind, button, x, y});
            };
        };
        box->setOnMouseDown(recorder('d'));
        box->setOnMouseMove(recorder('m'));
        box->setOnMouseUp(recorder('u'));
        window.show();
        processMessages();
    }

    QWidget window;
    ScriptedDesktop desktop;
    TPaintBox* box = nullptr;
    std::vector<MouseCall> calls;
};

TEST_F(PaintBoxMouse, HandlersGetButtonAndPositionAlsoOutsideTheBoxDuringADrag) {
    // A press or release away from the last position comes after a move there, as with a
    // real mouse, so every one is preceded by an explicit move.
    QTest::mouseMove(box, QPoint(1, 2));
    QTest::mouseMove(box, QPoint(3, 4));
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(3, 4));
    // This point is outside both the box and the window. The move still arrives, in box
    // coordinates, because the pressed button keeps the mouse grabbed until its release.
    QTest::mouseMove(box, QPoint(-30, 500));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(-30, 500));
    QTest::mouseMove(box, QPoint(5, 6));
    QTest::mousePress(box, Qt::MiddleButton, {}, QPoint(5, 6));
    QTest::mouseMove(box, QPoint(7, 8));
    QTest::mouseRelease(box, Qt::MiddleButton, {}, QPoint(7, 8));
    using enum TMouseButton;
    // A move carries the button held down, as in the move to (7, 8) with Middle. With no button
    // held it reports Left, as the first two moves and the one to (5, 6) show.
    const std::vector<MouseCall> expected = {
        {'m', Left, 1, 2},     {'m', Left, 3, 4},     {'d', Left, 3, 4},
        {'m', Left, -30, 500}, {'u', Left, -30, 500}, {'m', Left, 5, 6},
        {'d', Middle, 5, 6},   {'m', Middle, 7, 8},   {'u', Middle, 7, 8},
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(PaintBoxMouse, RightReleaseOpensThePopupMenuAfterTheReleaseHandler) {
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    box->setPopupMenu(&menu);
    // Starts as true so that the test also fails if the release handler is not called at all.
    bool menuOpenDuringHandler = true;
    box->setOnMouseUp([&](TMouseButton, int, int) { menuOpenDuringHandler = menu.isVisible(); });
    QTest::mousePress(box, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(box, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(menuOpenDuringHandler);
    EXPECT_TRUE(menu.isVisible());
    menu.close();
}

TEST(PaintBox, BoxCursorSetsTheWidgetCursor) {
    ScriptedDesktop desktop;
    QWidget window;
    auto* box = new TPaintBox(&window, desktop);
    EXPECT_EQ(box->boxCursor(), crDefault);
    // The default comes last to check that a box can return to the arrow after another cursor was
    // set.
    const std::pair<TCursor, Qt::CursorShape> cases[] = {
        {crCross, Qt::CrossCursor},
        {crHandPoint, Qt::PointingHandCursor},
        {crDefault, Qt::ArrowCursor},
    };
    for (const auto& [cursor, shape] : cases) {
        box->setBoxCursor(cursor);
        EXPECT_EQ(box->boxCursor(), cursor);
        EXPECT_EQ(box->cursor().shape(), shape);
    }
}

TEST(StatusBar, PanelsSitSideBySideAndTheLastRunsToTheRightEnd) {
    QWidget window;
    // Declared after its parent, the bar is destroyed first and leaves the window's child list, so
    // the window does not try to delete an object on the stack.
    TStatusBar bar(&window, {50, 80, 30});
    bar.setGeometry(0, 0, 300, 20);
    EXPECT_EQ(bar.panelCount(), 3);
    EXPECT_EQ(bar.panelRect(0), QRect(0, 0, 50, 20));
    EXPECT_EQ(bar.panelRect(1), QRect(50, 0, 80, 20));
    // The first two panels end at 50 + 80 = 130. The last one's own width of 30 gives way to the
    // remaining 300 - 130 = 170.
    EXPECT_EQ(bar.panelRect(2), QRect(130, 0, 170, 20));
    for (int panel = 0; panel < 3; ++panel)
        EXPECT_EQ(bar.panelText(panel), QString());
    bar.setPanelText(2, QStringLiteral("Ready"));
    EXPECT_EQ(bar.panelText(2), QStringLiteral("Ready"));
}

TEST(StatusBar, PanelsAreSunkenAndTextIsCutAtThePanelsRightEdge) {
    QWidget window;
    TStatusBar bar(&window, {40, 60});
    bar.setGeometry(0, 0, 200, 20);
    bar.setPanelText(0, QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW"));
    const QImage shown = bar.grab().toImage();
    const QRgb text = bar.palette().color(QPalette::WindowText).rgb();
    const QRgb background = bar.palette().color(bar.backgroundRole()).rgb();
    // Counts the pixels of exactly the given colour. QRect's right() and bottom() are the last
    // column and row inside the rectangle, hence the inclusive loops.
    const auto count = [&](QRect area, QRgb colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += shown.pixel(x, y) == colour;
        return n;
    };
    EXPECT_GT(count(bar.panelRect(0).adjusted(1, 1, -1, -1), text), 0);
    // Panel 1 runs from x = 40 to the right end. Without its one-pixel edge that leaves 158 x 18 =
    // 2844 pixels, and a single one touched by the neighbour's long text breaks the equality.
    const QRect emptyInside = bar.panelRect(1).adjusted(1, 1, -1, -1);
    EXPECT_EQ(count(emptyInside, background), emptyInside.width() * emptyInside.height());
    // Sunken: dark along the top and left, light along the bottom and right.
    EXPECT_EQ(shown.pixel(0, 10), bar.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(shown.pixel(20, 0), bar.palette().color(QPalette::Dark).rgb());
    // Panel 0 is 40 wide and 20 high, so x = 39 is its last column and y = 19 its last row.
    EXPECT_EQ(shown.pixel(39, 10), bar.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(shown.pixel(20, 19), bar.palette().color(QPalette::Light).rgb());
}

TEST(Tag, EveryControlCarriesAnIntegerTagZeroAtStart) {
    QObject object;
    QWidget widget;
    // The cast gives both pointers one type, which the braced list needs. The plain QObject shows
    // that a tag does not depend on being a widget.
    for (QObject* control : {&object, static_cast<QObject*>(&widget)}) {
        EXPECT_EQ(tagOf(control), 0);
        setTag(control, 7);
        EXPECT_EQ(tagOf(control), 7);
        setTag(control, 0);
        EXPECT_EQ(tagOf(control), 0);
    }
}

} // namespace
