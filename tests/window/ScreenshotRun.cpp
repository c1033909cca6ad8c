// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// The README's screenshot: the built program in a real X window paints seven marks on a skin
// given from outside, as a painter would, and the window is kept once the view shows them.
// tools/screenshot makes the skin and the mark and names them in GORVIK_SCREENSHOT_SKIN and
// GORVIK_SCREENSHOT_MARK, and the picture's file in GORVIK_SCREENSHOT.

#include "window/PaintingRunFixture.h"

namespace {

using namespace painting_run;

class ScreenshotRun : public PaintingRunFixture {};

TEST_F(ScreenshotRun, PaintsTheGivenSkinAndKeepsTheWindow) {
    const QString skinFile = qEnvironmentVariable("GORVIK_SCREENSHOT_SKIN");
    const QString markFile = qEnvironmentVariable("GORVIK_SCREENSHOT_MARK");
    ASSERT_FALSE(skinFile.isEmpty() || markFile.isEmpty() ||
                 qEnvironmentVariable("GORVIK_SCREENSHOT").isEmpty())
        << "GORVIK_SCREENSHOT_SKIN, GORVIK_SCREENSHOT_MARK and GORVIK_SCREENSHOT name the skin, "
           "the mark and the picture";
    const QImage skin = QImage(skinFile).convertToFormat(QImage::Format_RGB32);
    const QImage mark = QImage(markFile).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(skin.isNull()) << skinFile.toStdString();
    ASSERT_FALSE(mark.isNull()) << markFile.toStdString();
    ASSERT_GE(skin.width(), kView.width());
    ASSERT_GE(skin.height(), kView.height());
    // The view shows the skin's top-left corner, as much of it as it holds.
    const auto shown = [](const QImage& picture) { return picture.copy(QRect({}, kView.size())); };

    ASSERT_TRUE(
        startProgram(QStringLiteral(GORVIK_PROGRAM), {}, x_.programEnvironment(dir_.path())));
    ASSERT_TRUE(answerDialog(kSkinLoad, kOpenTitle, skinFile));
    ASSERT_TRUE(viewShows(shown(skin), "loaded"));
    ASSERT_TRUE(selectAndPaint(shown(skin), markFile, shown(paintedSkin(skin, mark))));
    keepScreenshotIfAsked();
}

} // namespace
