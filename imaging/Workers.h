// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <cstdint>

class TBitmap;
#include <exception>
#include <thread>
#include <vector>

// The number of CPUs this process may run on: its affinity mask where the system has one (a
// process pinned with taskset to two cores gets 2, whatever the machine holds), else the
// number of hardware threads; at least 1.
int usableCpuCount();

// The number of threads the pixel work on an image of this many pixels is shared out to when
// `cores` cores are its own: a power of two, one per core up to 8 (the work is bound by memory
// beyond that), and 1 for an image too small to repay starting threads. Results never depend
// on it.
int workersFor(std::int64_t pixels, int cores);

// The workers of a bitmap whose pixel work has every usable core to itself, as the window's one
// skin has: the caller chooses this, the pixel work never looks at the machine on its own.
int workersWithAllCores(const TBitmap& bitmap);

// Runs task(0) to task(count - 1) at once, task(0) on the calling thread, and returns when all
// have ended. An exception from a task is raised again here once every task has ended.
template <class Task> void runWorkers(int count, Task&& task) {
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(count));
    auto guarded = [&](int worker) {
        try {
            task(worker);
        } catch (...) {
            errors[static_cast<std::size_t>(worker)] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (int worker = 1; worker < count; ++worker)
            threads.emplace_back(guarded, worker);
        guarded(0);
    }
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}
