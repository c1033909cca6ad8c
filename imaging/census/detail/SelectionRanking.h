// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/Workers.h"
#include "imaging/census/detail/CountsOfCounts.h"
#include "imaging/census/pal.h"

#include <cstddef>
#include <span>
#include <vector>

// Puts the entries in the arrangement a selection sort on the count gives (greatest first, the
// chosen entry swapped into place): at each position, the first remaining entry of the
// greatest remaining count. Passes over all the entries are shared out to up to `workers`
// threads of their own.
void arrangeAsSelectionSort(std::span<TColorCount> entries, int workers = 1);

// Makes the first `wanted` steps of that selection sort only: the first `wanted` entries get
// their final places, and the others stand as those steps leave them, so that arranging them
// in turn completes the same arrangement. `counts`, when given, holds the entries' counts.
void arrangeFirst(std::span<TColorCount> entries, std::size_t wanted, int workers = 1,
                  const CountsOfCounts* counts = nullptr);

// Where each of the entries `followed` (indices into `entries`, in the order the arrangement
// starts from) stands when the selection sort comes to its count, that is once every entry of
// a greater count has its place. The entries of one count are placed in the order of these
// positions. The passes over all the entries are shared out to `workers`.
std::vector<std::size_t> positionsWhenTheirCountComes(std::span<const TColorCount> entries,
                                                      std::span<const std::size_t> followed,
                                                      const Workers& workers);
