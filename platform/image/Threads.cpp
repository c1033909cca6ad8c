// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/Threads.h"

#include <new>
#include <system_error>

// Hands out threads for a parallel run, where a refused thread shortens the returned list instead
// of raising an error.
std::jthread startSystemThread(std::function<void()> body) {
    return std::jthread(std::move(body));
}

std::vector<std::jthread> startThreads(int count, const std::function<void(int)>& body,
                                       const ThreadStart& start) {
    std::vector<std::jthread> threads;
    try {
        // The max keeps a count of 0 from becoming a huge size.
        threads.reserve(static_cast<std::size_t>(std::max(count - 1, 0)));
        for (int index = 1; index < count; ++index)
            threads.push_back(start([body, index] { body(index); }));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    // With 2 threads for a count of 5, bodies 3 and 4 are left to the caller.
    return threads;
}
