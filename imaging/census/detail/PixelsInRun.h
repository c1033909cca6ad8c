// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <cstddef>
#include <cstdint>

// Room past the end of a row that pixelsInRun may write into: it stores the places of a group of
// pixels at once, the ones that count and the ones that do not.
inline constexpr std::size_t kPixelsInRunSpare = 8;

// Writes to `places` the places x of the row's pixels (words whose low 24 bits are a colour)
// whose colour-table slot lies in firstSlot .. firstSlot + runSlots - 1, in order, and their
// slots to `pickedSlots`, and returns how many. Both have room for width + kPixelsInRunSpare.
using PixelsInRun = std::size_t (*)(const std::uint32_t* words, std::uint32_t width,
                                    std::uint32_t firstSlot, std::uint32_t runSlots,
                                    std::uint32_t* places, std::uint32_t* pickedSlots);

// The picking for this processor: eight pixels at a time where AVX2 code is to run
// (avx2Wanted), one at a time otherwise.
PixelsInRun pixelsInRunHere();
