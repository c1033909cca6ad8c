// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/detail/KMeans.h"
#include "support/CpuCodes.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using namespace perceptual;

// Points in clusters over the whole space and at its far corners, entries among them with
// repeats (ties go to the first) and some on points themselves: after a pass each point is with
// the entry a search over every entry finds, and each entry's cluster sums its points, on every
// code this processor runs and with any number of workers.
TEST(PerceptualKMeans, EachPointGoesToItsNearestEntry) {
    std::mt19937 random(3);
    std::uniform_int_distribution<std::int32_t> lightness(0, 6400), opponent(-2800, 2800),
        spread(-150, 150), weight(1, 90);
    Points points;
    const auto addPoint = [&](const Place& place) {
        points.place.push_back(place);
        points.weight.push_back(weight(random));
        points.dominant.push_back(TColor());
        points.dominantCount.push_back(1);
    };
    for (int cluster = 0; cluster < 40; ++cluster) {
        const Place centre{lightness(random), opponent(random), opponent(random)};
        for (int k = 0; k < 130; ++k)
            addPoint({centre[0] + spread(random), centre[1] + spread(random),
                      centre[2] + spread(random)});
    }
    addPoint({0, -2800, -2800});
    addPoint({6400, 2800, 2800});
    addPoint({6400, -2800, 2800});

    std::vector<Entry> entries;
    for (int e = 0; e < 256; ++e) {
        if (e % 5 == 4) {
            entries.push_back(entries[static_cast<std::size_t>(e / 2)]); // a repeat
        } else if (e % 7 == 3) {
            entries.push_back({points.place[random() % points.size()], false, false, TColor()});
        } else {
            entries.push_back({Place{lightness(random), opponent(random), opponent(random)}, false,
                               false, TColor()});
        }
    }
    entries[255].place = {6400, 2800, -2800};

    std::vector<std::uint16_t> nearest(points.size());
    std::vector<std::int64_t> weightOf(entries.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
        std::size_t best = 0;
        for (std::size_t e = 1; e < entries.size(); ++e)
            if (squaredDistance(points.place[p], entries[e].place) <
                squaredDistance(points.place[p], entries[best].place))
                best = e;
        nearest[p] = static_cast<std::uint16_t>(best);
        weightOf[best] += points.weight[p];
    }
    for (const CpuCode code : cpuCodesHere())
        for (const int workers : {1, 3}) {
            SCOPED_TRACE(testing::Message() << nameOf(code) << ", " << workers << " workers");
            const ScopedCpuCode chosen(code);
            const PicksOf picks(code);
            std::vector<Entry> moved = entries;
            Means means(points, moved, workers);
            means.pass();
            EXPECT_TRUE(picks.taken());
            EXPECT_EQ(means.nearest(), nearest);
            for (std::size_t e = 0; e < entries.size(); ++e)
                EXPECT_EQ(means.clusters()[e].weight, weightOf[e]) << "entry " << e;
        }
}

} // namespace
