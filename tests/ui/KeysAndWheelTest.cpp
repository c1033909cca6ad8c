// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "FormFixture.h"
#include "support/BmpFiles.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

namespace {

// Sends key and wheel events to a real main window and checks what they set off. A key goes to the
// window or to its count box and is counted by a spy on the menu item's signal. A wheel event goes
// to the paint box, moves a scroll bar and through it the view offset, and the test reads back the
// bars, the offset and a painted pixel. The window is the global Form1, made afresh for each test,
// but the rows of a table share it.
class KeysAndWheelTest : public FormFixture {
protected:
    static QPoint bars() { return {Form1->sb1->value(), Form1->sb2->value()}; }

    // A wheel event over the view's centre, as the window system delivers it.
    static void turnWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(Form1->PaintBox1->width() / 2.0, Form1->PaintBox1->height() / 2.0);
        // The pixel delta is left empty, so the turn is told by the angle alone, where 120 is one
        // notch.
        QWheelEvent wheel(at, Form1->PaintBox1->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the bars can be read as soon as this returns.
        QApplication::sendEvent(Form1->PaintBox1, &wheel);
    }
};

TEST_F(KeysAndWheelTest, ShortcutsTriggerTheirItemsBesideUnchangedCaptions) {
    const struct {
        QAction* item;
        QKeyCombination key;
        QString caption;
    } cases[] = {
        {Form1->opennewskin1, Qt::CTRL | Qt::Key_O, QStringLiteral("&Load new skin")},
        {Form1->Savenewskin1, Qt::CTRL | Qt::Key_S, QStringLiteral("&Save skin")},
        {Form1->Undo1, Qt::CTRL | Qt::Key_Z, QStringLiteral("&Undo")},
        {Form1->exit1, Qt::CTRL | Qt::Key_Q, QStringLiteral("E&xit")},
        {Form1->openhelpfile1, QKeyCombination(Qt::Key_F1), QStringLiteral("&Gorvik help")},
    };
    Form1->show();
    Form1->activateWindow();
    // Qt matches shortcuts only in the active window, so without this wait the keys could trigger
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        EXPECT_EQ(c.item->shortcut(), QKeySequence(c.key));
        EXPECT_EQ(c.item->text(), c.caption);
        QSignalSpy triggered(c.item, &QAction::triggered);
        QTest::keyClick(Form1, c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(triggered.count(), 1);
        // A text box normally takes keys such as Ctrl+Z for its own undo; the menu item must get
        // them all the same.
        QTest::keyClick(Form1->kills, c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(triggered.count(), 2) << "with the focus in the count box";
    }
    // No other item answers to a key.
    std::vector<QAction*> keyed;
    for (const auto& c : cases)
        keyed.push_back(c.item);
    for (QMenu* menu : {Form1->File1, Form1->Edit1, Form1->Help1, Form1->N2, Form1->poppb1})
        for (QAction* item : menu->actions()) {
            if (std::find(keyed.begin(), keyed.end(), item) != keyed.end()) continue;
            EXPECT_TRUE(item->shortcut().isEmpty()) << item->objectName().toStdString();
        }
}

// Each notch pages a bar by 50; the view follows through the bars' change handlers.
TEST_F(KeysAndWheelTest, WheelPagesTheBarsAndTheViewFollows) {
    writeBmp24(path("wide.bmp"), 1024, 512, patternColor);
    const struct {
        const char* name;
        QPoint barsBefore;
        // Sent one by one: -60, -30 and -30 make -120, so the bar moves 50 only if the parts are
        // kept between events.
        std::vector<QPoint> deltas;
        Qt::KeyboardModifiers modifiers;
        QPoint barsAfter;
    } cases[] = {
        {"a notch down shows more below", {0, 0}, {{0, -120}}, {}, {0, 50}},
        {"a notch up shows more above", {0, 100}, {{0, 120}}, {}, {0, 50}},
        {"two notches at once", {0, 0}, {{0, -240}}, {}, {0, 100}},
        {"half notches add up", {0, 0}, {{0, -60}, {0, -30}, {0, -30}}, {}, {0, 50}},
        {"less than a notch moves nothing", {0, 0}, {{0, -119}}, {}, {0, 0}},
        {"shift turns it sideways", {0, 0}, {{0, -120}}, Qt::ShiftModifier, {50, 0}},
        {"a sideways wheel to the right", {0, 0}, {{-120, 0}}, {}, {50, 0}},
        {"a sideways wheel to the left", {100, 0}, {{120, 0}}, {}, {50, 0}},
        {"the last page stops at the end", {0, 480}, {{0, -120}}, {}, {0, 512}},
        {"at the top nothing moves", {30, 0}, {{0, 120}}, {}, {30, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clickLoadSkin(path("wide.bmp"));
        // Both bars are set in every row, as the row before leaves them where its wheel ended.
        Form1->sb1->setValue(c.barsBefore.x());
        Form1->sb2->setValue(c.barsBefore.y());
        for (QPoint delta : c.deltas)
            turnWheel(delta, c.modifiers);
        EXPECT_EQ(bars(), c.barsAfter);
        // The offset is the bars negated: a bar at 50 puts the skin at -50.
        EXPECT_EQ(Form1->state.viewpos, -c.barsAfter);
        const QPoint onSkin = QPoint(10, 20) + c.barsAfter;
        // At the last page the bar stops at 512, not 530, so view row 20 is skin row 532, below
        // the 512 rows, and shows the background.
        EXPECT_EQ(Form1->PaintBox1->displayedPixel(10, 20),
                  onSkin.y() < 512 ? patternColor(onSkin.x(), onSkin.y()) : windowBackground());
    }
}

// The bar's rules hold: where the navigation buttons have moved the skin past the start, the
// wheel does nothing until it moves the bar, which then brings the offset back to the bar.
TEST_F(KeysAndWheelTest, WheelKeepsTheBarsSettleRules) {
    writeBmp24(path("wide.bmp"), 1024, 512, patternColor);
    clickLoadSkin(path("wide.bmp"));
    QTest::mouseClick(Form1->up, Qt::LeftButton);
    QTest::mouseClick(Form1->up, Qt::LeftButton);
    ASSERT_EQ(Form1->state.viewpos, QPoint(0, 100));
    // Made after the button clicks, so it counts only changes by the wheel.
    QSignalSpy changed(Form1->sb2, &QScrollBar::valueChanged);
    turnWheel({0, 120}, {});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(Form1->state.viewpos, QPoint(0, 100));
    // The bar goes from 0 to 50 and the offset from 100 straight to -50, not to 100 - 50 = 50.
    turnWheel({0, -120}, {});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Form1->state.viewpos, QPoint(0, -50));
    EXPECT_EQ(bars(), QPoint(0, 50));
}

} // namespace
