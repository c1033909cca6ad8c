// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/Batch.h"
#include "platform/system/FileSizeLimit.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// No window and no display: Qt Core reads the arguments in the system's encoding, and the
// pixel work needs nothing of Qt Gui beyond its image classes.
int main(int argc, char* argv[]) {
    letWritesPastTheFileSizeLimitFail();
#if defined(__GLIBC__)
    // A squadron's jobs take and free blocks of the same sizes over and over: the C library
    // keeps what one job freed for the next rather than giving it back to the system, whose
    // fresh pages would fault in again (and in a process of many threads each release
    // interrupts every core that runs one of them). A block too large for that (a large skin's
    // pixels) still comes from the system and goes back. What is kept is each worker's one job.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // A thread's heap is made writable in whole (64 MiB, the most one holds) when the C library
    // first maps it, rather than a step at each growth: each step is a change to the process's
    // memory map, and while one is made every page fault of every thread of the process may
    // wait (a 16 x 1024 squadron made 80 such changes instead of 158, and the skin reads of its
    // first jobs mostly lost their waits of 5 to 11 ms). Only touched pages take memory.
    mallopt(M_TOP_PAD, 64 << 20);
#endif
#ifndef Q_OS_WIN
    // Qt reads the arguments as UTF-8: one whose bytes are not valid UTF-8 would reach the jobs
    // with those bytes replaced, and name no file or another.
    for (int i = 1; i < argc; ++i)
        if (QFile::encodeName(QFile::decodeName(argv[i])) != argv[i]) {
            std::fprintf(stderr,
                         "gorvik-batch: the argument \"%s\" is not valid UTF-8 and cannot be "
                         "read: rename the file it names\n",
                         QFile::decodeName(argv[i]).toLocal8Bit().constData());
            return kUsageError;
        }
#endif
    QCoreApplication application(argc, argv);
    return runBatch(QCoreApplication::arguments().mid(1));
}
