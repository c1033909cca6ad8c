// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/image/ZeroedPages.h"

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

    // Sets the bit; true when it was set already, and then nothing is written.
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
