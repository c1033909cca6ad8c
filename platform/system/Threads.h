// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Starts a thread that runs `body`, or raises std::system_error (or std::bad_alloc) where the
// system refuses one: too many threads for the process's limit, or no memory for its stack.
using ThreadStart = std::function<std::jthread(std::function<void()> body)>;
std::jthread startSystemThread(std::function<void()> body);

// Threads kept to run the tasks of one call after another: a thread started and ended for each
// call costs its start, and its end gives back the pages of its stack, which interrupts every
// core that runs a thread of the process. The set belongs to one thread, which makes it, hands
// it to the work it shares out, and destroys it before it ends itself: the destructor tells its
// threads to end and joins them. Nothing of it is left to the end of a thread or of the process.
// Its threads are started through `start` as calls first need them, as many as the system
// gives; a call the system gave fewer threads to runs the tasks left over on the calling thread.
class WorkerSet {
public:
    explicit WorkerSet(ThreadStart start = startSystemThread);
    WorkerSet(const WorkerSet&) = delete;
    WorkerSet& operator=(const WorkerSet&) = delete;
    ~WorkerSet();

    // Runs task(1) to task(count - 1) on kept threads and task(0) here, then here the tasks no
    // thread took; returns when all have ended. The tasks must not raise.
    void run(int count, const std::function<void(int)>& task);

    // The threads started so far.
    int threads() const { return static_cast<int>(threads_.size()); }

private:
    struct Thread;
    ThreadStart start_;
    std::vector<std::unique_ptr<Thread>> threads_;
    std::atomic<bool> running_ = false;
};

// Runs `run(guarded)`, where guarded(i) runs task(i) and keeps what it raises, then raises again
// the exception of the lowest i that raised one, once every task has ended.
template <class Task, class Run> void runGuarded(int count, Task&& task, Run&& run) {
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(std::max(count, 1)));
    const std::function<void(int)> guarded = [&](int index) {
        try {
            task(index);
        } catch (...) {
            errors[static_cast<std::size_t>(index)] = std::current_exception();
        }
    };
    run(guarded);
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}

// Runs task(0) to task(count - 1) at once on the threads of `set`, task(0) on the calling
// thread. An exception from a task is raised again here once every task has ended, the lowest
// task's first.
template <class Task> void runOn(WorkerSet& set, int count, Task&& task) {
    runGuarded(count, task,
               [&](const std::function<void(int)>& guarded) { set.run(count, guarded); });
}

// The same on threads started through `start` for this call alone.
template <class Task>
void runOnNewThreads(int count, Task&& task, const ThreadStart& start = startSystemThread) {
    WorkerSet set(start);
    runOn(set, count, task);
}

// The threads one piece of pixel work (a census, a copy, a large picture's read) shares out to:
// `count` tasks, task 0 on the calling thread and the others on the kept threads of `set`, which
// the owner of the calling thread made for it (a job thread of the batch tool, the window); with
// no set (a test, a one-off measurement) on threads started for each call alone. A count alone
// converts to the latter.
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
