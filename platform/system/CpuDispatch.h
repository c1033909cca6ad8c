// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The one CPU dispatch: the processor's level found once, the code every kernel runs (the BMP
// reader's row conversion, the census pick, the nearest search) decided by it, by
// GORVIK_BASELINE_CPU and by the tests' one override, chooseCpuCode.
#include <QtGlobal>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <type_traits>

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

// The processor's level, found once, the first time it is asked (the order of start-up code
// across files is not fixed, so not before): its vector units, and whether GORVIK_BASELINE_CPU
// was set in the environment then, which keeps every kernel to its baseline code as on a
// processor without them.
struct CpuLevel {
    bool ssse3 = false;
    bool avx2 = false;
    bool baselineAsked = false;
};

inline const CpuLevel& cpuLevel() {
    static const CpuLevel level = [] {
        CpuLevel found;
#if defined(__x86_64__) && defined(__GNUC__)
        __builtin_cpu_init();
        found.ssse3 = __builtin_cpu_supports("ssse3") != 0;
        found.avx2 = __builtin_cpu_supports("avx2") != 0;
#endif
        found.baselineAsked = qEnvironmentVariableIsSet("GORVIK_BASELINE_CPU");
        return found;
    }();
    return level;
}

inline bool processorHasAvx2() {
    return cpuLevel().avx2;
}

namespace cpudispatch {
// -1: as the environment says; otherwise the CpuCode chosen by chooseCpuCode.
inline std::atomic<int> chosen{-1};
// How often each code was picked, by CpuCode.
inline std::array<std::atomic<std::int64_t>, 2> picks{};
} // namespace cpudispatch

// Whether the kernels keep to their baseline code: as chooseCpuCode chose, or with no choice as
// the environment said (cpuLevel).
inline bool baselineWanted() {
    const int chosen = cpudispatch::chosen.load(std::memory_order_relaxed);
    if (chosen >= 0) return chosen == static_cast<int>(CpuCode::Baseline);
    return cpuLevel().baselineAsked;
}

// Whether code compiled for AVX2 is to run (the census pick, the nearest search): the build has
// it (kAvx2CodeBuilt), the processor has it and the baseline is not wanted. Asked once for a
// pass over many pixels, not for each.
inline bool avx2Wanted() {
    return kAvx2CodeBuilt && processorHasAvx2() && !baselineWanted();
}

// Whether SSSE3 code is to run (the BMP reader's row conversion): the processor has it and the
// baseline is not wanted.
inline bool ssse3Wanted() {
    return cpuLevel().ssse3 && !baselineWanted();
}

// Chooses the code to run whatever the environment says, or with none, leaves it to the
// environment again; returns the choice it replaces. The tests compare the two codes with it,
// the one override they have.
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

// A kernel built for AVX2 where the build has such code (GORVIK_AVX2_CODE), else none: the
// second argument of pickedKernel.
#ifdef GORVIK_AVX2_CODE
#define GORVIK_AVX2_KERNEL(kernel) (kernel)
#else
#define GORVIK_AVX2_KERNEL(kernel) nullptr
#endif

// Of a kernel built twice, the code a pass over many pixels runs, the pick noted: `avx2` where
// AVX2 code is wanted and `suits` says the input allows it, else `baseline`.
template <class Kernel>
Kernel pickedKernel(Kernel baseline, std::type_identity_t<Kernel> avx2, bool suits = true) {
    if (avx2 != nullptr && suits && avx2Wanted()) {
        notePicked(CpuCode::Avx2);
        return avx2;
    }
    notePicked(CpuCode::Baseline);
    return baseline;
}
