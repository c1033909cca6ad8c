// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

// Starts a thread that runs `body`, or raises std::system_error (or std::bad_alloc) where the
// system refuses one: too many threads for the process's limit, or no memory for its stack.
using ThreadStart = std::function<std::jthread(std::function<void()> body)>;
std::jthread startSystemThread(std::function<void()> body);

// Starts threads running body(1), body(2) and so on up to body(count - 1), as many as the
// system gives: after the first it refuses, no more are tried. Returns those started, the one
// running body(i) at i - 1; the caller runs the bodies no thread took.
std::vector<std::jthread> startThreads(int count, const std::function<void(int)>& body,
                                       const ThreadStart& start = startSystemThread);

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

// Runs task(0) to task(count - 1) at once, task(0) on the calling thread and the others on
// threads started through `start` for this call alone; where the system gives fewer threads,
// the calling thread runs the tasks left over after its own, one after another. An exception
// from a task is raised again here once every task has ended, the lowest task's first.
template <class Task>
void runOnNewThreads(int count, Task&& task, const ThreadStart& start = startSystemThread) {
    runGuarded(count, task, [&](const std::function<void(int)>& guarded) {
        const std::vector<std::jthread> threads = startThreads(count, guarded, start);
        guarded(0);
        for (int index = static_cast<int>(threads.size()) + 1; index < count; ++index)
            guarded(index);
    });
}
