// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/PaintedColors.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

// The index-th of distinct colours spread over the whole range of values.
TColor spread(std::int32_t index) {
    return TColor(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(index) * 40503u & 0xFFFFFFu));
}

} // namespace

// A cleared set holds nothing and takes new colours afresh, whether it listed its few colours to
// clear their bits one by one or held more than it lists and gave its bits back.
TEST(PaintedColors, ClearedAfterFewOrManyColoursHoldsOnlyWhatIsAddedAfter) {
    for (const std::int32_t count : {1, 300, 5000, 70000}) {
        PaintedColors painted;
        for (std::int32_t i = 0; i < count; ++i)
            painted.add(spread(i));
        painted.add(spread(0)); // a colour added twice counts once
        ASSERT_EQ(painted.size(), count);
        painted.noteEveryColorOf(7);

        painted.clear();
        EXPECT_TRUE(painted.empty()) << count;
        EXPECT_FALSE(painted.holdsEveryColorOf(7)) << count;
        std::int32_t left = 0;
        for (std::int32_t i = 0; i < count; ++i)
            left += painted.contains(spread(i)) ? 1 : 0;
        EXPECT_EQ(left, 0) << count;

        painted.add(spread(0));
        painted.add(spread(count));
        EXPECT_EQ(painted.size(), 2) << count;
        EXPECT_TRUE(painted.contains(spread(0)) && painted.contains(spread(count))) << count;
        EXPECT_EQ(painted.contains(spread(count - 1)), count == 1) << count;
    }
}
