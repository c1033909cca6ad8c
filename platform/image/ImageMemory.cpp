// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/ImageMemory.h"

#include "platform/image/BmpHeaders.h"
#include "platform/system/HugePages.h"

#include <QtGlobal>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

// The bytes of a row as Qt lays it out: 32-bit aligned, as a BMP file's rows are.
qsizetype rowBytesOf(int width, QImage::Format format) {
    return bmp::paddedRowBytes(width, QImage::toPixelFormat(format).bitsPerPixel());
}

// The smallest image newImage refuses; none while no refusal lives.
std::atomic<qsizetype> refusedFrom = std::numeric_limits<qsizetype>::max();

bool refused(int width, int height, QImage::Format format) {
    const qsizetype from = refusedFrom;
    if (from == std::numeric_limits<qsizetype>::max() || width <= 0 || height <= 0) return false;
    const qsizetype rowBytes = rowBytesOf(width, format);
    return rowBytes > (from - 1) / height; // rowBytes * height >= from, without overflow
}

} // namespace

TImageMemoryRefusal::TImageMemoryRefusal(qsizetype bytes)
    : previous_(refusedFrom.exchange(bytes)) {}

TImageMemoryRefusal::~TImageMemoryRefusal() {
    refusedFrom = previous_;
}

// The blocks a thread's TKeptImageMemory keeps, shared with the images made from them: an image
// freed after the keeper ended gives its block back to the system.
struct TKeptImageMemory::Blocks {
    // One more block than the largest skin, its 8-bit copy and a converted copy need.
    static constexpr std::size_t kMostKept = 4;

    std::mutex guard;
    bool open = true;
    std::vector<std::pair<void*, std::size_t>> kept; // a block's memory and its bytes

    // The smallest kept block of at least `bytes` bytes, taken out, or {nullptr, 0} once every
    // kept block has gone back to the system.
    std::pair<void*, std::size_t> take(std::size_t bytes) {
        const std::lock_guard lock(guard);
        auto best = kept.end();
        for (auto block = kept.begin(); block != kept.end(); ++block)
            if (block->second >= bytes && (best == kept.end() || block->second < best->second))
                best = block;
        if (best == kept.end()) {
            for (const auto& block : kept)
                std::free(block.first);
            kept.clear();
            return {nullptr, 0};
        }
        const std::pair<void*, std::size_t> taken = *best;
        kept.erase(best);
        return taken;
    }

    void giveBack(void* memory, std::size_t bytes) {
        {
            const std::lock_guard lock(guard);
            if (open && kept.size() < kMostKept) {
                kept.emplace_back(memory, bytes);
                return;
            }
        }
        std::free(memory);
    }

    void close() {
        const std::lock_guard lock(guard);
        open = false;
        for (const auto& block : kept)
            std::free(block.first);
        kept.clear();
    }
};

namespace {

// The blocks of the keeper living on this thread, if one does; a plain pointer, which a thread
// ends without running any code for it.
thread_local const std::shared_ptr<TKeptImageMemory::Blocks>* threadBlocks = nullptr;

} // namespace

TKeptImageMemory::TKeptImageMemory()
    : blocks_(std::make_shared<Blocks>()), previous_(std::exchange(threadBlocks, &blocks_)) {}

TKeptImageMemory::~TKeptImageMemory() {
    threadBlocks = previous_;
    blocks_->close();
}

#ifdef Q_OS_LINUX
namespace {

// An image that holds one whole huge page saves 512 faults on it: a 1024 x 1024 skin's 4 MiB
// load 3 ms faster. A smaller one has none to fill.
constexpr qsizetype kSmallestHugeImage = qsizetype{kHugePageBytes};

void releaseMemory(void* memory) {
    std::free(memory);
}

// A block of a keeper's, held by an image.
struct HeldBlock {
    void* memory;
    std::size_t bytes;
    std::shared_ptr<TKeptImageMemory::Blocks> keeper;
};

void releaseHeld(void* held) {
    const std::unique_ptr<HeldBlock> block(static_cast<HeldBlock*>(held));
    block->keeper->giveBack(block->memory, block->bytes);
}

// The memory of the image in huge pages, or nothing where it is small or cannot be had.
QImage newHugePageImage(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0) return {};
    const qsizetype rowBytes = rowBytesOf(width, format);
    if (rowBytes > std::numeric_limits<qsizetype>::max() / height) return {};
    const qsizetype bytes = rowBytes * height;
    if (bytes < kSmallestHugeImage) return {};
    const std::shared_ptr<TKeptImageMemory::Blocks> none;
    const std::shared_ptr<TKeptImageMemory::Blocks>& keeper = threadBlocks ? *threadBlocks : none;
    auto [memory, blockBytes] =
        keeper ? keeper->take(static_cast<std::size_t>(bytes)) : std::pair<void*, std::size_t>{};
    if (!memory) {
        if (::posix_memalign(&memory, kHugePageBytes, static_cast<std::size_t>(bytes)) != 0)
            return {};
        blockBytes = static_cast<std::size_t>(bytes);
        preferHugePages(memory, blockBytes);
    }
    auto* held = keeper ? new (std::nothrow) HeldBlock{memory, blockBytes, keeper} : nullptr;
    QImage image = held ? QImage(static_cast<uchar*>(memory), width, height, rowBytes, format,
                                 releaseHeld, held)
                        : QImage(static_cast<uchar*>(memory), width, height, rowBytes, format,
                                 releaseMemory, memory);
    if (image.isNull()) {
        if (held)
            releaseHeld(held);
        else
            std::free(memory);
    }
    return image;
}

} // namespace
#endif

QImage newImage(int width, int height, QImage::Format format) {
    if (refused(width, height, format)) return {};
#ifdef Q_OS_LINUX
    QImage huge = newHugePageImage(width, height, format);
    if (!huge.isNull()) return huge;
#endif
    return QImage(width, height, format);
}
