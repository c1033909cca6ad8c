// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/ZeroedPages.h"

#include "platform/system/Errors.h"

#include <QtGlobal>
#include <cstdint>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

// Hands out zeroed memory, from mmap on Linux and calloc elsewhere, and throws rather than return
// null. For ReadFirst the Linux mapping is shared: reading a fresh private page maps the common
// zero page, and the first write then faults again.
void* allocateZeroedPages(std::size_t bytes, Touch touch) {
#ifdef Q_OS_LINUX
    const int sharing = touch == Touch::ReadFirst ? MAP_SHARED : MAP_PRIVATE;
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, sharing | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw EOutOfMemory(static_cast<std::int64_t>(bytes));
    return pages;
#else
    (void)touch;
    void* pages = std::calloc(bytes, 1);
    if (!pages) throw EOutOfMemory(static_cast<std::int64_t>(bytes));
    return pages;
#endif
}

void releaseZeroedPages(void* pages, std::size_t bytes) {
    if (!pages) return;
#ifdef Q_OS_LINUX
    // Needs the same byte count as the allocation.
    munmap(pages, bytes);
#else
    (void)bytes;
    std::free(pages);
#endif
}
