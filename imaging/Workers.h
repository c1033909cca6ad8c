// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/image/Threads.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class TBitmap;

// The number of threads the pixel work on an image of this many pixels is shared out to when
// `cores` cores are its own: a power of two, one per core up to 8 (the work is bound by memory
// beyond that), and 1 for an image too small to repay starting threads. Results never depend
// on it.
int workersFor(std::int64_t pixels, int cores);

// The workers of a bitmap whose pixel work has every usable core to itself, as the window's one
// skin has: the caller chooses this, the pixel work never looks at the machine on its own.
int workersWithAllCores(const TBitmap& bitmap);

// The threads that run the tasks of runWorkers called on one thread, kept for its next call: a
// thread started and ended for each call costs its start, and its end gives back the pages of
// its stack, which interrupts every core that runs a thread of the process. Each calling
// thread has threads of its own, started as its calls first need them (as many as the system
// gives) and ended with it.
class WorkerThreads {
public:
    static WorkerThreads& ofThisThread();

    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads();

    // Runs task(1) to task(count - 1) on kept threads and task(0) here, then here the tasks no
    // thread took; returns when all have ended. The tasks must not raise.
    void run(int count, const std::function<void(int)>& task);

private:
    struct Thread;
    std::vector<std::shared_ptr<Thread>> threads_;
};

// Runs task(0) to task(count - 1) at once, task(0) on the calling thread, and returns when all
// have ended: on the threads the calling thread keeps, or with `start` on threads started
// through it for this call alone. Where the system gives fewer threads, the calling thread runs
// the tasks left over after its own, one after another: every task runs, only later. An
// exception from a task is raised again here once every task has ended.
template <class Task> void runWorkers(int count, Task&& task, const ThreadStart* start = nullptr) {
    if (start)
        runOnNewThreads(count, task, *start);
    else
        runGuarded(count, task, [count](const std::function<void(int)>& guarded) {
            WorkerThreads::ofThisThread().run(count, guarded);
        });
}
template <class Task> void runWorkers(int count, Task&& task, const ThreadStart& start) {
    runWorkers(count, std::forward<Task>(task), &start);
}
