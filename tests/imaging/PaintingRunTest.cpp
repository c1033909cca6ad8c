// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/PaintingRun.h"

#include "support/Pixels.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// A 4 x 3 mark: the key colour in the corner, red elsewhere but one blue pixel.
TBitmap smallMark() {
    TBitmap mark;
    mark.setSize(4, 3);
    mark.canvas().fillRect(0, 0, 4, 3, clRed);
    mark.setPixel(0, 0, clFuchsia);
    mark.setPixel(2, 1, clBlue);
    return mark;
}

PaintingRun runOver(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                    std::int32_t count) {
    PaintingRun run;
    run.startX = x1;
    run.startY = y1;
    run.endX = x2;
    run.endY = y2;
    run.count = count;
    return run;
}

TEST(PaintingRun, MarkFitsOnlyASelectionWiderAndHigherThanItself) {
    const TBitmap mark = smallMark();
    const struct {
        PaintingRun run;
        bool fits;
    } cases[] = {
        {runOver(0, 0, 5, 4, 1), true},       {runOver(0, 0, 4, 4, 1), false},
        {runOver(0, 0, 5, 3, 1), false},      {runOver(5, 4, 0, 0, 1), false},
        {runOver(-10, -10, -5, -6, 1), true}, {runOver(0, 0, 1 << 30, 1 << 30, 1), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(markFitsSelection(mark, c.run), c.fits)
            << c.run.startX << "," << c.run.startY << " to " << c.run.endX << "," << c.run.endY;
    EXPECT_FALSE(markFitsSelection(TBitmap(), runOver(0, 0, 100, 100, 1)));
}

// Two marks to a row, five marks, from (6, 4): the third row lies below a 16 x 10 skin, so four
// marks are painted, and the one painting function sees them in the order of the run.
TEST(PaintingRun, PaintsTheMarksThatReachTheSkinAndRecordsTheirColours) {
    const TBitmap mark = smallMark();
    const PaintingRun run = runOver(6, 4, 15, 8, 5);
    TBitmap skin;
    skin.setSize(16, 10);
    PaintedColors painted;
    EXPECT_EQ(paintMarks(skin, mark, run, &painted), 4);
    TBitmap expected;
    expected.setSize(16, 10);
    std::vector<std::pair<int, int>> places;
    EXPECT_EQ(paintMarks(expected, mark, run, nullptr,
                         [&](int x, int y) {
                             places.emplace_back(x, y);
                             paintRunMark(expected, x, y, mark, run, nullptr);
                         }),
              4);
    EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{6, 4}, {10, 4}, {6, 7}, {10, 7}}));
    EXPECT_EQ(pixelsOf(skin), pixelsOf(expected));
    EXPECT_EQ(skin.pixel(6, 4), clWhite) << "key colour left out";
    EXPECT_EQ(skin.pixel(8, 5), clBlue);
    EXPECT_EQ(painted.size(), 2u);
    EXPECT_TRUE(painted.contains(clRed) && painted.contains(clBlue));
}

// Reversed, mirrored and darkened over panel lines: the one-mark painting follows the run.
TEST(PaintingRun, EachMarkIsTurnedAndDarkenedAsTheRunSays) {
    const TBitmap mark = smallMark();
    PaintingRun run = runOver(0, 0, 5, 4, 1);
    run.reverse = true;
    run.panelLines = PanelLines{true, TColor(0x101010)};
    TBitmap skin;
    skin.setSize(4, 3);
    skin.canvas().fillRect(0, 0, 4, 3, clBlack);
    paintRunMark(skin, 0, 0, mark, run, nullptr);
    // Half a turn takes the blue pixel from (2, 1) to (1, 1); over black it is halved.
    EXPECT_EQ(skin.pixel(1, 1), TColor(clBlue.value() / 2));
    EXPECT_EQ(skin.pixel(3, 2), clBlack) << "the key pixel lands in the far corner";
}

} // namespace
