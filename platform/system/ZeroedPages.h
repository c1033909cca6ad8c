// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <cstddef>

// Memory for large tables, zeroed, that costs nothing until its pages are touched and goes back
// to the system when released. Taken from the system directly where it allows: the C
// allocator would hand out a table of a size it has seen freed before from its own heap,
// zeroed by writing every page, and keep it after the release.
// Raises EOutOfMemory with the size asked for when the memory cannot be had.
//
// How a table's pages are first touched. A private page first read is the system's one zero
// page, which costs no memory, but writing it afterwards must take it out of the address cache
// of every core that runs a thread of the process, a round of interrupts to each: a table whose
// entries are read and then written (a count) takes its pages from memory shared with no one
// instead, where a page first read is already its own. A table read mostly where nothing is
// written keeps the zero page.
enum class Touch { WriteFirst, ReadFirst };
void* allocateZeroedPages(std::size_t bytes, Touch touch = Touch::WriteFirst);
void releaseZeroedPages(void* pages, std::size_t bytes);
