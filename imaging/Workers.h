// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/system/Threads.h"

#include <cstdint>

class TBitmap;

// The number of threads the pixel work on an image of this many pixels is shared out to when
// `cores` cores are its own: a power of two, one per core up to 8 (the work is bound by memory
// beyond that), and 1 for an image too small to repay starting threads. Results never depend
// on it.
int workersFor(std::int64_t pixels, int cores);

// The workers of a bitmap whose pixel work has every usable core to itself, as the window's one
// skin has: the caller chooses this, the pixel work never looks at the machine on its own.
int workersWithAllCores(const TBitmap& bitmap);

// The threads one piece of pixel work shares out to: `count` tasks, task 0 on the calling
// thread and the others on the kept threads of `set`, which the owner of the calling thread
// made for it (a job thread of the batch tool, the window); with no set (a test, a one-off
// measurement) on threads started for each call alone. A count alone converts to the latter.
struct Workers {
    Workers(int tasks = 1) : count(tasks) {} // NOLINT(google-explicit-constructor)
    Workers(int tasks, WorkerSet& threads) : count(tasks), set(&threads) {}

    // The same set for another number of tasks.
    Workers withCount(int tasks) const {
        Workers other = *this;
        other.count = tasks;
        return other;
    }

    int count;
    WorkerSet* set = nullptr;
};

// Runs task(0) to task(workers.count - 1) at once, task(0) on the calling thread, and returns
// when all have ended. Where the system gives fewer threads, the calling thread runs the tasks
// left over after its own, one after another: every task runs, only later. An exception from a
// task is raised again here once every task has ended.
template <class Task> void runWorkers(const Workers& workers, Task&& task) {
    if (workers.set)
        runOn(*workers.set, workers.count, task);
    else
        runOnNewThreads(workers.count, task);
}
