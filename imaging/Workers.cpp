// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/Workers.h"

#include "platform/image/Bitmap.h"
#include "platform/system/OperatingSystem.h"

#include <algorithm>
#include <bit>

namespace {

// Derives a thread count from image size: one per full 2^19 pixels, capped by the cores and by 8,
// then rounded down to a power of two. 2,000,000 pixels on 6 cores allow 3, which becomes 2.
constexpr int kMostWorkers = 8;
constexpr std::int64_t kPixelsPerWorker = 1 << 19;

} // namespace

int workersWithAllCores(const TBitmap& bitmap) {
    return workersFor(std::int64_t{bitmap.width()} * bitmap.height(), usableCpuCount());
}

int workersFor(std::int64_t pixels, int cores) {
    const std::int64_t wanted =
        std::min({std::int64_t{cores}, pixels / kPixelsPerWorker, std::int64_t(kMostWorkers)});
    // Raised to 1 first, because `bit_floor` of 0 is 0.
    return static_cast<int>(
        std::bit_floor(static_cast<std::uint64_t>(std::max<std::int64_t>(wanted, 1))));
}
