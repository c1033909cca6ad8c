// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/detail/PixelsInRun.h"

#include "support/CpuCodes.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// A colour's slot in the table, worked out here from its channels: the low four bits of red,
// then the low four of blue, green, the high four of red, the high four of blue. Swapping the two
// nibbles back, the colour of a slot is the slot of that slot.
std::uint32_t slotOfColor(std::uint32_t color) {
    const std::uint32_t red = color & 0xFF, green = color >> 8 & 0xFF, blue = color >> 16 & 0xFF;
    return (red & 0xF) | (blue & 0xF) << 4 | green << 8 | (red >> 4) << 16 | (blue >> 4) << 20;
}

std::vector<std::uint32_t> placesInRun(const std::vector<std::uint32_t>& words,
                                       std::uint32_t firstSlot, std::uint32_t runSlots) {
    std::vector<std::uint32_t> places;
    for (std::uint32_t x = 0; x < words.size(); ++x) {
        const std::uint32_t slot = slotOfColor(words[x] & 0x00FFFFFFu);
        if (slot >= firstSlot && slot - firstSlot < runSlots) places.push_back(x);
    }
    return places;
}

// Rows of every width around the eight-pixel groups, with the high bytes the direct formats leave
// set, against runs at both ends of the table, a run of one slot, an empty one and all of them;
// the processor's own picking and the baseline's.
TEST(PixelsInRun, PicksThePixelsOfTheRunInOrder) {
    struct Run {
        std::uint32_t firstSlot, runSlots;
    };
    const std::vector<Run> runs = {{0, 1 << 20},        {0xF00000, 1 << 20}, {0x123400, 256},
                                   {0x0ABCDE, 1},       {0x400000, 0},       {0, 1 << 24},
                                   {0x7FFF00, 0x800100}};
    std::mt19937 random(7);
    for (const CpuCode code : cpuCodesHere()) {
        SCOPED_TRACE(nameOf(code));
        const PicksOf picks(code);
        const PixelsInRun pixelsInRun = [&] {
            const ScopedCpuCode chosen(code);
            return pixelsInRunHere();
        }();
        EXPECT_TRUE(picks.taken());
        for (const Run& run : runs)
            for (std::uint32_t width = 0; width <= 41; ++width) {
                std::vector<std::uint32_t> words(width);
                for (std::uint32_t& word : words) {
                    // Mostly colours near the run, so every group has pixels in and out of it.
                    const auto near = static_cast<std::uint32_t>(run.firstSlot +
                                                                 random() % (run.runSlots + 3) - 1);
                    const auto slot =
                        static_cast<std::uint32_t>(random() % 3 == 0 ? random() : near) &
                        0x00FFFFFFu;
                    word = slotOfColor(slot) | (random() % 2 == 0 ? 0xFF000000u : 0);
                }
                std::vector<std::uint32_t> places(width + kPixelsInRunSpare),
                    pickedSlots(places.size());
                const std::size_t picked =
                    pixelsInRun(words.data(), width, run.firstSlot, run.runSlots, places.data(),
                                pickedSlots.data());
                places.resize(picked);
                pickedSlots.resize(picked);
                const std::vector<std::uint32_t> expected =
                    placesInRun(words, run.firstSlot, run.runSlots);
                ASSERT_EQ(places, expected)
                    << "run " << run.firstSlot << "+" << run.runSlots << ", width " << width;
                for (std::size_t i = 0; i < picked; ++i)
                    EXPECT_EQ(pickedSlots[i], slotOfColor(words[expected[i]] & 0x00FFFFFFu));
            }
    }
}

} // namespace
