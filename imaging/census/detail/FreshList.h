// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The colours a census meets first, in the order it meets them, and the list that keeps them.

#include "imaging/census/ColorScratch.h"
#include "platform/image/PixelWord.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace colorcount {

// Where the scan met a colour first, and the colour, in one number: the position (pixels
// before it in the scan) above the 24 bits of the colour. Ordered by position.
using Fresh = std::uint64_t;
constexpr Fresh freshAt(std::uint64_t position, std::uint32_t color) {
    return position << 24 | color;
}
constexpr std::uint32_t colorOf(Fresh fresh) {
    return static_cast<std::uint32_t>(fresh & kColorBits);
}

// A list that grows a chunk at a time and never moves what it holds, so a list of millions
// never needs room for twice its size while it grows. The chunks are those of a scratch, which
// keeps them for the next list. A list that outgrows its first chunk is a long one: the later
// chunks are asked for in huge pages.
class FreshList {
public:
    explicit FreshList(std::vector<Fresh*>& chunks) : chunks_(chunks) {}

    void push(Fresh fresh) {
        if ((size_ & kChunkMask) == 0 && (size_ >> kChunkBits) == chunks_.size()) {
            chunks_.push_back(nullptr);
            chunks_.back() = static_cast<Fresh*>(allocateZeroedPages(kChunkBytes));
            if (chunks_.size() > 1) preferHugePages(chunks_.back(), kChunkBytes);
        }
        chunks_[size_ >> kChunkBits][size_ & kChunkMask] = fresh;
        ++size_;
    }
    // Room for the chunks of this many entries, made ahead on the calling thread.
    void reserve(std::uint64_t entries) { chunks_.reserve((entries + kChunk - 1) / kChunk); }
    std::size_t size() const { return size_; }
    Fresh operator[](std::size_t i) const { return chunks_[i >> kChunkBits][i & kChunkMask]; }

    // The number of entries before `fresh`: the list is in increasing order.
    std::size_t countBelow(Fresh fresh) const {
        std::size_t low = 0, high = size_;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if ((*this)[middle] < fresh)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

private:
    static constexpr std::size_t kChunkBytes = ColorScratch::kListChunkBytes;
    static constexpr std::size_t kChunk = kChunkBytes / sizeof(Fresh);
    static constexpr int kChunkBits = std::countr_zero(kChunk);
    static constexpr std::size_t kChunkMask = kChunk - 1;

    std::vector<Fresh*>& chunks_;
    std::size_t size_ = 0;
};

} // namespace colorcount
