// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Marks a function to be compiled twice, for the baseline processor and for one with the POPCNT
// instruction, the one to run picked when the program starts: for the baseline, std::popcount
// is a call into the compiler's library, a loop over the bits. The pick needs the system
// loader's indirect functions, which only the Linux build has; elsewhere, and in the sanitizer
// builds, the baseline alone.
#include <QtGlobal>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

// (ThreadSanitizer is not set up yet when the loader runs the pick, which then crashes.)
#if defined(Q_OS_LINUX) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) &&      \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define GORVIK_WITH_POPCNT __attribute__((target_clones("popcnt", "default")))
#else
#define GORVIK_WITH_POPCNT
#endif

// The code a pass over many pixels runs: the baseline processor's, or code compiled for AVX2.
enum class CpuCode { Baseline, Avx2 };

// The one guard of where code compiled for AVX2 is built beside the baseline code: GCC's (or
// clang's) x86-64 builds, on Windows only where the assembler writes every aligned vector move
// as an unaligned one (GORVIK_UNALIGNED_VECTOR_MOVES, set by the build): MinGW's GCC spills
// 32-byte registers to stack slots that need not be 32-byte aligned.
#if defined(__x86_64__) && defined(__GNUC__) &&                                                    \
    (!defined(_WIN32) || defined(GORVIK_UNALIGNED_VECTOR_MOVES))
#define GORVIK_AVX2_CODE 1
inline constexpr bool kAvx2CodeBuilt = true;
#else
inline constexpr bool kAvx2CodeBuilt = false;
#endif

inline bool processorHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

namespace cpudispatch {
// -1: as the environment says; otherwise the CpuCode chosen by chooseCpuCode.
inline std::atomic<int> chosen{-1};
// How often each code was picked, by CpuCode.
inline std::array<std::atomic<std::int64_t>, 2> picks{};
} // namespace cpudispatch

// Whether code compiled for AVX2 is to run: the build has it (kAvx2CodeBuilt), the processor has
// it, and GORVIK_BASELINE_CPU is not
// set in the environment, which keeps to the baseline code as on a processor without it; or, once
// chooseCpuCode has chosen, the code chosen where the processor can run it. Asked once for a pass
// over many pixels, not for each.
inline bool avx2Wanted() {
    if (!kAvx2CodeBuilt) return false;
    const int chosen = cpudispatch::chosen.load(std::memory_order_relaxed);
    if (chosen >= 0) return chosen == static_cast<int>(CpuCode::Avx2) && processorHasAvx2();
    return processorHasAvx2() && !qEnvironmentVariableIsSet("GORVIK_BASELINE_CPU");
}

// Chooses the code to run whatever the environment says, or with none, leaves it to the
// environment again; returns the choice it replaces. The tests compare the two codes with it.
inline std::optional<CpuCode> chooseCpuCode(std::optional<CpuCode> code) {
    const int before = cpudispatch::chosen.exchange(code ? static_cast<int>(*code) : -1);
    return before < 0 ? std::nullopt : std::optional(static_cast<CpuCode>(before));
}

// Notes that a pass picked `code`, and how often each was picked, so the tests can tell that
// both were run.
inline void notePicked(CpuCode code) {
    cpudispatch::picks[static_cast<std::size_t>(code)].fetch_add(1, std::memory_order_relaxed);
}
inline std::int64_t timesPicked(CpuCode code) {
    return cpudispatch::picks[static_cast<std::size_t>(code)].load(std::memory_order_relaxed);
}
