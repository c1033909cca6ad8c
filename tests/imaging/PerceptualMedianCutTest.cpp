// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/detail/MedianCut.h"
#include "support/CpuCodes.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using namespace perceptual;

struct Weights {
    const char* name;
    std::int64_t heavy; // the weight of the corners and of a point in each cluster
    CpuCode fastest;    // what a processor with AVX2 takes for these weights
};

class PerceptualMedianCut : public testing::TestWithParam<Weights> {};

// Points in clusters over the whole space, the opponent axes' negative half and the far corners
// included, some of them heavy: up to 2^31 - 1 (the most the binning in vectors takes) or
// beyond. Every code this processor runs cuts them as the baseline code does, and a point of
// 2^31 or more keeps the baseline code.
TEST_P(PerceptualMedianCut, EveryCodeCutsAsTheBaseline) {
    std::mt19937_64 random(5);
    std::uniform_int_distribution<std::int32_t> lightness(0, 6400), opponent(-2800, 2800),
        spread(-90, 90);
    std::uniform_int_distribution<std::int64_t> weight(1, 90);
    Points points;
    const auto addPoint = [&](const Place& place, bool heavy) {
        points.place.push_back(place);
        points.weight.push_back(heavy ? GetParam().heavy : weight(random));
        points.dominant.push_back(TColor());
        points.dominantCount.push_back(1);
    };
    for (int cluster = 0; cluster < 60; ++cluster) {
        const Place centre{lightness(random), opponent(random), opponent(random)};
        for (int k = 0; k < 70; ++k)
            addPoint({std::clamp(centre[0] + spread(random), 0, 6400), centre[1] + spread(random),
                      centre[2] + spread(random)},
                     k == 0 && cluster % 4 == 0);
    }
    for (const Place& corner : {Place{0, -2800, -2800}, Place{6400, 2800, 2800},
                                Place{6400, -2800, 2800}, Place{0, 2800, -2800}})
        addPoint(corner, true);

    std::vector<Place> expected;
    {
        const ScopedCpuCode chosen(CpuCode::Baseline);
        expected = MedianCut(points).cut(255);
    }
    ASSERT_EQ(expected.size(), 255U);
    for (const CpuCode code : cpuCodesHere()) {
        SCOPED_TRACE(nameOf(code));
        const ScopedCpuCode chosen(code);
        const CpuCode taken = code == CpuCode::Avx2 ? GetParam().fastest : CpuCode::Baseline;
        const PicksOf picks(taken);
        EXPECT_EQ(MedianCut(points).cut(255), expected);
        EXPECT_TRUE(picks.taken()) << nameOf(taken) << " not taken";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , PerceptualMedianCut,
    testing::Values(Weights{"Light", 90, CpuCode::Avx2},
                    Weights{"Below2To31", (std::int64_t{1} << 31) - 1, CpuCode::Avx2},
                    Weights{"Past2To31", std::int64_t{1} << 31, CpuCode::Baseline}),
    [](const testing::TestParamInfo<Weights>& row) { return std::string(row.param.name); });

} // namespace

// Enough points for the halves of the first cut to be cut apart, in clusters of unequal sizes
// (one half needs more cuts than the other) and with repeated places (equally spread boxes):
// with any number of workers the boxes are those of one worker, in the same order, for any
// number of boxes wanted.
TEST(PerceptualMedianCutApart, HalvesCutAsTheWhole) {
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> lightness(0, 6400), opponent(-2800, 2800),
        spread(-200, 200), weight(1, 500);
    Points points;
    for (int cluster = 0; cluster < 90; ++cluster) {
        const Place centre{lightness(random), opponent(random), opponent(random)};
        const int size = cluster % 3 == 0 ? 1500 : 200;
        for (int k = 0; k < size; ++k) {
            const Place place = k % 10 == 9
                                    ? points.place.back()
                                    : Place{std::clamp(centre[0] + spread(random), 0, 6400),
                                            centre[1] + spread(random), centre[2] + spread(random)};
            points.place.push_back(place);
            points.weight.push_back(weight(random));
            points.dominant.push_back(TColor());
            points.dominantCount.push_back(1);
        }
    }
    ASSERT_GE(points.size(), std::size_t(1) << 15);
    for (const int wanted : {2, 3, 17, 255}) {
        const std::vector<Place> whole = MedianCut(points).cut(wanted, 1);
        ASSERT_EQ(whole.size(), static_cast<std::size_t>(wanted));
        for (const int workers : {2, 3}) {
            SCOPED_TRACE(testing::Message() << wanted << " boxes, " << workers << " workers");
            EXPECT_EQ(MedianCut(points).cut(wanted, workers), whole);
        }
    }
}
