// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/Workers.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kMostWorkers = 8;
constexpr std::int64_t kPixelsPerWorker = 1 << 19;

} // namespace

int workersFor(std::int64_t pixels) {
    const auto cores = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
    const std::int64_t wanted =
        std::min({cores, pixels / kPixelsPerWorker, std::int64_t(kMostWorkers)});
    return static_cast<int>(
        std::bit_floor(static_cast<std::uint64_t>(std::max<std::int64_t>(wanted, 1))));
}
