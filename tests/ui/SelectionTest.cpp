// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ShownSkinFixture.h"
#include "support/TestNames.h"

#include <QMenu>
#include <QTimer>
#include <variant>

namespace {

// One user action on the window, sent as real mouse events to the real widgets.
struct Press {
    // In the view's own coordinates, as for the moves and releases below; the point may lie
    // outside the view or be negative.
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

// What a row expects of the form. The defaults describe the window without a selection: both
// points at (0,0), nothing fixed or dragged, the cross-hair, pick not armed. A row may therefore
// leave out trailing members, so {kA, kB, false, true} also expects crCross and 0.
struct SelectionState {
    QPoint start, end;
    bool fixed = false;
    bool dragging = false;
    TCursor cursor = crCross;
    int armed = 0;

    bool operator==(const SelectionState&) const = default;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SelectionState. It turns a failed comparison into readable text instead of a dump of bytes.
void PrintTo(const SelectionState& s, std::ostream* out) {
    *out << "start (" << s.start.x() << "," << s.start.y() << ") end (" << s.end.x() << ","
         << s.end.y() << ") fixed " << s.fixed << " dragging " << s.dragging << " cursor "
         << static_cast<int>(s.cursor) << " armed " << s.armed;
}

class SelectionTest : public ShownSkinFixture {
protected:
    // Looked up through Form1 at each call, so no pointer to the box is kept here.
    static TPaintBox* view() { return Form1->PaintBox1; }

    static void perform(const Action& action) {
        std::visit(
            [](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                // The branches are chosen at compile time, because Reset and Arm have no point to
                // read. The last else takes whatever is not named above it: a new kind of action
                // needs a branch of its own, or it would click stucture.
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

    // The values stand in the order of SelectionState's members, since this is aggregate
    // initialisation; reordering the struct means reordering them here. The mouse position is not
    // part of it and is compared apart, because it can change while the selection does not.
    static SelectionState state() {
        return {Form1->state.selstart,  Form1->state.selend, Form1->state.selfixed,
                Form1->state.selecting, view()->boxCursor(), tagOf(Form1->stucture)};
    }
};

// A row of the table: the actions run in order on a new window, and what has to hold after the
// last of them. The position in mousepos is that of the last move the view heard; presses and
// releases leave it alone, and {} means that no move arrived.
struct Transition {
    const char* name;
    std::vector<Action> actions;
    SelectionState expected;
    QPoint mousepos;

    friend void PrintTo(const Transition& t, std::ostream* out) { *out << t.name; }
};

// The points the actions go to: three in the view and one outside it.
const QPoint kA(40, 30), kB(120, 90), kC(70, 200), kOut(-30, 400);
// For example, in the row where a release completes the drag, the press puts the start at (40,30),
// the move puts the end and the mouse position at (120,90), and the release puts the end at
// (70,200), fixes the selection and brings the default cursor. The mouse position is still
// (120,90) then.
const Transition kTransitions[] = {
    {"press starts a drag, the end stays", {Press{kA}}, {kA, {}, false, true, crCross, 0}, {}},
    {"move during a drag moves the end", {Press{kA}, Move{kB}}, {kA, kB, false, true}, kB},
    {"a second press restarts the drag",
     {Press{kA}, Move{kB}, Press{kC, Qt::RightButton}},
     {kC, kB, false, true},
     kB},
    {"release completes with the default cursor",
     {Press{kA}, Move{kB}, Release{kC}},
     {kA, kC, true, false, crDefault},
     kB},
    {"press without moving selects one point",
     {Press{kA}, Release{kA}},
     {kA, kA, true, false, crDefault},
     {}},
    {"completed: press, move and release change nothing but the mouse",
     {Press{kA}, Release{kB}, Press{kC}, Move{kC}, Release{kC}},
     {kA, kB, true, false, crDefault},
     kC},
    {"no selection: move and release change nothing but the mouse",
     {Move{kB}, Release{kC}},
     {{}, {}, false, false},
     kB},
    {"reset from completed", {Press{kA}, Release{kB}, Reset{}}, {{}, {}, false, false}, {}},
    {"reset during a drag", {Press{kA}, Move{kB}, Reset{}}, {{}, {}, false, false}, kB},
    {"arming shows the hand in any state",
     {Press{kA}, Release{kB}, Arm{}},
     {kA, kB, true, false, crHandPoint, 1},
     {}},
    {"arming twice is arming once", {Arm{}, Arm{}}, {{}, {}, false, false, crHandPoint, 1}, {}},
    {"an armed press picks in the middle of a drag",
     {Press{kA}, Move{kB}, Arm{}, Press{kC}},
     {kA, kB, false, true, crCross, 0},
     kB},
    {"a pick on a completed selection leaves the cross-hair",
     {Press{kA}, Release{kB}, Arm{}, Press{kC}, Release{kC}},
     {kA, kB, true, false, crCross, 0},
     {}},
    {"the press after a pick behaves as usual",
     {Arm{}, Press{kC}, Release{kC}, Press{kA}},
     {kA, {}, false, true, crCross, 0},
     {}},
    {"a reset keeps the arming but shows the cross-hair",
     {Arm{}, Reset{}},
     {{}, {}, false, false, crCross, 1},
     {}},
    {"after a reset an armed press still picks",
     {Arm{}, Reset{}, Press{kA}},
     {{}, {}, false, false, crCross, 0},
     {}},
    // Only the left button holds the mouse: with another, the view hears nothing outside.
    {"a right drag leaving the view stays where it left",
     {Press{kA, Qt::RightButton}, Move{kB}, Move{kOut}, Release{kOut, Qt::RightButton}},
     {kA, kB, false, true},
     kB},
    {"a middle drag leaving the view stays where it left",
     {Press{kA, Qt::MiddleButton}, Move{kOut}, Release{kOut, Qt::MiddleButton}},
     {kA, {}, false, true},
     {}},
    {"a right drag coming back completes over the view",
     {Press{kA, Qt::RightButton}, Move{kOut}, Move{kB}, Release{kC, Qt::RightButton}},
     {kA, kC, true, false, crDefault},
     kB},
    {"a middle drag coming back completes over the view",
     {Press{kA, Qt::MiddleButton}, Move{kOut}, Move{kB}, Release{kC, Qt::MiddleButton}},
     {kA, kC, true, false, crDefault},
     kB},
    {"a drag left outside goes on at the next move over the view",
     {Press{kA, Qt::RightButton}, Release{kOut, Qt::RightButton}, Move{kB}},
     {kA, kB, false, true},
     kB},
    {"during a left drag a second press outside restarts it there",
     {Press{kA}, Move{kOut}, Press{kOut, Qt::RightButton}, Release{kOut, Qt::RightButton}},
     {kOut, kOut, true, false, crDefault},
     kOut},
    {"after a left drag only the view hears the next right drag",
     {Press{kA}, Release{kB}, Reset{}, Press{kA, Qt::RightButton}, Move{kOut}},
     {kA, {}, false, true},
     {}},
};

// WithParamInterface adds just the parameter; the test base class already comes in through
// SelectionTest, and deriving from TestWithParam would bring in a second one.
class SelectionTransitionTest : public SelectionTest,
                                public testing::WithParamInterface<Transition> {};

TEST_P(SelectionTransitionTest, EveryTransitionOfTheSelectionAndThePick) {
    // States in between are not compared. A step that matters on its own needs a shorter row that
    // ends there.
    for (const Action& action : GetParam().actions)
        perform(action);
    EXPECT_EQ(state(), GetParam().expected);
    EXPECT_EQ(Form1->state.mousepos, GetParam().mousepos);
}

// Makes one test of each row, with its own SetUp, so no row sees the selection or the arming
// another one left.
INSTANTIATE_TEST_SUITE_P(Rows, SelectionTransitionTest, testing::ValuesIn(kTransitions), RowName());

TEST_F(SelectionTest, OutlineFollowsTheDragAndIsLimeOnlyTowardsTheBottomRight) {
    perform(Press{{50, 40}});
    EXPECT_EQ(view()->displayedPixel(50, 40), patternColor(50, 40)) << "no repaint at the press";
    // The outline runs from the start up to, but not including, the end: columns 50 to 149 and
    // rows 40 to 99. So (149,99) is its last corner, (150,100) still shows the skin, and so does
    // (100,70) in the middle, as the rectangle is not filled.
    perform(Move{{150, 100}});
    EXPECT_EQ(view()->displayedPixel(50, 40), clLime);
    EXPECT_EQ(view()->displayedPixel(149, 99), clLime);
    EXPECT_EQ(view()->displayedPixel(150, 100), patternColor(150, 100));
    EXPECT_EQ(view()->displayedPixel(100, 70), patternColor(100, 70));

    // Now the end lies up and left of the start (50,40). The smaller coordinates are again
    // included and the larger ones not, which gives columns 10 to 49 and rows 10 to 39. The old
    // corner at (149,99) has to show the skin again.
    perform(Release{{10, 10}});
    EXPECT_EQ(view()->displayedPixel(10, 10), clRed);
    EXPECT_EQ(view()->displayedPixel(49, 39), clRed);
    EXPECT_EQ(view()->displayedPixel(149, 99), patternColor(149, 99));

    perform(Reset{});
    EXPECT_EQ(view()->displayedPixel(10, 10), patternColor(10, 10));
    // A reset puts both points back to (0,0), and that empty rectangle must not leave a coloured
    // pixel in the corner.
    EXPECT_EQ(view()->displayedPixel(0, 0), patternColor(0, 0));
}

TEST_F(SelectionTest, DragOutsideTheViewFollowsTheCapturedMouse) {
    perform(Press{{100, 100}});
    // Points are taken as they come, not clamped to the view, so negative coordinates end up in
    // the selection.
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
    // The signal comes before the menu is on the screen, so this records whether the selection was
    // already complete at that moment. Looking at the state after the release could not tell the
    // order.
    QObject::connect(popup, &QMenu::aboutToShow,
                     [&] { selectedWhenShown = Form1->state.selfixed; });

    perform(Press{{60, 70}, Qt::RightButton});
    perform(Release{{60, 70}, Qt::RightButton});
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(selectedWhenShown);
    EXPECT_EQ(state(), (SelectionState{{60, 70}, {60, 70}, true, false, crDefault}));
    // Closed before the next click, so that a later isVisible() speaks of that click and not of
    // this one.
    popup->close();

    // With a selection complete, the popup opens again but the selection stays at (60,70) instead
    // of moving to (90,20).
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
    // While the left button holds the mouse, the view can hear a release outside it, so here the
    // popup must stay closed because of where the release lands.
    perform(Press{{90, 20}, Qt::RightButton});
    perform(Release{{500, 20}, Qt::RightButton});
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(SelectionTest, PickTakesTheColourTheViewShows) {
    Form1->state.viewpos = QPoint(-5, -7); // scrolled: the view shows skin pixel p + (5, 7)
    // The offset was written straight into the state, so the view has to be drawn anew before its
    // pixels agree with it.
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
    // Arming belongs inside the loop because a pick uses it up. The box is unchecked each time so
    // that a check mark can come from this pick alone. The third point is background since the 300
    // x 200 skin, moved by (-5,-7), ends before column 295 and row 193.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Form1->ustruct->setChecked(false);
        perform(Arm{});
        perform(Press{testCase.at});
        EXPECT_EQ(Form1->coulstruct->brushColor(), testCase.expected);
        EXPECT_TRUE(Form1->ustruct->isChecked());
        EXPECT_EQ(view()->boxCursor(), crCross);
    }

    // The same corners dragged the other way give the same rectangle in red. Picking at (30,45)
    // once more, on its left edge, now has to give red where it gave lime, so the colour comes
    // from the display and not from the skin.
    perform(Reset{});
    perform(Press{{80, 60}});
    perform(Release{{30, 30}}); // drawn red
    perform(Arm{});
    perform(Press{{30, 45}});
    EXPECT_EQ(Form1->coulstruct->brushColor(), clRed);
}

} // namespace
