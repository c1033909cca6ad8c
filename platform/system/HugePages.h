// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <cstddef>
#include <vector>

// The size of a huge page, where the system has them.
inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// Asks the system to give the untouched memory of `bytes` bytes from `memory` on its first touch
// in huge pages, where it has them: the whole huge pages inside it, as a huge page only partly
// used would count in full towards the memory the program takes. A first touch then costs one
// fault for each 2 MiB instead of each 4 KiB, which for a list of millions is most of the time
// it takes to fill it. Only advice: where the system says no, the memory has ordinary pages.
void preferHugePages(void* memory, std::size_t bytes);

// Makes room in `values` for `count` values, in huge pages where the room is new and large.
template <class T> void reserveInHugePages(std::vector<T>& values, std::size_t count) {
    if (count <= values.capacity()) return;
    values.reserve(count);
    preferHugePages(values.data(), count * sizeof(T));
}
