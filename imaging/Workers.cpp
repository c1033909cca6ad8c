// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/Workers.h"

#include "platform/image/Bitmap.h"

#include <algorithm>
#include <bit>
#include <new>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace {

constexpr int kMostWorkers = 8;
constexpr std::int64_t kPixelsPerWorker = 1 << 19;

} // namespace

int usableCpuCount() {
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
#elif defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return std::popcount(static_cast<std::uint64_t>(process));
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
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

std::jthread startSystemThread(std::function<void()> body) {
    return std::jthread(std::move(body));
}

std::vector<std::jthread> startThreads(int count, const std::function<void(int)>& body,
                                       const ThreadStart& start) {
    std::vector<std::jthread> threads;
    try {
        threads.reserve(static_cast<std::size_t>(std::max(count - 1, 0)));
        for (int index = 1; index < count; ++index)
            threads.push_back(start([body, index] { body(index); }));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return threads;
}
