// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ShownSkinFixture.h"

#include <QMenu>
#include <QTimer>
#include <variant>

namespace {

// One user action on the window, sent as real mouse events to the real widgets.
struct Press {
    QPoint at;
    Qt::MouseButton button = Qt::LeftButton;
};
struct Move {
    QPoint at;
};
struct Release {
    QPoint at;
    Qt::MouseButton button = Qt::LeftButton;
};
struct Reset {};
struct Arm {};
using Action = std::variant<Press, Move, Release, Reset, Arm>;

struct SelectionState {
    QPoint start, end;
    bool fixed = false;
    bool dragging = false;
    TCursor cursor = crCross;
    int armed = 0;

    bool operator==(const SelectionState&) const = default;
};

void PrintTo(const SelectionState& s, std::ostream* out) {
    *out << "start (" << s.start.x() << "," << s.start.y() << ") end (" << s.end.x() << ","
         << s.end.y() << ") fixed " << s.fixed << " dragging " << s.dragging << " cursor "
         << static_cast<int>(s.cursor) << " armed " << s.armed;
}

class SelectionTest : public ShownSkinFixture {
protected:
    static TPaintBox* view() { return Form1->PaintBox1; }

    static void perform(const Action& action) {
        std::visit(
            [](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, Press>)
                    QTest::mousePress(view(), a.button, {}, a.at);
                else if constexpr (std::is_same_v<A, Move>)
                    QTest::mouseMove(view(), a.at);
                else if constexpr (std::is_same_v<A, Release>)
                    QTest::mouseRelease(view(), a.button, {}, a.at);
                else if constexpr (std::is_same_v<A, Reset>)
                    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
                else
                    QTest::mouseClick(Form1->stucture, Qt::LeftButton);
            },
            action);
    }

    static SelectionState state() {
        return {Form1->state.selstart,  Form1->state.selend, Form1->state.selfixed,
                Form1->state.selecting, view()->boxCursor(), tagOf(Form1->stucture)};
    }
};

TEST_F(SelectionTest, EveryTransitionOfTheSelectionAndThePick) {
    const QPoint a(40, 30), b(120, 90), c(70, 200), out(-30, 400);
    const struct {
        const char* name;
        std::vector<Action> actions;
        SelectionState expected;
        QPoint mousepos;
    } cases[] = {
        {"press starts a drag, the end stays", {Press{a}}, {a, {}, false, true, crCross, 0}, {}},
        {"move during a drag moves the end", {Press{a}, Move{b}}, {a, b, false, true}, b},
        {"a second press restarts the drag",
         {Press{a}, Move{b}, Press{c, Qt::RightButton}},
         {c, b, false, true},
         b},
        {"release completes with the default cursor",
         {Press{a}, Move{b}, Release{c}},
         {a, c, true, false, crDefault},
         b},
        {"press without moving selects one point",
         {Press{a}, Release{a}},
         {a, a, true, false, crDefault},
         {}},
        {"completed: press, move and release change nothing but the mouse",
         {Press{a}, Release{b}, Press{c}, Move{c}, Release{c}},
         {a, b, true, false, crDefault},
         c},
        {"no selection: move and release change nothing but the mouse",
         {Move{b}, Release{c}},
         {{}, {}, false, false},
         b},
        {"reset from completed", {Press{a}, Release{b}, Reset{}}, {{}, {}, false, false}, {}},
        {"reset during a drag", {Press{a}, Move{b}, Reset{}}, {{}, {}, false, false}, b},
        {"arming shows the hand in any state",
         {Press{a}, Release{b}, Arm{}},
         {a, b, true, false, crHandPoint, 1},
         {}},
        {"arming twice is arming once", {Arm{}, Arm{}}, {{}, {}, false, false, crHandPoint, 1}, {}},
        {"an armed press picks in the middle of a drag",
         {Press{a}, Move{b}, Arm{}, Press{c}},
         {a, b, false, true, crCross, 0},
         b},
        {"a pick on a completed selection leaves the cross-hair",
         {Press{a}, Release{b}, Arm{}, Press{c}, Release{c}},
         {a, b, true, false, crCross, 0},
         {}},
        {"the press after a pick behaves as usual",
         {Arm{}, Press{c}, Release{c}, Press{a}},
         {a, {}, false, true, crCross, 0},
         {}},
        {"a reset keeps the arming but shows the cross-hair",
         {Arm{}, Reset{}},
         {{}, {}, false, false, crCross, 1},
         {}},
        {"after a reset an armed press still picks",
         {Arm{}, Reset{}, Press{a}},
         {{}, {}, false, false, crCross, 0},
         {}},
        // Only the left button holds the mouse: with another, the view hears nothing outside.
        {"a right drag leaving the view stays where it left",
         {Press{a, Qt::RightButton}, Move{b}, Move{out}, Release{out, Qt::RightButton}},
         {a, b, false, true},
         b},
        {"a middle drag leaving the view stays where it left",
         {Press{a, Qt::MiddleButton}, Move{out}, Release{out, Qt::MiddleButton}},
         {a, {}, false, true},
         {}},
        {"a right drag coming back completes over the view",
         {Press{a, Qt::RightButton}, Move{out}, Move{b}, Release{c, Qt::RightButton}},
         {a, c, true, false, crDefault},
         b},
        {"a middle drag coming back completes over the view",
         {Press{a, Qt::MiddleButton}, Move{out}, Move{b}, Release{c, Qt::MiddleButton}},
         {a, c, true, false, crDefault},
         b},
        {"a drag left outside goes on at the next move over the view",
         {Press{a, Qt::RightButton}, Release{out, Qt::RightButton}, Move{b}},
         {a, b, false, true},
         b},
        {"during a left drag a second press outside restarts it there",
         {Press{a}, Move{out}, Press{out, Qt::RightButton}, Release{out, Qt::RightButton}},
         {out, out, true, false, crDefault},
         out},
        {"after a left drag only the view hears the next right drag",
         {Press{a}, Release{b}, Reset{}, Press{a, Qt::RightButton}, Move{out}},
         {a, {}, false, true},
         {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TearDown();
        SetUp();
        for (const Action& action : testCase.actions)
            perform(action);
        EXPECT_EQ(state(), testCase.expected);
        EXPECT_EQ(Form1->state.mousepos, testCase.mousepos);
    }
}

TEST_F(SelectionTest, OutlineFollowsTheDragAndIsLimeOnlyTowardsTheBottomRight) {
    perform(Press{{50, 40}});
    EXPECT_EQ(view()->displayedPixel(50, 40), patternColor(50, 40)) << "no repaint at the press";
    perform(Move{{150, 100}});
    EXPECT_EQ(view()->displayedPixel(50, 40), clLime);
    EXPECT_EQ(view()->displayedPixel(149, 99), clLime);
    EXPECT_EQ(view()->displayedPixel(150, 100), patternColor(150, 100));
    EXPECT_EQ(view()->displayedPixel(100, 70), patternColor(100, 70));

    perform(Release{{10, 10}});
    EXPECT_EQ(view()->displayedPixel(10, 10), clRed);
    EXPECT_EQ(view()->displayedPixel(49, 39), clRed);
    EXPECT_EQ(view()->displayedPixel(149, 99), patternColor(149, 99));

    perform(Reset{});
    EXPECT_EQ(view()->displayedPixel(10, 10), patternColor(10, 10));
    EXPECT_EQ(view()->displayedPixel(0, 0), patternColor(0, 0));
}

TEST_F(SelectionTest, DragOutsideTheViewFollowsTheCapturedMouse) {
    perform(Press{{100, 100}});
    perform(Move{{-30, -40}});
    EXPECT_EQ(Form1->state.selend, QPoint(-30, -40));
    perform(Release{{500, 450}});
    EXPECT_EQ(state(), (SelectionState{{100, 100}, {500, 450}, true, false, crDefault}));
    EXPECT_EQ(Form1->state.mousepos, QPoint(-30, -40));
}

TEST_F(SelectionTest, RightClickSelectsBeforeThePopupOpensOnlyWithoutASelection) {
    QMenu* popup = Form1->PaintBox1->popupMenu();
    ASSERT_NE(popup, nullptr);
    bool selectedWhenShown = false;
    QObject::connect(popup, &QMenu::aboutToShow,
                     [&] { selectedWhenShown = Form1->state.selfixed; });

    perform(Press{{60, 70}, Qt::RightButton});
    perform(Release{{60, 70}, Qt::RightButton});
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(selectedWhenShown);
    EXPECT_EQ(state(), (SelectionState{{60, 70}, {60, 70}, true, false, crDefault}));
    popup->close();

    perform(Press{{90, 20}, Qt::RightButton});
    perform(Release{{90, 20}, Qt::RightButton});
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(state(), (SelectionState{{60, 70}, {60, 70}, true, false, crDefault}));
    popup->close();

    // Released outside the view, the right button opens nothing, during a left drag too.
    perform(Press{{90, 20}, Qt::RightButton});
    perform(Release{{500, 20}, Qt::RightButton});
    EXPECT_FALSE(popup->isVisible());
    perform(Press{{90, 20}});
    perform(Press{{90, 20}, Qt::RightButton});
    perform(Release{{500, 20}, Qt::RightButton});
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(SelectionTest, PickTakesTheColourTheViewShows) {
    Form1->state.viewpos = QPoint(-5, -7); // scrolled: the view shows skin pixel p + (5, 7)
    view()->repaintNow();
    perform(Press{{20, 20}});
    perform(Move{{60, 50}});
    perform(Reset{});
    perform(Press{{30, 30}});
    perform(Move{{80, 60}}); // lime outline from (30, 30) to (79, 59)
    perform(Release{{80, 60}});

    const struct {
        const char* name;
        QPoint at;
        TColor expected;
    } cases[] = {
        {"skin pixel at the view offset", {100, 100}, patternColor(105, 107)},
        {"lime outline", {30, 45}, clLime},
        {"background beside the skin", {400, 300}, windowBackground()},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Form1->ustruct->setChecked(false);
        perform(Arm{});
        perform(Press{testCase.at});
        EXPECT_EQ(Form1->coulstruct->brushColor(), testCase.expected);
        EXPECT_TRUE(Form1->ustruct->isChecked());
        EXPECT_EQ(view()->boxCursor(), crCross);
    }

    perform(Reset{});
    perform(Press{{80, 60}});
    perform(Release{{30, 30}}); // drawn red
    perform(Arm{});
    perform(Press{{30, 45}});
    EXPECT_EQ(Form1->coulstruct->brushColor(), clRed);
}

} // namespace
