// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/Workers.h"

#include "platform/image/OperatingSystem.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#ifdef Q_OS_LINUX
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

// The threads kept from one call to the next run every task once, each with its own number, and
// a task's exception is raised by the call once all have ended, the threads serving on.
TEST(Workers, KeptThreadsRunEveryTaskOnceAndPassAnErrorOn) {
    for (int count : {1, 4, 2, 7, 7}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        std::vector<std::thread::id> threads(static_cast<std::size_t>(count));
        runWorkers(count, [&](int w) {
            ++runs[static_cast<std::size_t>(w)];
            threads[static_cast<std::size_t>(w)] = std::this_thread::get_id();
        });
        for (int w = 0; w < count; ++w)
            EXPECT_EQ(runs[static_cast<std::size_t>(w)], 1) << count << " tasks, task " << w;
        EXPECT_EQ(threads[0], std::this_thread::get_id());
        std::sort(threads.begin(), threads.end());
        EXPECT_EQ(std::unique(threads.begin(), threads.end()), threads.end());

        std::atomic<int> ended = 0;
        EXPECT_THROW(runWorkers(count,
                                [&](int w) {
                                    ++ended;
                                    if (w == count - 1) throw std::runtime_error("task failed");
                                }),
                     std::runtime_error);
        EXPECT_EQ(ended, count);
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

namespace {

// Starts `allowed` threads, then refuses as the system does when the process may have no more
// threads or no memory is left for a stack.
ThreadStart failingAfter(int allowed) {
    auto started = std::make_shared<int>(0);
    return [started, allowed](std::function<void()> body) {
        if ((*started)++ >= allowed)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::jthread(std::move(body));
    };
}

// Where the system gives fewer threads than asked for, or none, every task still runs once,
// and an error from one still reaches the caller.
TEST(Workers, TasksNoThreadTookRunOnTheCallingThread) {
    for (int allowed : {0, 1, 3, 7}) {
        SCOPED_TRACE(allowed);
        std::vector<int> runs(8);
        std::vector<std::thread::id> ranOn(8);
        runWorkers(
            8,
            [&](int task) {
                ++runs[static_cast<std::size_t>(task)];
                ranOn[static_cast<std::size_t>(task)] = std::this_thread::get_id();
            },
            failingAfter(allowed));
        EXPECT_EQ(runs, std::vector<int>(8, 1));
        const auto onCaller = std::count(ranOn.begin(), ranOn.end(), std::this_thread::get_id());
        EXPECT_EQ(onCaller, 8 - allowed);

        EXPECT_THROW(runWorkers(
                         8,
                         [](int task) {
                             if (task == 7) throw std::runtime_error("task 7");
                         },
                         failingAfter(allowed)),
                     std::runtime_error);
    }
}

} // namespace
