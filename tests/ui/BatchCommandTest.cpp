// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/BatchCommand.h"

#include "FormFixture.h"
#include "support/BmpFiles.h"
#include "ui/BatchCommand.h"
#include "ui/ShellWords.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace {

class BatchCommandTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        writeBmp24(path("pilot's skin.bmp"), 300, 200, patternColor);
        writeBmp24(path("mark.bmp"), 20, 10, [](int x, int y) { return TColor(x * 9 + y); });
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    // Whether the item can be chosen when the Edit menu opens.
    static bool itemEnabled() {
        Form1->Edit1->popup(Form1->mapToGlobal(QPoint(10, 10)));
        const bool enabled = Form1->Copybatch1->isEnabled();
        Form1->Edit1->hide();
        return enabled;
    }
    static void drag(QPoint from, QPoint to, bool release = true) {
        QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, from);
        QTest::mouseMove(Form1->PaintBox1, to);
        if (release) QTest::mouseRelease(Form1->PaintBox1, Qt::LeftButton, {}, to);
    }
    void loadMark() {
        dialogAnswer = path("mark.bmp");
        QTest::mouseClick(Form1->loadkill, Qt::LeftButton);
    }
};

// Greyed until a skin and a mark are loaded and a selection is complete; the item then does
// nothing until it is chosen.
TEST_F(BatchCommandTest, GreyedUntilASkinAMarkAndASelectionExist) {
    EXPECT_FALSE(itemEnabled()) << "nothing loaded";
    clickLoadSkin(path("pilot's skin.bmp"));
    drag({10, 20}, {110, 60});
    EXPECT_FALSE(itemEnabled()) << "no mark";
    loadMark();
    EXPECT_TRUE(itemEnabled());
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_FALSE(itemEnabled()) << "the selection reset";
    drag({10, 20}, {110, 60}, false);
    EXPECT_FALSE(itemEnabled()) << "a drag under way";
    QTest::mouseRelease(Form1->PaintBox1, Qt::LeftButton, {}, {110, 60});
    EXPECT_TRUE(itemEnabled());
    // A skin put in place without a file has no file to name.
    Form1->state.skin = std::make_unique<TBitmap>(*Form1->state.skin);
    Form1->state.skinfile.clear();
    EXPECT_FALSE(itemEnabled()) << "no skin file";
    EXPECT_TRUE(desktop.clipboard.empty());
}

// The command names the files, the corners in skin pixels with the view scrolled, the count as
// the window reads it and every setting that differs from the batch's default.
TEST_F(BatchCommandTest, TheClipboardGetsTheRunAsACommandLine) {
    clickLoadSkin(path("pilot's skin.bmp"));
    loadMark();
    Form1->sb1->setValue(30);
    Form1->sb2->setValue(12);
    drag({10, 20}, {110, 60});
    // The program by its path here, as the test lies beside the one built.
    const QStringList plain{batchProgramName(),
                            QStringLiteral("--mark"),
                            QDir::toNativeSeparators(path("mark.bmp")),
                            QStringLiteral("--from"),
                            QStringLiteral("40,32"),
                            QStringLiteral("--to"),
                            QStringLiteral("140,72"),
                            QStringLiteral("--count")};
    const QString skin = QDir::toNativeSeparators(path("pilot's skin.bmp"));
    const auto line = [](QStringList words) { return shellLine(words, platformShell()); };

    Form1->kills->setText(QStringLiteral("3"));
    Form1->Copybatch1->trigger();
    ASSERT_EQ(desktop.clipboard.size(), 1u);
    EXPECT_EQ(desktop.clipboard.back(), line(plain + QStringList{QStringLiteral("3"), skin}));

    // Every setting changed, the count in hexadecimal.
    QTest::mouseClick(Form1->st1, Qt::LeftButton);
    QTest::mouseClick(Form1->reverse, Qt::LeftButton);
    QTest::mouseClick(Form1->mirror, Qt::LeftButton);
    Form1->brightness->setValue(13);
    QTest::mouseClick(Form1->stucture, Qt::LeftButton);
    QTest::mouseClick(Form1->PaintBox1, Qt::LeftButton, {}, {5, 6});
    const TColor picked = Form1->coulstruct->brushColor();
    ASSERT_EQ(picked, patternColor(35, 18));
    Form1->kills->setText(QStringLiteral(" $C"));
    Form1->Copybatch1->trigger();
    EXPECT_EQ(desktop.clipboard.back(),
              line(plain + QStringList{QStringLiteral("12"), QStringLiteral("--style"),
                                       QStringLiteral("staggered"), QStringLiteral("--reverse"),
                                       QStringLiteral("--mirror"), QStringLiteral("--brightness"),
                                       QStringLiteral("13"), QStringLiteral("--panel-line"),
                                       QStringLiteral("%1%2%3")
                                           .arg(picked.red(), 2, 16, QLatin1Char('0'))
                                           .arg(picked.green(), 2, 16, QLatin1Char('0'))
                                           .arg(picked.blue(), 2, 16, QLatin1Char('0'))
                                           .toUpper(),
                                       skin}));

    // A count the window refuses goes as typed, for the batch to refuse alike.
    Form1->kills->setText(QStringLiteral("seven"));
    Form1->Copybatch1->trigger();
    EXPECT_TRUE(desktop.clipboard.back().contains(QStringLiteral(" --count seven ")));
    EXPECT_TRUE(messages.empty());
}

} // namespace
