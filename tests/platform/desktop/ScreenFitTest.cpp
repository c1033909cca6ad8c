// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

// An area that does not start at the origin, as a screen right of another or below a top panel
// does, so that a fit against the origin instead of the area shows.
TEST(ScreenFit, AFrameStaysWhereItFitsAndIsMovedTheLeastWhereItDoesNot) {
    const QRect area(100, 30, 800, 570); // x 100 to 899, y 30 to 599
    const struct {
        const char* name;
        QRect frame;
        QPoint place;
    } cases[] = {
        {"inside", {233, 94, 500, 400}, {233, 94}},
        {"exactly the area", {100, 30, 800, 570}, {100, 30}},
        {"past the right edge", {500, 94, 500, 400}, {400, 94}},
        {"past the bottom edge", {233, 300, 500, 400}, {233, 200}},
        {"past both", {850, 590, 100, 50}, {800, 550}},
        {"left of the area and above it", {20, 0, 300, 200}, {100, 30}},
        {"wider than the area", {233, 94, 900, 400}, {100, 94}},
        {"taller than the area", {233, 94, 500, 700}, {233, 30}},
        {"larger both ways", {233, 94, 1000, 700}, {100, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitFrameInto(c.frame, area), c.place);
    }
}

} // namespace
