// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "BatchProgram.h"
#include "support/BmpFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Jobs that fail: each says why on its line, the others are still done, a failed job leaves no
// file, and the status is 1. A fault of a line's settings or output is found before any job
// runs, and its line names the line of the jobs file and the column.

namespace {

class BadJobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeBmp24(path("skin.bmp"), 60, 40, patternColor);
        writeBmp24(path("mark.bmp"), 14, 9, [](int x, int y) {
            return x + y == 0 ? TColor(0x00FF00FF) : TColor::fromRgb(9 * x, 20 * y, 77);
        });
        ASSERT_TRUE(writeBytes(path("text.bmp"), "not a picture"));
        ASSERT_TRUE(writeBytes(path("empty.bmp"), {}));
        ASSERT_TRUE(writeBytes(path("existing.bmp"), "kept"));
    }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    BatchRun run(const QStringList& arguments) { return runBatchProgram(arguments, dir.path()); }

    QTemporaryDir dir;
};

// When a job fails.
enum class Found { never, upFront, running };

struct BadLine {
    const char* line;    // the line of the jobs file
    std::string message; // what its job's line ends in; empty: the job is written
    const char* output;  // the file the job writes or must not write
    Found found = Found::upFront;
};

TEST_F(BadJobsTest, EachBadLineFailsWithItsMessageAndTheOthersAreWritten) {
    const QString missing = QDir::toNativeSeparators(path("none.bmp"));
    const std::string cannotOpen = cannotOpenMessage(missing).toStdString();
    const std::string notACount = "\" is not a number of marks (a whole number, at least 1)";
    const BadLine lines[] = {
        {"skin.bmp,3,first.bmp,,,", "", "first.bmp", Found::never},
        {"skin.bmp,3,o1.bmp,none.bmp,,", "mark: " + cannotOpen, "o1.bmp"},
        {"skin.bmp,3,o2.bmp,text.bmp,,", "mark: Stream read error", "o2.bmp"},
        {"none.bmp,3,o3.bmp,,,", cannotOpen, "o3.bmp", Found::running},
        {"empty.bmp,3,o4.bmp,,,", "error: no file loaded", "o4.bmp", Found::running},
        {"skin.bmp,0,o5.bmp,,,", "count: \"0" + notACount, "o5.bmp"},
        {"skin.bmp,x,o6.bmp,,,", "count: \"x" + notACount, "o6.bmp"},
        {"skin.bmp,-3,o7.bmp,,,", "count: \"-3" + notACount, "o7.bmp"},
        {"skin.bmp,3,o8.bmp,,\"50,30\",",
         "--mark (14 x 9) does not fit between from 50,30 and --to 59,39 (9 x 9): the mark must "
         "be narrower and lower than the selection",
         "o8.bmp"},
        {"skin.bmp,3,o9.bmp,,\"59,1\",", "from 59,1 is not above and to the left of --to 59,39",
         "o9.bmp"},
        {"skin.bmp,,o12.bmp,,,", "no count given (--count or a count column)", "o12.bmp"},
        {"skin.bmp,3,o13.bmp,empty.bmp,,", "mark: \"empty.bmp\" holds no picture", "o13.bmp"},
        {"skin.bmp,3,existing.bmp,,,",
         "the output \"existing.bmp\" exists (--overwrite replaces it)", "existing.bmp"},
        {"skin.bmp,3,skin.bmp,,,",
         "the output \"skin.bmp\" is an input; an input is never replaced", "skin.bmp"},
        {"skin.bmp,3,first.bmp,,,", "the output \"first.bmp\" is also the output of squadron.csv:2",
         "first.bmp"},
        {"skin.bmp,3,nofolder/o10.bmp,,,",
         "the folder of the output \"" + shown("nofolder/o10.bmp").toStdString() +
             "\" does not exist",
         "nofolder/o10.bmp"},
        {"skin.bmp,\"3,o11.bmp,,", "a quoted field is not closed on its line", "o11.bmp"},
        {"skin.bmp,3", "2 fields where the header names 6 columns", ""},
        {"skin.bmp,3,o14.bmp,,9;9,", "from: \"9;9\" is not X,Y", "o14.bmp"},
        {"skin.bmp,3,o15.bmp,,,best", "palette: \"best\" is not frequent or perceptual", "o15.bmp"},
        // A job that reads another's output, as its skin or its mark: both are refused, so
        // the result does not depend on which runs first.
        {"skin.bmp,3,chain.bmp,,,",
         "the output \"chain.bmp\" is read by squadron.csv:23 as its skin; a job never writes "
         "what another reads",
         "chain.bmp"},
        {"chain.bmp,3,o16.bmp,,,",
         "the skin \"chain.bmp\" is the output of squadron.csv:22; a job never reads another's "
         "output",
         "o16.bmp"},
        {"skin.bmp,3,m.bmp,,,",
         "the output \"m.bmp\" is read by squadron.csv:25 as its mark; a job never writes what "
         "another reads",
         "m.bmp"},
        {"skin.bmp,3,o17.bmp,m.bmp,,",
         "the mark \"m.bmp\" is the output of squadron.csv:24; a job never reads another's "
         "output",
         "o17.bmp"},
        // A name in Latin-1: the line cannot be read as it stands.
        {"skin.bmp,3,o18.bmp,m\xE9.bmp,,",
         "the line is not valid UTF-8, so its names cannot be read (save the jobs file as UTF-8)",
         "o18.bmp"},
        {"skin.bmp,7,last.bmp,,,", "", "last.bmp", Found::never},
    };
    QByteArray csv = "skin,count,output,mark,from,palette\n";
    for (const BadLine& line : lines)
        csv += QByteArray(line.line) + "\r\n";
    ASSERT_TRUE(writeBytes(path("squadron.csv"), csv));
    const QByteArray skin = fileBytes(path("skin.bmp"));
    const QStringList arguments{"--jobs", "squadron.csv", "--mark", "mark.bmp", "--from",
                                "1,1",    "--to",         "59,39",  "-j",       "3"};
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

    // A dry run reports the same faults, and the same jobs fail, and it writes nothing.
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "run");
        const BatchRun batch = run(arguments + (dryRun ? QStringList{"--dry-run"} : QStringList()));
        EXPECT_EQ(batch.status, 1);
        // The skin's colours are all different: each job written is followed by the palette
        // hint.
        QStringList printed = batch.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(printed.removeIf([](const QString& l) { return l.startsWith(u"    only "); }),
                  dryRun ? 0 : 2)
            << batch.errors.toStdString();
        ASSERT_EQ(printed.size(), std::ssize(lines) + 1) << batch.errors.toStdString();
        EXPECT_TRUE(printed.last().startsWith(
            QStringLiteral("26 jobs: 2 %1, 24 failed, ")
                .arg(dryRun ? QStringLiteral("would be written") : QStringLiteral("written"))))
            << printed.last().toStdString();
        // The faults found up front come first, before any job has run, without a counter.
        const qsizetype firstRun =
            std::find_if(printed.begin(), printed.end(),
                         [](const QString& l) { return l.startsWith(u'['); }) -
            printed.begin();
        for (int i = 0; i < std::ssize(lines); ++i) {
            const BadLine& line = lines[i];
            SCOPED_TRACE(line.line);
            const QString where = QStringLiteral("squadron.csv:%1: ").arg(i + 2);
            // A failure's line names its line of the jobs file; a written job's names its
            // output. Jobs end in any order, so a failure is never looked for by its output.
            const QString written = QString::fromLatin1(line.line).section(',', 0, 0) +
                                    QStringLiteral(" -> ") + QLatin1String(line.output);
            const auto found = std::find_if(printed.begin(), printed.end(), [&](const QString& l) {
                return line.found == Found::never ? l.contains(written) : l.contains(where);
            });
            ASSERT_NE(found, printed.end()) << where.toStdString();
            EXPECT_EQ(found - printed.begin() < firstRun, line.found == Found::upFront)
                << found->toStdString();
            if (line.found == Found::upFront) {
                EXPECT_TRUE(found->startsWith(where));
            }
            if (line.found == Found::never) {
                EXPECT_TRUE(
                    found->contains(dryRun ? QStringLiteral(" marks, 60 x 40, 8 bits")
                                           : QStringLiteral(" marks, 60 x 40, 256 colours kept, ")))
                    << found->toStdString();
                EXPECT_EQ(QFile::exists(path(line.output)), !dryRun);
            } else {
                // A message that stops before the system's words is checked up to them.
                const QString message = QString::fromStdString(line.message);
                EXPECT_TRUE(message.endsWith(u' ') ? found->contains(message)
                                                   : found->endsWith(message))
                    << found->toStdString();
                // No file of its own: its output was there before, or another job's.
                const bool another = std::any_of(std::begin(lines), std::end(lines), [&](auto& l) {
                    return l.found == Found::never && !strcmp(l.output, line.output);
                });
                if (*line.output != '\0' && !before.contains(QLatin1String(line.output)) &&
                    !another) {
                    EXPECT_FALSE(QFile::exists(path(line.output))) << line.output;
                }
            }
        }
        if (dryRun) {
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        }
    }
    EXPECT_EQ(fileBytes(path("existing.bmp")), QByteArray("kept"));
    EXPECT_EQ(fileBytes(path("skin.bmp")), skin);
    EXPECT_EQ(QDir(dir.path()).entryList({"*.tmp", ".*"}, QDir::Files | QDir::Hidden),
              QStringList()); // no half-written file left by the failed write
}

// A header the jobs cannot be read by: the file is refused as a whole and nothing is done, the
// command line's fault (status 2).
TEST_F(BadJobsTest, AJobsFileWithoutAUsableHeaderRunsNothing) {
    const std::pair<const char*, const char*> files[] = {
        {"skin,output\nskin.bmp,a.bmp\n", "line 1: the header line has no \"count\" column"},
        {"count,output\n3,a.bmp\n", "line 1: the header line has no \"skin\" column"},
        {"skin,count,colour\nskin.bmp,3,red\n", "line 1: unknown column \"colour\""},
        {"skin,count,count\nskin.bmp,3,4\n", "line 1: column \"count\" named twice"},
        {"\n\n", "no header line: the file is empty"},
    };
    for (const auto& [content, message] : files) {
        SCOPED_TRACE(content);
        ASSERT_TRUE(writeBytes(path("bad.csv"), content));
        const BatchRun batch =
            run({"--jobs", "bad.csv", "--mark", "mark.bmp", "--from", "1,1", "--to", "59,39"});
        EXPECT_EQ(batch.status, 2);
        EXPECT_TRUE(batch.errors.contains(QLatin1String(message))) << batch.errors.toStdString();
        EXPECT_FALSE(QFile::exists(path("a.bmp")));
        EXPECT_FALSE(QFile::exists(path("skin_marked.bmp")));
    }
    const BatchRun unreadable =
        run({"--jobs", "none.csv", "--mark", "mark.bmp", "--from", "1,1", "--to", "59,39"});
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_TRUE(unreadable.errors.contains(QStringLiteral("Cannot open file \"none.csv\"")))
        << unreadable.errors.toStdString();
}

// The jobs file takes the checks a skin takes: only a regular file is read (a device would feed
// the reader without end, a FIFO keep it waiting for good), and only up to a bounded size. A
// NUL character, which no path may hold, is refused where it stands: in the header nothing is
// done (status 2), in a line its job is left out (status 1).
TEST_F(BadJobsTest, TheJobsFileIsReadOnlyAsABoundedRegularFile) {
    const struct {
        const char* jobs;
        std::function<bool()> make; // makes the jobs file
        const char* message;
        int status = 2;
    } cases[] = {
#ifdef Q_OS_UNIX
        {"/dev/zero", [] { return true; },
         "gorvik-batch: File \"/dev/zero\" is not a regular file"},
        {"fifo.csv",
         [&] { return ::mkfifo(QFile::encodeName(path("fifo.csv")).constData(), 0600) == 0; },
         "gorvik-batch: File \"fifo.csv\" is not a regular file"},
#endif
        {"folder.csv", [&] { return QDir(dir.path()).mkdir("folder.csv"); },
         "gorvik-batch: File \"folder.csv\" is not a regular file"},
        {"huge.csv",
         [&] {
             QFile huge(path("huge.csv")); // sparse: no disk space taken
             return huge.open(QIODevice::WriteOnly) && huge.write("skin,count\n") > 0 &&
                    huge.resize((qint64{64} << 20) + 1);
         },
         "gorvik-batch: huge.csv: a jobs file may hold at most 64 MiB"},
        {"nul-header.csv",
         [&] {
             return writeBytes(path("nul-header.csv"),
                               QByteArray("skin,co") + '\0' + "unt\nskin.bmp,3\n");
         },
         "gorvik-batch: nul-header.csv: line 1: the header line: column 2 holds a NUL character"},
        {"nul-cell.csv",
         [&] {
             return writeBytes(path("nul-cell.csv"),
                               QByteArray("skin,count,output\nskin.bmp,3,a.bmp\nsk") + '\0' +
                                   "in.bmp,3,b.bmp\n");
         },
         "nul-cell.csv:3: column 1 (\"skin\") holds a NUL character\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        ASSERT_TRUE(c.make());
        const BatchRun batch =
            run({"--jobs", c.jobs, "--mark", "mark.bmp", "--from", "1,1", "--to", "59,39"});
        EXPECT_EQ(batch.status, c.status);
        EXPECT_TRUE(batch.errors.contains(QLatin1String(c.message))) << batch.errors.toStdString();
        EXPECT_FALSE(QFile::exists(path("b.bmp")));
    }
}

} // namespace
