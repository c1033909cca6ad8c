// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/Report.h"

#include <gtest/gtest.h>

namespace {

// The share of exact pixels in a job's line and its hint, for counts where a share taken as a
// fraction and multiplied by 100 falls just short of the whole percentage (0.29 * 100 is
// 28.999...), and at the hint's threshold of 80 %.
TEST(Report, ExactPixelsAsWholePercentRoundedDown) {
    const struct {
        std::int64_t held, total;
        int percent;
        bool hint;
    } cases[] = {
        {290'000, 1'000'000, 29, true},     {570'000, 1'000'000, 57, true},
        {580'000, 1'000'000, 58, true},     {799'999, 1'000'000, 79, true},
        {800'000, 1'000'000, 80, false},    {999'999, 1'000'000, 99, false},
        {1'000'000, 1'000'000, 100, false}, {0, 0, 100, false},
    };
    Job job;
    job.skinShown = QStringLiteral("alpha.bmp");
    job.outputShown = QStringLiteral("alpha_marked.bmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << " of " << c.total);
        JobOutcome outcome;
        outcome.written = true;
        outcome.width = c.total == 0 ? 0 : 1000;
        outcome.height = static_cast<int>(c.total / 1000);
        outcome.colorsKept = 256;
        outcome.exactPixels = c.held;
        EXPECT_TRUE(jobLine(1, 1, job, outcome, 8, false)
                        .contains(QStringLiteral(", 256 colours kept, %1 % of the pixels exact, ")
                                      .arg(c.percent)));
        const QString hint = paletteHint(job, outcome, 8, false);
        EXPECT_EQ(!hint.isEmpty(), c.hint) << hint.toStdString();
        if (c.hint) {
            EXPECT_TRUE(hint.startsWith(
                QStringLiteral("    only %1 % of the pixels of alpha.bmp ").arg(c.percent)))
                << hint.toStdString();
        }
    }
}

} // namespace
