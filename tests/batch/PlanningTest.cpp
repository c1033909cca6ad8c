// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "batch/Jobs.h"
#include "batch/JobsFile.h"
#include "batch/ParallelJobs.h"
#include "platform/system/OperatingSystem.h"
#include "support/BmpFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

TEST(JobsFile, FieldsSplitAsCsvQuotesThem) {
    const std::pair<const char*, QStringList> lines[] = {
        {"a,b,c", {"a", "b", "c"}},      {"a,,", {"a", "", ""}},
        {"\"10,20\",x", {"10,20", "x"}}, {"\"say \"\"hi\"\"\",\"\"", {"say \"hi\"", ""}},
        {" a , b", {" a ", " b"}},       {"", {""}},
    };
    for (const auto& [line, fields] : lines)
        EXPECT_EQ(std::get<QStringList>(csvFields(QString::fromUtf8(line))), fields) << line;
    for (const char* bad : {"\"open", "a\"b", "\"closed\"after", "x,\"y"})
        EXPECT_TRUE(std::holds_alternative<QString>(csvFields(QString::fromUtf8(bad)))) << bad;
}

TEST(JobsFile, LinesKeepTheirNumbersAndHeaderNamesAnyCase) {
    const auto table = std::get<JobsTable>(
        readJobsTable(QStringLiteral("\xFEFF Skin ,COUNT\r\n\r\na.bmp,1\nb.bmp\n\"c.bmp\",3")));
    EXPECT_EQ(table.columns, (QStringList{"skin", "count"}));
    ASSERT_EQ(table.lines.size(), 3u);
    EXPECT_EQ(table.lines[0].number, 3);
    EXPECT_EQ(table.lines[0].cells, (QStringList{"a.bmp", "1"}));
    EXPECT_EQ(table.lines[1].number, 4);
    EXPECT_FALSE(table.lines[1].fault.isEmpty());
    EXPECT_EQ(table.lines[2].cells, (QStringList{"c.bmp", "3"}));
}

TEST(Outputs, TheSuffixGoesBeforeTheSkinsBmp) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"alpha.bmp", "", "alpha_marked.bmp"},
        {"pilots/alpha.BMP", "", "pilots/alpha_marked.bmp"},
        {"alpha", "", "alpha_marked.bmp"},
        {"a.b.bmp", "", "a.b_marked.bmp"},
        {"pilots/alpha.bmp", "out", "out/alpha_marked.bmp"},
    };
    for (const auto& [skin, outDir, output] : cases)
        EXPECT_EQ(
            derivedOutput(QLatin1String(skin), QStringLiteral("_marked"), QLatin1String(outDir))
                .toStdString(),
            output);
}

TEST(ParallelJobs, OneACoreWhileHalfTheMemoryHoldsThem) {
    const std::int64_t gib = 1LL << 30;
    const std::int64_t big = 4096LL * 4096;
    EXPECT_EQ(defaultParallelJobs(15, 1024 * 1024, 15, 24 * gib), 15);
    EXPECT_EQ(defaultParallelJobs(16, 1024 * 1024, 15, 24 * gib), 8);  // 2 rounds either way
    EXPECT_EQ(defaultParallelJobs(31, 1024 * 1024, 15, 24 * gib), 11); // 3 rounds
    EXPECT_EQ(defaultParallelJobs(4, big, 15, 24 * gib), 4);
    EXPECT_EQ(defaultParallelJobs(16, big, 15, 2 * gib),
              static_cast<int>(gib / estimatedJobBytes(big)));
    EXPECT_EQ(defaultParallelJobs(16, big, 15, 100 << 20), 1);
    EXPECT_EQ(defaultParallelJobs(16, big, 6, 0), 6); // memory unknown
    EXPECT_GT(physicalMemoryBytes(), 0);
}

// The cores dealt to the jobs as they start: together the jobs running at once never hold more
// than there are, each as many as its skin's work shares out to, and a job that starts when
// others have ended gets the cores they gave back.
TEST(ParallelJobs, TheCoresAreDealtOutToTheJobsRunningAtOnce) {
    constexpr std::int64_t k1024 = 1024 * 1024, k4096 = 4096 * 4096;
    struct Case {
        int parallel, cores, jobs;
        std::int64_t pixels;
        std::vector<int> started; // the cores of the jobs started before any ends
    };
    const Case cases[] = {
        {1, 15, 4, k4096, {8}},
        {4, 15, 4, k4096, {2, 4, 4, 4}},
        {8, 15, 16, k1024, {1, 2, 2, 2, 2, 2, 2, 2}},
        {8, 15, 16, k4096, {1, 2, 2, 2, 2, 2, 2, 2}},
        {2, 15, 2, k4096, {4, 8}},
        {15, 15, 16, k4096, std::vector<int>(15, 1)},
        {3, 2, 3, k4096, {1, 1, 1}}, // more jobs at once than cores: one each
        {2, 4, 9, k4096, {2, 2}},
        {4, 15, 4, 64 * 64, {1, 1, 1, 1}}, // too small for a thread of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parallel << " at once, " << c.cores << " cores, "
                                        << c.jobs << " jobs of " << c.pixels << " pixels");
        CoreShare share(c.cores, c.parallel, c.jobs);
        std::vector<int> started;
        for (int j = 0; j < c.parallel; ++j)
            started.push_back(share.take(c.pixels));
        EXPECT_EQ(started, c.started);
        if (c.parallel <= c.cores) {
            EXPECT_LE(std::accumulate(started.begin(), started.end(), 0), c.cores);
        }
        // A job ending hands its cores to the next.
        share.giveBack(started.back());
        if (c.jobs > c.parallel) {
            EXPECT_EQ(share.take(c.pixels), started.back());
        }
    }
}

TEST(ParallelJobs, TheLargestSkinIsReadFromTheHeaders) {
    QTemporaryDir dir;
    writeBmp24(dir.filePath("wide.bmp"), 70, 20, patternColor);
    writeBmp24(dir.filePath("tall.bmp"), 30, 50, patternColor);
    ASSERT_TRUE(writeBytes(dir.filePath("text.bmp"), "not a picture"));
    EXPECT_EQ(largestSkinPixels({dir.filePath("wide.bmp"), dir.filePath("none.bmp"),
                                 dir.filePath("text.bmp"), dir.filePath("tall.bmp")}),
              30 * 50);
}

} // namespace
