// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/system/CpuDispatch.h"

#include <gtest/gtest.h>
#include <vector>

// Runs the code under test on one code for the guard's life, whatever GORVIK_BASELINE_CPU says
// in the environment (with none, as it says), and gives the choice back when it ends, also when
// an assertion ends the test early.
class ScopedCpuCode {
public:
    explicit ScopedCpuCode(std::optional<CpuCode> code) : before_(chooseCpuCode(code)) {}
    ~ScopedCpuCode() { chooseCpuCode(before_); }
    ScopedCpuCode(const ScopedCpuCode&) = delete;
    ScopedCpuCode& operator=(const ScopedCpuCode&) = delete;

private:
    std::optional<CpuCode> before_;
};

// The codes this processor runs: AVX2 where it has it, and the baseline.
inline std::vector<CpuCode> cpuCodesHere() {
    if (processorHasAvx2()) return {CpuCode::Avx2, CpuCode::Baseline};
    return {CpuCode::Baseline};
}

inline const char* nameOf(CpuCode code) {
    return code == CpuCode::Avx2 ? "AVX2 code" : "baseline code";
}

// Counts the picks of one code from its making to `taken()`: a pass run under a ScopedCpuCode
// that has code of both kinds must pick the code chosen.
class PicksOf {
public:
    explicit PicksOf(CpuCode code) : code_(code), before_(timesPicked(code)) {}
    bool taken() const { return timesPicked(code_) > before_; }

private:
    CpuCode code_;
    std::int64_t before_;
};
