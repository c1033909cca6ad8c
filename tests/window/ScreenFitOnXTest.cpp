// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// The built program on an X server whose screen is too small for its window at its place: a
// 1600 x 1200 screen at a scale factor of 2 leaves 800 x 600 layout pixels, where the window
// (693 pixels wide and more than 600 high with its menu bar) is moved left until its right
// edge meets the screen's and up to the top, and keeps its size.

#include "window/XSession.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ScreenFitOnX, AWindowTooLargeForItsPlaceMovesOntoTheScreenAndKeepsItsSize) {
    const QString missing = missingXTools();
    ASSERT_TRUE(missing.isEmpty()) << "needs these X tools installed: " << missing.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    XSession x;
    ASSERT_TRUE(x.start(dir.filePath(QStringLiteral("xvfb.log")), QStringLiteral("1600x1200")));
    QProcessEnvironment environment = x.programEnvironment(dir.filePath(QStringLiteral("session")));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));

    ChildProcess program;
    program.process().setProcessEnvironment(environment);
    program.process().setProcessChannelMode(QProcess::ForwardedChannels);
    program.process().start(QStringLiteral(GORVIK_PROGRAM), {});
    ASSERT_TRUE(program.process().waitForStarted(10000));
    const std::optional<QString> window =
        x.waitForWindow(QStringLiteral("^paint your own victories$"), 20000);
    ASSERT_TRUE(window) << "no main window appeared";
    const std::optional<QRect> shown = x.geometry(*window);
    ASSERT_TRUE(shown);
    // Screen pixels: twice the layout's. No window manager draws a frame here.
    EXPECT_EQ(shown->width(), 2 * 693);
    EXPECT_GT(shown->height(), 2 * 581); // the menu bar above the client area
    EXPECT_EQ(shown->x() + shown->width(), 1600) << "the right edge on the screen's";
    EXPECT_EQ(shown->y(), 0);
}

} // namespace
