// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "FormFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

namespace {

using ScreenFitTest = FormFixture;

// The main window on the screen this run was given: the suites' own, and, as separate runs
// (tests/CMakeLists.txt), screens of 1600 x 1200 and 1920 x 1080 pixels at scale factors 1, 1.5
// and 2. It keeps its place where it fits, and is moved, never resized, where it does not.
TEST_F(ScreenFitTest, MainWindowKeepsItsPlaceWhereItFitsAndIsMovedWhereItDoesNot) {
    // Where an edge of the frame ends up.
    enum class Edge { Fixed, AgainstTheFarEnd, AtTheStart };
    const struct {
        QSize pixels;
        double scale;
        Edge left;
        Edge top;
    } cases[] = {
        {{1280, 1024}, 1, Edge::Fixed, Edge::Fixed},
        {{1600, 1200}, 1, Edge::Fixed, Edge::Fixed},
        {{1920, 1080}, 1, Edge::Fixed, Edge::Fixed},
        {{1600, 1200}, 1.5, Edge::Fixed, Edge::Fixed},               // 1067 x 800 layout pixels
        {{1920, 1080}, 1.5, Edge::Fixed, Edge::Fixed},               // 1280 x 720
        {{1600, 1200}, 2, Edge::AgainstTheFarEnd, Edge::AtTheStart}, // 800 x 600
        {{1920, 1080}, 2, Edge::Fixed, Edge::AtTheStart},            // 960 x 540
    };
    QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen->devicePixelRatio();
    // The layout pixels of the screen, scaled back, may be one pixel more than the screen's.
    const QSize pixels = (QSizeF(screen->geometry().size()) * scale).toSize();
    const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const auto& row) {
        return qFuzzyCompare(row.scale, scale) &&
               std::abs(row.pixels.width() - pixels.width()) < scale &&
               std::abs(row.pixels.height() - pixels.height()) < scale;
    });
    ASSERT_NE(c, std::end(cases)) << "no row for a screen of " << pixels.width() << " x "
                                  << pixels.height() << " pixels at " << scale;

    Form1->show();
    const QRect frame = Form1->frameGeometry();
    const QRect area = screen->availableGeometry();
    EXPECT_EQ(Form1->client->size(), QSize(693, 581));
    EXPECT_EQ(Form1->minimumSize(), Form1->maximumSize());
    const auto expectEdge = [](Edge edge, int start, int end, int fixed, int areaStart,
                               int areaEnd) {
        switch (edge) {
        case Edge::Fixed:
            EXPECT_EQ(start, fixed);
            break;
        case Edge::AgainstTheFarEnd:
            EXPECT_EQ(end, areaEnd);
            break;
        case Edge::AtTheStart:
            EXPECT_EQ(start, areaStart);
            break;
        }
    };
    {
        SCOPED_TRACE("left");
        expectEdge(c->left, frame.left(), frame.right(), 233, area.left(), area.right());
    }
    {
        SCOPED_TRACE("top");
        expectEdge(c->top, frame.top(), frame.bottom(), 94, area.top(), area.bottom());
    }
    // Whatever fits lies inside the area.
    if (frame.width() <= area.width()) {
        EXPECT_TRUE(frame.left() >= area.left() && frame.right() <= area.right());
    }
    if (frame.height() <= area.height()) {
        EXPECT_TRUE(frame.top() >= area.top() && frame.bottom() <= area.bottom());
    }
}

} // namespace
