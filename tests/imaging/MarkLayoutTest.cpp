// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/detail/MarkLayout.h"

#include <QPoint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<QPoint> placed(const MarkLayout& layout, QSize skin) {
    std::vector<QPoint> marks;
    layOutMarks(layout, skin, [&](int x, int y) { marks.emplace_back(x, y); });
    return marks;
}

MarkLayout selection(std::int32_t count, int w, int h, bool reverse, bool staggered) {
    // From (10, 20) to (110, 60).
    return MarkLayout{count, 10, 20, 110, 60, w, h, reverse, staggered};
}

struct LayoutCase {
    std::string name;
    bool reverse, staggered;
    std::vector<QPoint> marks;
};

// Seven marks of 30 x 15 in a 100 x 40 selection: three to a row, three rows, the third row
// past the selection's edge, the odd row moved by 15.
TEST(MarkLayout, SevenMarksInAHundredByFortySelection) {
    const LayoutCase cases[] = {
        {"aligned",
         false,
         false,
         {{10, 20}, {40, 20}, {70, 20}, {10, 35}, {40, 35}, {70, 35}, {10, 50}}},
        {"staggered",
         false,
         true,
         {{10, 20}, {40, 20}, {70, 20}, {25, 35}, {55, 35}, {85, 35}, {10, 50}}},
        {"aligned reverse",
         true,
         false,
         {{80, 45}, {50, 45}, {20, 45}, {80, 30}, {50, 30}, {20, 30}, {80, 15}}},
        {"staggered reverse",
         true,
         true,
         {{80, 45}, {50, 45}, {20, 45}, {65, 30}, {35, 30}, {5, 30}, {80, 15}}},
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(placed(selection(7, 30, 15, c.reverse, c.staggered), QSize(300, 200)), c.marks)
            << c.name;
}

// The run as written, row after row until the count is used up, keeping the marks that overlap
// the skin; 64-bit so that nothing wraps.
std::vector<QPoint> referenceLayout(const MarkLayout& l, QSize skin) {
    std::vector<QPoint> marks;
    const std::int64_t w = l.markWidth, h = l.markHeight;
    std::int64_t remaining = l.count;
    for (std::int64_t r = 0; remaining > 0; ++r) {
        const std::int64_t n = std::min(remaining, (l.endX - l.startX) / w);
        for (std::int64_t k = 0; k < n; ++k) {
            const std::int64_t shift = (r % 2 == 1 && l.staggered) ? w / 2 : 0;
            const std::int64_t x =
                l.reverse ? l.endX - k * w - w - shift : l.startX + k * w + shift;
            const std::int64_t y = l.reverse ? l.endY - r * h - h : l.startY + r * h;
            if (x < skin.width() && x + w > 0 && y < skin.height() && y + h > 0)
                marks.emplace_back(static_cast<int>(x), static_cast<int>(y));
        }
        remaining -= n;
    }
    return marks;
}

// Selections inside, across and off every edge of the skin, with counts that end rows early
// or run far past the skin.
TEST(MarkLayout, SameMarksOnTheSkinAsTheFullRun) {
    std::mt19937 random(5);
    const QSize skin(40, 30);
    for (int round = 0; round < 2000; ++round) {
        MarkLayout layout;
        layout.markWidth = 1 + static_cast<int>(random() % 9);
        layout.markHeight = 1 + static_cast<int>(random() % 9);
        layout.startX = static_cast<int>(random() % 120) - 60;
        layout.startY = static_cast<int>(random() % 120) - 60;
        layout.endX = layout.startX + layout.markWidth + 1 + static_cast<int>(random() % 50);
        layout.endY = layout.startY + layout.markHeight + 1 + static_cast<int>(random() % 50);
        layout.count = 1 + static_cast<int>(random() % 200);
        layout.reverse = random() % 2;
        layout.staggered = random() % 2;
        ASSERT_EQ(placed(layout, skin), referenceLayout(layout, skin)) << "round " << round;
    }
}

// The largest count with one mark to a row: a column of 2^31 - 1 rows, of which only those on
// the skin are visited, from wherever the selection lies.
TEST(MarkLayout, LargestCountVisitsOnlyTheRowsOnTheSkin) {
    const QSize skin(64, 100);
    struct Case {
        std::string name;
        MarkLayout layout;
        std::vector<QPoint> first, last;
        std::size_t marks;
    } cases[] = {
        {"down from the selection",
         {INT32_MAX, 10, 20, 41, 60, 30, 15, false, false},
         {{10, 20}},
         {{10, 95}},
         6},
        {"up from the selection",
         {INT32_MAX, 10, 20, 41, 60, 30, 15, true, false},
         {{11, 45}},
         {{11, 0}},
         4},
        {"from far above the skin",
         {INT32_MAX, 0, -1'000'000'007, 31, -999'999'000, 30, 10, false, true},
         {{0, -7}},
         {{0, 93}},
         11},
        {"from far below, upwards",
         {INT32_MAX, 0, 3'000'000'000LL, 33, 3'000'000'010LL, 32, 5, true, true},
         {{1, 95}},
         {{-15, 0}},
         20},
        {"from below, downwards: nothing",
         {INT32_MAX, 0, 100, 31, 130, 30, 15, false, false},
         {},
         {},
         0},
    };
    for (const Case& c : cases) {
        const std::vector<QPoint> marks = placed(c.layout, skin);
        ASSERT_EQ(marks.size(), c.marks) << c.name;
        if (marks.empty()) continue;
        EXPECT_EQ(marks.front(), c.first[0]) << c.name;
        EXPECT_EQ(marks.back(), c.last[0]) << c.name;
    }
}

} // namespace
