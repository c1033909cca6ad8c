// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <cstddef>

// Memory for large tables, zeroed, that costs nothing until its pages are touched and goes back
// to the system when released. Taken from the system directly where it allows: the C
// allocator would hand out a table of a size it has seen freed before from its own heap,
// zeroed by writing every page, and keep it after the release.
// Raises EOutOfMemory with the size asked for when the memory cannot be had.
void* allocateZeroedPages(std::size_t bytes);
void releaseZeroedPages(void* pages, std::size_t bytes);
