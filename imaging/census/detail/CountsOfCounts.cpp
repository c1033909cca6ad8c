// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/detail/CountsOfCounts.h"

#include <algorithm>
#include <functional>

// Merges tallies of counts, trims them from the top and finds the count at a rank. The list's
// values all exceed the table's indices, so both searches take the list first, then walk the table
// downwards.
void CountsOfCounts::dropGreatest(std::size_t n) {
    const std::size_t fromLarge = std::min(n, large_.size());
    std::nth_element(large_.begin(), large_.begin() + static_cast<std::ptrdiff_t>(fromLarge),
                     large_.end(), std::greater<>());
    large_.erase(large_.begin(), large_.begin() + static_cast<std::ptrdiff_t>(fromLarge));
    n -= fromLarge;
    // n is still above 0 here only if the list was emptied; an n beyond all entries just empties
    // the table.
    for (std::size_t count = small_.size(); n > 0 && count-- > 0;) {
        const std::size_t taken = std::min<std::size_t>(n, small_[count]);
        small_[count] -= static_cast<std::uint32_t>(taken);
        n -= taken;
    }
}

void CountsOfCounts::add(const CountsOfCounts& other) {
    for (std::size_t count = 0; count < small_.size(); ++count)
        small_[count] += other.small_[count];
    large_.insert(large_.end(), other.large_.begin(), other.large_.end());
}

std::int32_t CountsOfCounts::countOfRank(std::size_t rank) const {
    if (rank < large_.size()) {
        // Selecting reorders the list, so this const method works on a copy.
        std::vector<std::int32_t> large = large_;
        std::nth_element(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(rank),
                         large.end(), std::greater<>());
        return large[rank];
    }
    std::size_t seen = large_.size();
    for (std::int32_t count = kSmall - 1; count > 0; --count) {
        seen += small_[static_cast<std::size_t>(count)];
        // With no large counts, two 5s and one 3, rank 1 gives 5 (2 > 1) and rank 2 gives 3 (3 >
        // 2).
        if (seen > rank) return count;
    }
    return 0;
}
