// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/PixelsInRun.h"
#include "support/CpuCodes.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

// Sets or clears an environment variable for the guard's life.
class ScopedVariable {
public:
    ScopedVariable(const char* name, bool set)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), before_(qgetenv(name)) {
        if (set)
            qputenv(name_, "1");
        else
            qunsetenv(name_);
    }
    ~ScopedVariable() {
        if (wasSet_)
            qputenv(name_, before_);
        else
            qunsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool wasSet_;
    QByteArray before_;
};

// GORVIK_BASELINE_CPU keeps a pass to the baseline code unless a choice is made, and a choice
// holds whatever the variable says; a pass picks the code so decided.
TEST(CpuDispatch, TheEnvironmentOrTheChoiceDecides) {
    const struct {
        const char* name;
        bool variableSet;
        std::optional<CpuCode> chosen;
        bool avx2;
    } cases[] = {
        {"nothing set", false, std::nullopt, true},
        {"the variable set", true, std::nullopt, false},
        {"the variable set, AVX2 chosen", true, CpuCode::Avx2, true},
        {"the baseline chosen", false, CpuCode::Baseline, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable variable("GORVIK_BASELINE_CPU", c.variableSet);
        const ScopedCpuCode chosen(c.chosen);
        const bool avx2 = c.avx2 && processorHasAvx2();
        EXPECT_EQ(avx2Wanted(), avx2);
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
