// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Marks a function to be compiled twice, for the baseline processor and for one with the POPCNT
// instruction, the one to run picked when the program starts: for the baseline, std::popcount
// is a call into the compiler's library, a loop over the bits. The pick needs the system
// loader's indirect functions, which only the Linux build has; elsewhere, and in the sanitizer
// builds, the baseline alone.
#include <QtGlobal>

#if defined(Q_OS_LINUX) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) &&      \
    !defined(__SANITIZE_ADDRESS__)
#define GORVIK_WITH_POPCNT __attribute__((target_clones("popcnt", "default")))
#else
#define GORVIK_WITH_POPCNT
#endif
