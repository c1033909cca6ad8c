// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/system/ZeroedPages.h"

#include <algorithm>
#include <cstdint>
#include <memory>

// A value for each of the 2^24 colours 0x00BBGGRR, all zero at first. The memory comes from the
// system already zeroed and a page is only touched when one of its colours is, so a table for a
// few colours costs little more than its allocation.
//
// The slot of a colour has the low four bits of red, blue and green as its low twelve bits (the
// high four bits of red and the low four of blue trade places): the colours of one area of a
// skin, a base colour with a little grain, then share a few pages instead of spreading over
// one page per blue value.
template <class T> class ColorTable {
public:
    // `touch`: see allocateZeroedPages.
    explicit ColorTable(Touch touch = Touch::WriteFirst)
        : values_(static_cast<T*>(allocateZeroedPages(kBytes, touch))) {}

    static constexpr std::uint32_t slotOf(std::uint32_t c) {
        return (c & 0xF0FF0Fu) | ((c >> 12) & 0x0000F0u) | ((c << 12) & 0x0F0000u);
    }

    T& atSlot(std::uint32_t slot) { return values_.get()[slot]; }
    // Sets slots `first` to `end` - 1 to zero in one sweep: for a table whose colours fill
    // most of those slots, faster than clearing them one by one at random places.
    void zeroSlots(std::uint32_t first, std::uint32_t end) {
        std::fill(values_.get() + first, values_.get() + end, T{});
    }
    const T& atSlot(std::uint32_t slot) const { return values_.get()[slot]; }
    T& operator[](std::uint32_t color) { return atSlot(slotOf(color)); }

private:
    static constexpr std::size_t kColors = std::size_t(1) << 24;
    static constexpr std::size_t kBytes = kColors * sizeof(T);

    struct Free {
        void operator()(T* p) const { releaseZeroedPages(p, kBytes); }
    };
    std::unique_ptr<T, Free> values_;
};
