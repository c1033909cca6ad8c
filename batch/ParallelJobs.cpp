// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/ParallelJobs.h"

#include "imaging/Workers.h"
#include "platform/image/BmpCodec.h"
#include "platform/system/RegularFile.h"

#include <algorithm>

namespace {

constexpr std::int64_t kBytesPerPixel = 4 + 1 + 16;
constexpr std::int64_t kFixedBytes = 16LL * 1024 * 1024;

} // namespace

std::int64_t estimatedJobBytes(std::int64_t pixels) {
    return pixels * kBytesPerPixel + kFixedBytes;
}

std::int64_t largestSkinPixels(const QStringList& skins) {
    std::int64_t largest = 0;
    for (const QString& skin : skins)
        largest = std::max(largest, skinPixels(skin));
    return largest;
}

std::int64_t skinPixels(const QString& skin) {
    try {
        TRegularFile file(skin); // opened for reading, or refused
        const QSize size = readBmpSize(file);
        return std::int64_t{size.width()} * size.height();
    } catch (const std::exception&) {
        return 0;
    }
}

CoreShare::CoreShare(int cores, int parallelJobs, int jobs)
    : free_(cores), openPlaces_(parallelJobs), notStarted_(jobs) {}

int CoreShare::take(std::int64_t pixels) {
    const int places = std::max(1, std::min(openPlaces_, notStarted_));
    const int taken = workersFor(pixels, std::max(1, free_ / places));
    free_ -= taken;
    --openPlaces_;
    --notStarted_;
    return taken;
}

void CoreShare::giveBack(int cores) {
    free_ += cores;
    ++openPlaces_;
}

int defaultParallelJobs(int jobs, std::int64_t largestSkinPixels, int cores, std::int64_t memory) {
    jobs = std::max(jobs, 1);
    std::int64_t count = std::min(jobs, cores);
    if (memory > 0) count = std::min(count, memory / 2 / estimatedJobBytes(largestSkinPixels));
    count = std::max<std::int64_t>(count, 1);
    // The jobs end in as many rounds with fewer workers, and the fewer threads of the process
    // contend less for its memory map: 16 jobs on 15 cores take 2 rounds of 8.
    const std::int64_t rounds = (jobs + count - 1) / count;
    return static_cast<int>(std::max<std::int64_t>((jobs + rounds - 1) / rounds, 1));
}
