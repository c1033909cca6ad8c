// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// The built program in a real X window, driven by X input alone through one typical run: a FIFO
// refused, then load a skin (a file far longer than its picture), drag a selection, load a mark,
// choose a style and a count, paint, undo, paint again and save. The view on the screen and the
// saved file are compared with a painted skin worked out here from the layout rules.

#include "window/PaintingRunFixture.h"

#include <sys/stat.h>

namespace {

using namespace painting_run;

class PaintingRunTest : public PaintingRunFixture {
protected:
    ::testing::AssertionResult startProgram() {
        // Options Qt would act on, mirroring the window and changing its caption: the program
        // takes no command line, so everything below finds the window as laid out.
        return PaintingRunFixture::startProgram(QStringLiteral(GORVIK_PROGRAM),
                                                {QStringLiteral("-reverse"),
                                                 QStringLiteral("-qwindowtitle"),
                                                 QStringLiteral("another caption")},
                                                x_.programEnvironment(dir_.path()));
    }
};

TEST_F(PaintingRunTest, PaintUndoPaintAndSaveThroughXInput) {
    const QImage skin = makeSkin();
    const QImage mark = makeMark();
    const QImage painted = paintedSkin(skin, mark);
    ASSERT_TRUE(painted != skin);
    const QString skinFile = path("skin.bmp");
    const QString markFile = path("mark.bmp");
    const QString savedFile = path("saved.bmp");
    writeFile(skin, skinFile);
    writeFile(mark, markFile);
    // The skin file goes on for 2 GiB after its picture, which the load leaves unread.
    ASSERT_TRUE(QFile(skinFile).resize(qint64{2} << 30));
    const QString fifo = path("pipe.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    ASSERT_TRUE(startProgram());
    // A FIFO is refused at once instead of holding the window in open().
    ASSERT_TRUE(refusedInDialog(kSkinLoad, kOpenTitle, fifo));
    ASSERT_TRUE(answerDialog(kSkinLoad, kOpenTitle, skinFile));
    // The skin shows where the form's layout puts the view, so the points below are right.
    ASSERT_TRUE(viewShows(skin, "loaded"));

    ASSERT_TRUE(selectAndPaint(skin, markFile, painted));
    keepScreenshotIfAsked();
    ASSERT_TRUE(click(kUndo));
    ASSERT_TRUE(viewShows(viewOf(skin), "undone"));
    ASSERT_TRUE(click(kPaint));
    ASSERT_TRUE(viewShows(viewOf(painted), "painted-again"));

    ASSERT_TRUE(answerDialog(kSave, kSaveTitle, savedFile));
    ASSERT_TRUE(fileSettles(savedFile, 20000)) << "no saved file at " << savedFile.toStdString();
    // The palette window comes up with the save's colour census.
    ASSERT_TRUE(x_.waitForWindow(QLatin1Char('^') + kPaletteName + QLatin1Char('$'), 15000))
        << "no palette window after the save";
    ASSERT_TRUE(viewShows(viewOf(painted), "saved"));
    EXPECT_TRUE(program_.running()) << "the program ended after the save";

    expectEightBitFileOf(savedFile, painted);
}

// Ctrl+O opens the skin dialog; each wheel notch over the view pages a scroll bar, and the view
// follows the bar.
TEST_F(PaintingRunTest, CtrlOLoadsASkinAndTheWheelPagesTheView) {
    const QImage skin = makeSkin();
    const QString skinFile = path("skin.bmp");
    writeFile(skin, skinFile);
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(x_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window_,
                            QStringLiteral("key"), QStringLiteral("ctrl+o")})
                    .ok());
    ASSERT_TRUE(answerOpenedDialog(kOpenTitle, skinFile));
    ASSERT_TRUE(viewShows(skin, "loaded"));

    // X reports wheel notches as buttons: 4 and 5 up and down, 6 and 7 left and right.
    const struct {
        const char* name;
        QStringList input;
        QPoint bars;
    } steps[] = {
        {"wheel-down", {"click", "5"}, {0, 50}},
        {"shift-wheel-down", {"keydown", "shift", "click", "5", "keyup", "shift"}, {50, 50}},
        {"wheel-left", {"click", "6"}, {0, 50}},
        {"wheel-right", {"click", "7"}, {50, 50}},
        {"wheel-up", {"click", "4"}, {50, 0}},
    };
    const QPoint overView = inView(QPoint(kView.width() / 2, kView.height() / 2));
    ASSERT_TRUE(x_.xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                            QStringLiteral("--window"), window_, QString::number(overView.x()),
                            QString::number(overView.y())})
                    .ok());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(x_.xdotool(step.input).ok());
        const QRect shown(step.bars, skin.size() - QSize(step.bars.x(), step.bars.y()));
        ASSERT_TRUE(viewShows(skin.copy(shown), step.name));
    }
}

} // namespace
