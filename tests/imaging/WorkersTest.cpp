// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/Workers.h"

#include "platform/system/OperatingSystem.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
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

// The threads kept from one call to the next run every task once, each with its own number, and
// a task's exception is raised by the call once all have ended, the threads serving on. A set
// starts no more threads than its largest call needs.
TEST(Workers, KeptThreadsRunEveryTaskOnceAndPassAnErrorOn) {
    WorkerSet set;
    for (int count : {1, 4, 2, 7, 7}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        std::vector<std::thread::id> threads(static_cast<std::size_t>(count));
        runWorkers(Workers(count, set), [&](int w) {
            ++runs[static_cast<std::size_t>(w)];
            threads[static_cast<std::size_t>(w)] = std::this_thread::get_id();
        });
        for (int w = 0; w < count; ++w)
            EXPECT_EQ(runs[static_cast<std::size_t>(w)], 1) << count << " tasks, task " << w;
        EXPECT_EQ(threads[0], std::this_thread::get_id());
        std::sort(threads.begin(), threads.end());
        EXPECT_EQ(std::unique(threads.begin(), threads.end()), threads.end());

        std::atomic<int> ended = 0;
        EXPECT_THROW(runWorkers(Workers(count, set),
                                [&](int w) {
                                    ++ended;
                                    if (w == count - 1) throw std::runtime_error("task failed");
                                }),
                     std::runtime_error);
        EXPECT_EQ(ended, count);
    }
    EXPECT_EQ(set.threads(), 6);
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

// Where the system gives fewer threads than asked for, or none, every task still runs once,
// and an error from one still reaches the caller: on a kept set (asked again on its next call)
// and on threads started for one call.
TEST(Workers, TasksNoThreadTookRunOnTheCallingThread) {
    const auto kept = [](int allowed, const std::function<void(int)>& task) {
        WorkerSet set(failingAfter(allowed));
        runWorkers(Workers(8, set), task);
        runWorkers(Workers(8, set), task);
        return 2;
    };
    const auto oneCall = [](int allowed, const std::function<void(int)>& task) {
        runOnNewThreads(8, task, failingAfter(allowed));
        return 1;
    };
    const std::pair<const char*, std::function<int(int, const std::function<void(int)>&)>>
        facilities[] = {{"kept", kept}, {"one call", oneCall}};
    for (const auto& [name, run] : facilities)
        for (int allowed : {0, 1, 3, 7}) {
            SCOPED_TRACE(testing::Message() << name << ", " << allowed << " threads given");
            std::vector<std::atomic<int>> runs(8);
            std::vector<std::atomic<int>> onCaller(8);
            const std::thread::id caller = std::this_thread::get_id();
            const int calls = run(allowed, [&](int task) {
                ++runs[static_cast<std::size_t>(task)];
                if (std::this_thread::get_id() == caller)
                    ++onCaller[static_cast<std::size_t>(task)];
            });
            int ranOnCaller = 0;
            for (std::size_t task = 0; task < 8; ++task) {
                EXPECT_EQ(runs[task], calls) << "task " << task;
                ranOnCaller += onCaller[task];
            }
            EXPECT_EQ(ranOnCaller, calls * (8 - allowed));

            EXPECT_THROW(run(allowed,
                             [](int task) {
                                 if (task == 7) throw std::runtime_error("task 7");
                             }),
                         std::runtime_error);
        }
}

// Each owner of a set (a job thread) ends with every thread of its set already ended: the set's
// threads are joined when the owner destroys it, not left to the end of the owner's thread.
TEST(Workers, ASetsThreadsHaveEndedOnceItsOwnerDestroysIt) {
    constexpr int kOwners = 24, kAtOnce = 6;
    std::atomic<int> leftRunning = 0, started = 0;
    auto owner = [&] {
        auto running = std::make_shared<std::atomic<int>>(0);
        {
            WorkerSet set([&started, running](std::function<void()> body) {
                ++*running;
                ++started;
                return std::jthread([running, body = std::move(body)] {
                    body();
                    --*running;
                });
            });
            for (int job = 0; job < 3; ++job)
                runWorkers(Workers(4, set), [](int) {});
        }
        leftRunning += *running;
    };
    for (int round = 0; round < kOwners / kAtOnce; ++round) {
        std::vector<std::jthread> owners;
        for (int i = 0; i < kAtOnce; ++i)
            owners.emplace_back(owner);
    }
    EXPECT_EQ(leftRunning, 0);
    EXPECT_EQ(started, kOwners * 3); // each set kept its three threads for its three calls
}

} // namespace
