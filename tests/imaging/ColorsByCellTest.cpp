// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/nearest/ColorsByCell.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// The layout of a set does not depend on the workers that made it, each setting the bits of its
// part of the list in blocks of its own, merged afterwards: every colour's bit, and the count of
// colours before every cell, the last cells included.
TEST(ColorsByCell, SameLayoutForAnyNumberOfWorkers) {
    std::mt19937 random(17);
    for (const int size : {0, 300, 1 << 18, 600'000}) {
        std::vector<TColor> colors;
        for (int i = 0; i < size; ++i)
            colors.push_back(TColor(std::uniform_int_distribution(0, 0xFFFFFF)(random)));
        colors.push_back(TColor(0x00FFFFFF)); // the last bit of the last cell
        auto colorOf = [](TColor color) { return color; };
        const ColorsByCell one(colors, colorOf);
        for (const int workers : {2, 3, 8}) {
            const ColorsByCell many(colors, colorOf, workers);
            ASSERT_TRUE(many.words == one.words) << size << " colours, " << workers << " workers";
            ASSERT_TRUE(many.colorsBefore == one.colorsBefore)
                << size << " colours, " << workers << " workers";
        }
        std::uint32_t counted = 0;
        for (std::size_t cell = 0; cell < one.words.size(); ++cell) {
            ASSERT_EQ(one.colorsBefore[cell], counted) << "cell " << cell;
            counted += static_cast<std::uint32_t>(std::popcount(one.words[cell]));
        }
        EXPECT_EQ(one.count(), counted);
        for (std::size_t i = 0; i < colors.size(); i += 101)
            ASSERT_TRUE(one.has(static_cast<std::uint32_t>(colors[i].value())));
    }
}

} // namespace
