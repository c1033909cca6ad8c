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

// Whether code compiled for AVX2 is to run: the processor has it, and GORVIK_BASELINE_CPU is not
// set in the environment, which keeps to the baseline code as on a processor without it (the
// tests compare the two). Asked once for a pass over many pixels, not for each.
inline bool avx2Wanted() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && !qEnvironmentVariableIsSet("GORVIK_BASELINE_CPU");
#else
    return false;
#endif
}
