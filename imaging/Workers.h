// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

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

// Starts a thread that runs `body`, or raises std::system_error (or std::bad_alloc) where the
// system refuses one: too many threads for the process's limit, or no memory for its stack.
using ThreadStart = std::function<std::jthread(std::function<void()> body)>;
std::jthread startSystemThread(std::function<void()> body);

// Starts threads running body(1), body(2) and so on up to body(count - 1), as many as the
// system gives: after the first it refuses, no more are tried. Returns those started, the one
// running body(i) at i - 1; the caller runs the bodies no thread took.
std::vector<std::jthread> startThreads(int count, const std::function<void(int)>& body,
                                       const ThreadStart& start = startSystemThread);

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
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(std::max(count, 1)));
    const std::function<void(int)> guarded = [&](int worker) {
        try {
            task(worker);
        } catch (...) {
            errors[static_cast<std::size_t>(worker)] = std::current_exception();
        }
    };
    if (start) {
        const std::vector<std::jthread> threads = startThreads(count, guarded, *start);
        guarded(0);
        for (int worker = static_cast<int>(threads.size()) + 1; worker < count; ++worker)
            guarded(worker);
    } else {
        WorkerThreads::ofThisThread().run(count, guarded);
    }
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}
template <class Task> void runWorkers(int count, Task&& task, const ThreadStart& start) {
    runWorkers(count, std::forward<Task>(task), &start);
}
