// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How many entries have each count: a table for the counts below 2^16 and a list of the greater
// ones, which a selection sort's first steps take their last count from without a pass over the
// entries.
class CountsOfCounts {
public:
    void add(std::int32_t count) {
        if (count < kSmall)
            ++small_[static_cast<std::size_t>(count < 0 ? 0 : count)];
        else
            large_.push_back(count);
    }
    // Takes out the `n` greatest counts: those of the entries a selection sort places first.
    void dropGreatest(std::size_t n);
    void add(const CountsOfCounts& other);
    // The count of rank `rank`, greatest first; 0 past the last.
    std::int32_t countOfRank(std::size_t rank) const;

private:
    static constexpr std::int32_t kSmall = 1 << 16;
    std::vector<std::uint32_t> small_ = std::vector<std::uint32_t>(kSmall);
    std::vector<std::int32_t> large_;
};
