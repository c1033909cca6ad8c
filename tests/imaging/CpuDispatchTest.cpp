// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/detail/PixelsInRun.h"
#include "support/CpuCodes.h"

#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

// A choice decides whatever GORVIK_BASELINE_CPU says; with none, the variable as the process
// found it (the suite runs once more with it set). A pass picks the code so decided, and the
// row conversion keeps to its baseline code with every other kernel.
TEST(CpuDispatch, TheChoiceOrTheEnvironmentDecides) {
    const bool variableSet = qEnvironmentVariableIsSet("GORVIK_BASELINE_CPU");
    const struct {
        const char* name;
        std::optional<CpuCode> chosen;
        bool baseline;
    } cases[] = {
        {"nothing chosen", std::nullopt, variableSet},
        {"AVX2 chosen", CpuCode::Avx2, false},
        {"the baseline chosen", CpuCode::Baseline, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedCpuCode chosen(c.chosen);
        EXPECT_EQ(baselineWanted(), c.baseline);
        const bool avx2 = !c.baseline && processorHasAvx2();
        EXPECT_EQ(avx2Wanted(), avx2);
        EXPECT_EQ(ssse3Wanted(), !c.baseline && cpuLevel().ssse3);
        const CpuCode expected = avx2 ? CpuCode::Avx2 : CpuCode::Baseline;
        const PicksOf picks(expected);
        pixelsInRunHere();
        EXPECT_TRUE(picks.taken());
    }
}

// Every x86-64 build has the AVX2 code beside the baseline, the Windows one too: without it the
// tests above would see only the baseline picked there and pass all the same.
TEST(CpuDispatch, EveryX86BuildHasTheAvx2Code) {
#ifdef __x86_64__
    EXPECT_TRUE(kAvx2CodeBuilt);
#endif
}

} // namespace
