// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/system/ZeroedPages.h"

#include <atomic>
#include <cstdint>
#include <memory>

// One bit for each of the 2^24 colour values (or colour-table slots), all clear at first. The
// 2 MiB come from the system already zeroed, so the pages of bits never set cost nothing.
class ColorBits {
public:
    ColorBits() : words_(static_cast<std::uint64_t*>(allocateZeroedPages(kBytes))) {}

    bool test(std::uint32_t value) const {
        return (words_.get()[value >> 6] >> (value & 63) & 1) != 0;
    }

    // Sets the bit; true when it was set already. The page's first touch is the write: a page
    // first read would be the system's zero page, and writing it afterwards takes it out of the
    // address cache of every core that runs a thread of the process. For bits set here and
    // there while other threads run (a painting run's colours in a squadron's process).
    bool set(std::uint32_t value) {
        const std::uint64_t bit = std::uint64_t{1} << (value & 63);
        return (std::atomic_ref(words_.get()[value >> 6]).fetch_or(bit, std::memory_order_relaxed) &
                bit) != 0;
    }

    // Clears the bit, for a table used again.
    void reset(std::uint32_t value) {
        words_.get()[value >> 6] &= ~(std::uint64_t{1} << (value & 63));
    }

    // Sets the bit; true when it was set already, and then nothing is written. For bits
    // tested over and over in a table of one thread's.
    bool testAndSet(std::uint32_t value) {
        std::uint64_t& word = words_.get()[value >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (value & 63);
        if ((word & bit) != 0) return true;
        word |= bit;
        return false;
    }

private:
    static constexpr std::size_t kWords = (std::size_t{1} << 24) / 64;
    static constexpr std::size_t kBytes = kWords * sizeof(std::uint64_t);

    struct Free {
        void operator()(std::uint64_t* p) const { releaseZeroedPages(p, kBytes); }
    };
    std::unique_ptr<std::uint64_t, Free> words_;
};
