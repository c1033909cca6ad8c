// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/Workers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

#if defined(__linux__)
#include <sched.h>

namespace {

// Puts the calling thread's CPU mask back when the test ends, also when an assertion cuts it
// short.
class AffinityRestorer {
public:
    AffinityRestorer() { sched_getaffinity(0, sizeof saved_, &saved_); }
    ~AffinityRestorer() { sched_setaffinity(0, sizeof saved_, &saved_); }
    const cpu_set_t& saved() const { return saved_; }

private:
    cpu_set_t saved_{};
};

// A thread pinned to one or two CPUs, as taskset pins a process, gets that many workers for a
// large image, however many the machine holds.
TEST(Workers, CountFollowsTheCpusTheThreadMayRunOn) {
    const AffinityRestorer restorer;
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &restorer.saved())) allowed.push_back(cpu);
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(usableCpuCount(), static_cast<int>(allowed.size()));

    for (std::size_t pinned = 1; pinned <= std::min<std::size_t>(2, allowed.size()); ++pinned) {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (std::size_t i = 0; i < pinned; ++i)
            CPU_SET(allowed[i], &mask);
        ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        EXPECT_EQ(usableCpuCount(), static_cast<int>(pinned));
    }
}

TEST(Workers, OneACoreUpToEightAsTheImageRepaysThem) {
    const std::tuple<std::int64_t, int, int> cases[] = {
        // pixels, cores, workers
        {4096 * 4096, 15, 8}, {4096 * 4096, 7, 4}, {4096 * 4096, 2, 2}, {4096 * 4096, 1, 1},
        {1024 * 1024, 15, 2}, {1024 * 1024, 1, 1}, {64 * 64, 15, 1},    {4096 * 4096, 0, 1},
    };
    for (const auto& [pixels, cores, workers] : cases)
        EXPECT_EQ(workersFor(pixels, cores), workers) << pixels << " pixels, " << cores << " cores";
}

} // namespace
#endif
