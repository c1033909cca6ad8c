// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/Threads.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>

std::jthread startSystemThread(std::function<void()> body) {
    return std::jthread(std::move(body));
}

// One kept thread: it waits for a task, runs it, says it is done, and waits again until it is
// told to end.
struct WorkerSet::Thread {
    std::mutex mutex;
    std::condition_variable changed;
    const std::function<void(int)>* task = nullptr; // the task to run, until it is done
    int worker = 0;
    bool ending = false;
    std::jthread thread; // started last, once the rest is there

    void serve() {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return task != nullptr || ending; });
            if (!task) return;
            lock.unlock();
            (*task)(worker);
            lock.lock();
            task = nullptr;
            changed.notify_all();
        }
    }
};

WorkerSet::WorkerSet(ThreadStart start) : start_(std::move(start)) {}

WorkerSet::~WorkerSet() {
    for (const std::unique_ptr<Thread>& thread : threads_) {
        {
            const std::lock_guard lock(thread->mutex);
            thread->ending = true;
        }
        thread->changed.notify_all();
        thread->thread.join();
    }
}

void WorkerSet::run(int count, const std::function<void(int)>& task) {
    // A task that shares its own part out again, its set's threads all busy, gets threads of its
    // own for that.
    if (running_.exchange(true)) {
        WorkerSet(start_).run(count, task);
        return;
    }
    struct Done {
        std::atomic<bool>& running;
        ~Done() { running = false; }
    } done{running_};
    const auto wanted = static_cast<std::size_t>(std::max(count - 1, 0));
    try {
        threads_.reserve(wanted); // so that a thread once started is always kept
        while (threads_.size() < wanted) {
            auto thread = std::make_unique<Thread>();
            thread->thread = start_([kept = thread.get()] { kept->serve(); });
            threads_.push_back(std::move(thread));
        }
    } catch (const std::system_error&) { // the system gives no more: fewer threads do it all
    } catch (const std::bad_alloc&) {
    }
    const std::size_t others = std::min(wanted, threads_.size());
    for (std::size_t t = 0; t < others; ++t) {
        Thread& thread = *threads_[t];
        const std::lock_guard lock(thread.mutex);
        thread.worker = static_cast<int>(t + 1);
        thread.task = &task;
        thread.changed.notify_all();
    }
    task(0);
    for (std::size_t worker = others + 1; worker < wanted + 1; ++worker)
        task(static_cast<int>(worker));
    for (std::size_t t = 0; t < others; ++t) {
        Thread& thread = *threads_[t];
        std::unique_lock lock(thread.mutex);
        thread.changed.wait(lock, [&] { return thread.task == nullptr; });
    }
}
