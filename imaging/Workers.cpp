// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/Workers.h"

#include "platform/image/Bitmap.h"
#include "platform/image/OperatingSystem.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

constexpr int kMostWorkers = 8;
constexpr std::int64_t kPixelsPerWorker = 1 << 19;

} // namespace

// One kept thread: it waits for a task, runs it, says it is done, and waits again.
struct WorkerThreads::Thread {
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

WorkerThreads& WorkerThreads::ofThisThread() {
    thread_local WorkerThreads threads;
    return threads;
}

WorkerThreads::~WorkerThreads() {
    for (std::shared_ptr<Thread>& thread : threads_) {
        {
            const std::lock_guard lock(thread->mutex);
            thread->ending = true;
        }
        thread->changed.notify_all();
        endToldThread(thread->thread);
    }
}

void WorkerThreads::run(int count, const std::function<void(int)>& task) {
    const auto wanted = static_cast<std::size_t>(std::max(count - 1, 0));
    try {
        while (threads_.size() < wanted) {
            auto thread = std::make_shared<Thread>();
            // The thread holds its own share of its state: on Windows it may outlive this
            // object (see the destructor).
            thread->thread = startSystemThread([kept = thread] { kept->serve(); });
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

int workersWithAllCores(const TBitmap& bitmap) {
    return workersFor(std::int64_t{bitmap.width()} * bitmap.height(), usableCpuCount());
}

int workersFor(std::int64_t pixels, int cores) {
    const std::int64_t wanted =
        std::min({std::int64_t{cores}, pixels / kPixelsPerWorker, std::int64_t(kMostWorkers)});
    return static_cast<int>(
        std::bit_floor(static_cast<std::uint64_t>(std::max<std::int64_t>(wanted, 1))));
}
