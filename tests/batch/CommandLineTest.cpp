// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "BatchProgram.h"
#include "batch/Batch.h"
#include "platform/image/Bitmap.h"
#include "platform/system/OperatingSystem.h"
#include "support/BmpFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtGlobal>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeBmp24(path("mark.bmp"), 8, 5, [](int x, int y) {
            return x + y == 0 ? TColor(0x00FF00FF) : TColor::fromRgb(30 * x, 40 * y, 200);
        });
        for (int i = 0; i < 8; ++i)
            writeBmp24(path(QStringLiteral("pilot%1.bmp").arg(i)), 40 + 9 * i, 30 + 5 * i,
                       [i](int x, int y) { return patternColor(x + 3 * i, y * (i + 1)); });
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    BatchRun run(const QStringList& arguments) { return runBatchProgram(arguments, dir.path()); }

    // Every file of the folder, by name.
    std::map<QString, QByteArray> filesIn(const QString& folder) const {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(path(folder)).entryList(QDir::Files))
            files[name] = fileBytes(path(folder + QLatin1Char('/') + name));
        return files;
    }

    QTemporaryDir dir;
};

TEST_F(CommandLineTest, HelpAndVersionPrintAndSucceed) {
    const BatchRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--mark",
                               "--from",
                               "--to",
                               "--count",
                               "--style",
                               "--reverse",
                               "--mirror",
                               "--brightness",
                               "--panel-line",
                               "--output",
                               "--suffix",
                               "--out-dir",
                               "--jobs",
                               "--bits",
                               "-j N",
                               "--overwrite",
                               "--dry-run",
                               "--quiet",
                               "--palette frequent|perceptual",
                               "Exit status"})
        EXPECT_TRUE(help.output.contains(QLatin1String(option))) << option;
    const BatchRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^gorvik-batch \\d+\\.\\d+(\\.\\d+)?\n$"))
                    .match(version.output)
                    .hasMatch())
        << version.output.toStdString();
}

// A command line that is wrong does nothing and says why, with status 2.
TEST_F(CommandLineTest, UsageErrorsDoNothing) {
    const QStringList good{"--mark", "mark.bmp", "--from", "1,1", "--to", "39,29", "--count", "2"};
    const std::pair<QStringList, QString> cases[] = {
        {good + QStringList{"--bogus", "pilot0.bmp"}, "unknown option --bogus"},
        {good + QStringList{"pilot0.bmp", "--from"}, "--from needs a value"},
        {good + QStringList{"--from", "1;1", "pilot0.bmp"}, "--from: \"1;1\" is not X,Y"},
        {good + QStringList{"--brightness", "20", "pilot0.bmp"},
         "--brightness: \"20\" is not 1 to 19"},
        {good + QStringList{"--style", "diagonal", "pilot0.bmp"}, "is not aligned or staggered"},
        {good + QStringList{"--panel-line", "12345", "pilot0.bmp"}, "is not a colour RRGGBB"},
        {good + QStringList{"--bits", "16", "pilot0.bmp"}, "--bits: \"16\" is not 8 or 24"},
        {good + QStringList{"--palette", "best", "pilot0.bmp"},
         "--palette: \"best\" is not frequent or perceptual"},
        {good + QStringList{"-j", "0", "pilot0.bmp"}, "-j: \"0\" is not a number of jobs"},
        {good + QStringList{"-j", "1025", "pilot0.bmp"}, "-j: \"1025\" is not a number of jobs"},
        {good + QStringList{"--reverse=1", "pilot0.bmp"}, "--reverse takes no value"},
        {good, "no skin given"},
        {QStringList{"--from", "1,1", "--to", "9,9", "--count", "2", "pilot0.bmp"},
         "--mark is required"},
        {QStringList{"--mark", "mark.bmp", "--from", "1,1", "--to", "9,9", "pilot0.bmp"},
         "--count is required"},
        {good + QStringList{"pilot0.bmp", "pilot1.bmp", "--output", "x.bmp"},
         "--output names the output of one skin"},
        {good + QStringList{"--jobs", "a.csv", "--output", "x.bmp"}, "--output names one skin"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const BatchRun batch = run(arguments);
        EXPECT_EQ(batch.status, 2);
        EXPECT_TRUE(batch.errors.startsWith(QStringLiteral("gorvik-batch: ")));
        EXPECT_TRUE(batch.errors.contains(message)) << batch.errors.toStdString();
        EXPECT_TRUE(batch.errors.contains(QStringLiteral("--help")));
        EXPECT_EQ(QDir(dir.path()).entryList({"*_marked.bmp", "x.bmp"}), QStringList());
    }
}

TEST_F(CommandLineTest, ParallelJobsWriteTheFilesOfOneAtATime) {
    QByteArray csv = "skin,count,style,reverse,from\n";
    for (int i = 0; i < 8; ++i)
        csv += QStringLiteral("pilot%1.bmp,%2,%3,%4,\"%5,2\"\n")
                   .arg(i)
                   .arg(1 + i)
                   .arg(i % 2 ? "staggered" : "aligned")
                   .arg(i % 3 ? "no" : "yes")
                   .arg(i)
                   .toUtf8();
    ASSERT_TRUE(writeBytes(path("squadron.csv"), csv));
    const QStringList common{"--jobs", "squadron.csv", "--mark", "mark.bmp", "--to", "39,29"};
    for (const char* folder : {"one", "default"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(folder)));
    const BatchRun one = run(common + QStringList{"-j", "1", "--out-dir", "one"});
    // A missing output folder is made, with its parents.
    const BatchRun four = run(common + QStringList{"-j4", "--out-dir", "made/four", "--quiet"});
    const BatchRun any = run(common + QStringList{"--out-dir=default", "--suffix", "-won"});
    EXPECT_EQ(one.status, 0) << one.errors.toStdString();
    EXPECT_EQ(four.status, 0) << four.errors.toStdString();
    EXPECT_EQ(any.status, 0) << any.errors.toStdString();
    EXPECT_EQ(four.errors, QString()); // quiet: only failures speak
    // A line a job, each followed by the palette hint (the pilots' colours are all different),
    // and the summary: no stray text.
    EXPECT_EQ(any.errors.count(QLatin1Char('\n')), 17) << any.errors.toStdString();

    const std::map<QString, QByteArray> files = filesIn(QStringLiteral("one"));
    ASSERT_EQ(files.size(), 8u);
    EXPECT_EQ(files.begin()->first, QStringLiteral("pilot0_marked.bmp"));
    EXPECT_EQ(filesIn(QStringLiteral("made/four")), files);
    std::map<QString, QByteArray> renamed;
    for (const auto& [name, bytes] : filesIn(QStringLiteral("default")))
        renamed[QString(name).replace(QStringLiteral("-won"), QStringLiteral("_marked"))] = bytes;
    EXPECT_EQ(renamed, files);
    // One line a job in the order they end, counted, and the summary.
    QStringList lines = one.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeIf(
        [](const QString& line) { return line.startsWith(QStringLiteral("    only ")); });
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("[1/8] pilot0.bmp -> %1: 1 mark, 40 x 30, 256 colours kept, ")
            .arg(shown("one/pilot0_marked.bmp"))))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("8 jobs: 8 written, 0 failed, ")));
}

// A dry run, here with the most jobs at once that -j takes.
TEST_F(CommandLineTest, DryRunChecksAndWritesNothing) {
    const BatchRun dry = run({"--mark", "mark.bmp", "--from", "1,1", "--to", "39,29", "--count",
                              "3", "pilot0.bmp", "pilot1.bmp", "--dry-run", "-j", "1024"});
    EXPECT_EQ(dry.status, 0) << dry.errors.toStdString();
    EXPECT_TRUE(dry.errors.contains(
        QStringLiteral("pilot1.bmp -> pilot1_marked.bmp: would write 3 marks, 49 x 35, 8 bits")))
        << dry.errors.toStdString();
    EXPECT_TRUE(dry.errors.contains(QStringLiteral("2 jobs: 2 would be written, 0 failed")));
    EXPECT_EQ(QDir(dir.path()).entryList({"*_marked.bmp"}), QStringList());

    // An output folder that is not there yet: the real run would make it and write every job.
    const BatchRun unmade = run({"--mark", "mark.bmp", "--from", "1,1", "--to", "39,29", "--count",
                                 "3", "pilot0.bmp", "--out-dir", "new/out", "--dry-run"});
    EXPECT_EQ(unmade.status, 0) << unmade.errors.toStdString();
    for (const QString& line :
         {QStringLiteral("the folder \"%1\" would be made").arg(shown("new/out")),
          QStringLiteral("pilot0.bmp -> %1: would write 3 marks")
              .arg(shown("new/out/pilot0_marked.bmp")),
          QStringLiteral("1 job: 1 would be written, 0 failed")})
        EXPECT_TRUE(unmade.errors.contains(line)) << unmade.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("new")));

    // A skin found unreadable only when its job runs.
    ASSERT_TRUE(writeBytes(path("text.bmp"), "not a picture"));
    const BatchRun failing = run({"--mark", "mark.bmp", "--from", "1,1", "--to", "39,29", "--count",
                                  "3", "text.bmp", "pilot0.bmp", "--dry-run"});
    EXPECT_EQ(failing.status, 1);
    EXPECT_TRUE(failing.errors.contains(QStringLiteral("] text.bmp: Stream read error")))
        << failing.errors.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({"*_marked.bmp"}), QStringList());
}

// An argument whose bytes are not valid UTF-8 (a Latin-1 name) is refused as unreadable before
// anything runs, never reported as a missing file.
TEST_F(CommandLineTest, AnArgumentNotValidUtf8IsRefusedAsUnreadable) {
    const QByteArray latin1 = "St\xE9phane.bmp";
    ASSERT_EQ(::rename(QFile::encodeName(path("pilot0.bmp")).constData(),
                       (QFile::encodeName(dir.path()) + '/' + latin1).constData()),
              0);
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("exec \"$0\" --mark mark.bmp --from 1,1 --to 39,29 --count 2 "
                                "\"$(printf 'St\\351phane.bmp')\""),
                 QStringLiteral(GORVIK_BATCH_PROGRAM)});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 2);
    const QString errors = QString::fromLocal8Bit(shell.readAllStandardError());
    EXPECT_EQ(errors,
              QStringLiteral("gorvik-batch: the argument \"St\uFFFDphane.bmp\" is not valid "
                             "UTF-8 and cannot be read: rename the file it names\n"));
    EXPECT_EQ(QDir(dir.path()).entryList({"*_marked.bmp"}), QStringList());
}

// A fault of a setting of the command line, which every job shares, is reported once, naming
// the option, before any job runs: status 2 and no file written, also when the jobs file's
// lines give their own value.
TEST_F(CommandLineTest, TheCommandLinesSettingsAreCheckedBeforeAnyJob) {
    ASSERT_TRUE(writeBytes(path("text.bmp"), "not a picture"));
    ASSERT_TRUE(writeBytes(path("empty.bmp"), {}));
    ASSERT_TRUE(writeBytes(path("squadron.csv"), "skin,count,mark,from,to\n"
                                                 "pilot0.bmp,2,mark.bmp,\"1,1\",\"39,29\"\n"));
    ASSERT_TRUE(writeBytes(path("afile"), "a file"));
    const QStringList mark{"--mark", "mark.bmp"};
    const QStringList corners{"--from", "1,1", "--to", "39,29"};
    const QStringList count{"--count", "2"};
    const QStringList skins{"pilot0.bmp", "pilot1.bmp"};
    const QStringList jobs{"--jobs", "squadron.csv"};
    const std::pair<QStringList, QString> cases[] = {
        {mark + corners + skins + QStringList{"--count", "seven"},
         "--count: \"seven\" is not a number of marks (a whole number, at least 1)"},
        {mark + corners + skins + QStringList{"--count", "0"}, "--count: \"0\" is not a number"},
        {mark + corners + jobs + QStringList{"--count", " 7 "}, "--count: \" 7 \" is not a number"},
        {corners + count + skins + QStringList{"--mark", "none.bmp"},
         "--mark: " + cannotOpenMessage("none.bmp")},
        {corners + jobs + QStringList{"--mark", "text.bmp"}, "--mark: Stream read error"},
        {corners + count + skins + QStringList{"--mark", "empty.bmp"},
         "--mark: \"empty.bmp\" holds no picture"},
        {mark + count + skins + QStringList{"--from", "39,1", "--to", "1,29"},
         "--from 39,1 is not above and to the left of --to 1,29"},
        {mark + count + jobs + QStringList{"--from", "1,29", "--to", "39,1"},
         "--from 1,29 is not above and to the left of --to 39,1"},
        {mark + count + skins + QStringList{"--from", "1,1", "--to", "9,9"},
         "--mark (8 x 5) does not fit between --from 1,1 and --to 9,9 (8 x 8): the mark must be "
         "narrower and lower than the selection"},
        {mark + count + skins + QStringList{"--from", "-2000000000,0", "--to", "2000000000,9"},
         "--from -2000000000,0 and --to 2000000000,9 lie too far apart"},
        {mark + corners + count + skins + QStringList{"--out-dir", "afile"},
         "--out-dir: \"afile\" is not a folder"},
        {mark + corners + count + skins + QStringList{"--out-dir", "afile/marked"},
         "--out-dir: cannot make the folder \"" + shown("afile/marked") + "\""},
        {mark + corners + count + skins + QStringList{"--out-dir", "afile/marked", "--dry-run"},
         "--out-dir: cannot make the folder \"" + shown("afile/marked") + "\""},
    };
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries);
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const BatchRun batch = run(arguments);
        EXPECT_EQ(batch.status, 2);
        EXPECT_TRUE(batch.errors.startsWith(QStringLiteral("gorvik-batch: ") + message))
            << batch.errors.toStdString();
        EXPECT_EQ(batch.errors.count(u'\n'), 1) << "said once";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries), before);
    }
}

#ifdef Q_OS_UNIX
// Two outputs that name one file through a linked folder are one output: the second job is
// refused before anything runs, also with jobs running at once. (Windows makes a link a
// shortcut, a file of its own.)
TEST_F(CommandLineTest, OutputsAreToldApartByTheirFolderNotItsSpelling) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    ASSERT_TRUE(QFile::link(path("real"), path("linked")));
    ASSERT_TRUE(writeBytes(path("squadron.csv"),
                           "skin,count,output\npilot0.bmp,3,real/o.bmp\npilot1.bmp,3,linked/o.bmp\n"
                           "pilot2.bmp,3,linked/../real/o.bmp\n"));
    const BatchRun batch = run({"--jobs", "squadron.csv", "--mark", "mark.bmp", "--from", "1,1",
                                "--to", "39,29", "-j", "2"});
    EXPECT_EQ(batch.status, 1);
    for (const char* line : {"squadron.csv:3: pilot1.bmp: the output \"linked/o.bmp\" is also the "
                             "output of squadron.csv:2",
                             "squadron.csv:4: pilot2.bmp: the output \"linked/../real/o.bmp\" is "
                             "also the output of squadron.csv:2",
                             "3 jobs: 1 written, 2 failed"})
        EXPECT_TRUE(batch.errors.contains(QLatin1String(line))) << batch.errors.toStdString();
    EXPECT_EQ(filesIn(QStringLiteral("real")).size(), 1u);
}
#endif

#ifdef Q_OS_UNIX
// A write past the file size limit fails with its own reason instead of ending the run: the
// old output stays, nothing is left beside it, and the summary and status are as for any
// failed job.
TEST_F(CommandLineTest, TheFileSizeLimitFailsTheJobNotTheRun) {
    ASSERT_TRUE(writeBytes(path("pilot0_marked.bmp"), "old"));
    const BatchRun batch = runBatchProgram({"--mark", "mark.bmp", "--from", "1,1", "--to", "39,29",
                                            "--count", "3", "--overwrite", "pilot0.bmp"},
                                           dir.path(), [] {
                                               const rlimit limit{1000, RLIM_INFINITY};
                                               ::setrlimit(RLIMIT_FSIZE, &limit);
                                           });
    EXPECT_EQ(batch.status, 1);
    EXPECT_TRUE(batch.errors.contains(QStringLiteral(
        "[1/1] pilot0.bmp: Cannot write file \"pilot0_marked.bmp\". File too large")))
        << batch.errors.toStdString();
    EXPECT_TRUE(batch.errors.contains(QStringLiteral("1 job: 0 written, 1 failed")));
    EXPECT_EQ(fileBytes(path("pilot0_marked.bmp")), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}
#endif

// Where the system gives no thread, or fewer than asked for, the jobs run on the threads there
// are: every output is written and the status says so.
TEST_F(CommandLineTest, JobsRunOnTheThreadsTheSystemGives) {
    QByteArray csv = "skin,count\n";
    for (int i = 0; i < 8; ++i)
        csv += QStringLiteral("pilot%1.bmp,2\n").arg(i).toUtf8();
    ASSERT_TRUE(writeBytes(path("squadron.csv"), csv));
    for (int allowed : {0, 2}) {
        SCOPED_TRACE(allowed);
        const QString out = QStringLiteral("out%1").arg(allowed);
        ASSERT_TRUE(QDir(dir.path()).mkdir(out));
        auto started = std::make_shared<std::atomic<int>>(0);
        const ThreadStart refusing = [started, allowed](std::function<void()> body) {
            if ((*started)++ >= allowed)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::jthread(std::move(body));
        };
        const int status =
            runBatch({"--jobs", path("squadron.csv"), "--mark", path("mark.bmp"), "--from", "1,1",
                      "--to", "39,29", "-j", "8", "--quiet", "--out-dir", path(out)},
                     refusing);
        EXPECT_EQ(status, kAllWritten);
        EXPECT_EQ(filesIn(out).size(), 8u);
    }
}

// Starts threads as the system does and notes, for each thread started through it, whether any
// thread that one started itself was still running when it ended.
class OwnedThreads {
public:
    ThreadStart start() {
        return [this](std::function<void()> body) {
            const std::thread::id parent = std::this_thread::get_id();
            {
                const std::lock_guard lock(mutex_);
                ++running_[parent];
                ++started_;
            }
            return std::jthread([this, parent, body = std::move(body)] {
                body();
                const std::lock_guard lock(mutex_);
                if (running_[std::this_thread::get_id()] != 0) ++endedBeforeTheirOwn_;
                --running_[parent];
            });
        };
    }
    int started() const { return started_; }
    // Threads that ended while threads they had started were still running.
    int endedBeforeTheirOwn() const { return endedBeforeTheirOwn_; }
    int runningStartedBy(std::thread::id thread) {
        const std::lock_guard lock(mutex_);
        return running_[thread];
    }

private:
    std::mutex mutex_;
    std::map<std::thread::id, int> running_;
    int started_ = 0, endedBeforeTheirOwn_ = 0;
};

// Each job thread ends the threads its pixel work shared out to before it ends itself, and the
// run ends every thread it started before it returns; none is left to the end of a thread.
TEST_F(CommandLineTest, EveryJobThreadEndsItsWorkersBeforeItEnds) {
    QByteArray csv = "skin,count\n";
    for (int i = 0; i < 6; ++i) {
        const QString skin = QStringLiteral("big%1.bmp").arg(i);
        writeBmp24(path(skin), 1024, 1024, [i](int x, int y) { return patternColor(x + i, y); });
        csv += (skin + QStringLiteral(",2\n")).toUtf8();
    }
    ASSERT_TRUE(writeBytes(path("squadron.csv"), csv));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    OwnedThreads threads;
    const int status =
        runBatch({"--jobs", path("squadron.csv"), "--mark", path("mark.bmp"), "--from", "1,1",
                  "--to", "39,29", "-j", "3", "--quiet", "--out-dir", path("out")},
                 threads.start());
    EXPECT_EQ(status, kAllWritten);
    EXPECT_EQ(filesIn("out").size(), 6u);
    EXPECT_EQ(threads.endedBeforeTheirOwn(), 0);
    EXPECT_EQ(threads.runningStartedBy(std::this_thread::get_id()), 0);
    // Two job threads beside this one, and with a core or more to spare for each of the three
    // jobs at once their workers too.
    if (usableCpuCount() >= 6)
        EXPECT_GT(threads.started(), 2);
    else
        EXPECT_GE(threads.started(), 2);
}

// The share of the painted skin's pixels whose colour the file's palette holds, in whole
// percent rounded down, worked out from the 24-bit output and the 8-bit one.
int percentExact(const QString& deep, const QString& eightBit) {
    TBitmap painted, saved;
    painted.loadFromFile(deep);
    saved.loadFromFile(eightBit);
    const std::vector<TColor> palette = saved.palette();
    std::int64_t exact = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            exact +=
                std::find(palette.begin(), palette.end(), painted.pixel(x, y)) != palette.end();
    return static_cast<int>(100 * exact / (std::int64_t(painted.width()) * painted.height()));
}

// With the frequency palette each job's line tells the share of the pixels kept exactly, and
// below 80 % the next line suggests the perceptual palette; the option and the column choose
// the palette, the column winning.
TEST_F(CommandLineTest, PaletteOptionColumnAndCoverage) {
    writeBmp24(path("few.bmp"), 40, 30,
               [](int x, int y) { return TColor::fromRgb(x / 8 * 40, y / 10 * 80, 90); });
    const QStringList job{"--mark", "mark.bmp", "--from", "1,1", "--to", "39,29", "--count", "2"};
    auto lines = [](const BatchRun& batch) {
        return batch.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };

    ASSERT_EQ(
        run(job + QStringList{"--bits", "24", "pilot0.bmp", "few.bmp", "--suffix", "_24"}).status,
        0);
    const BatchRun frequent = run(job + QStringList{"pilot0.bmp", "few.bmp", "-j", "1"});
    ASSERT_EQ(frequent.status, 0) << frequent.errors.toStdString();
    const int many = percentExact(path("pilot0_24.bmp"), path("pilot0_marked.bmp"));
    const int few = percentExact(path("few_24.bmp"), path("few_marked.bmp"));
    EXPECT_LT(many, 80);
    EXPECT_EQ(few, 100);
    ASSERT_EQ(lines(frequent).size(), 4) << frequent.errors.toStdString();
    EXPECT_EQ(lines(frequent)[1],
              QStringLiteral("    only %1 % of the pixels of pilot0.bmp keep their colour: "
                             "--palette perceptual saves a skin of many colours closer to the "
                             "painting")
                  .arg(many));
    EXPECT_TRUE(lines(frequent)[0].contains(
        QStringLiteral("256 colours kept, %1 % of the pixels exact, ").arg(many)));
    EXPECT_TRUE(lines(frequent)[2].contains(
        QStringLiteral("few.bmp -> few_marked.bmp: 2 marks, 40 x 30, ")));
    EXPECT_TRUE(
        lines(frequent)[2].contains(QStringLiteral(" colours kept, 100 % of the pixels exact, ")));
    EXPECT_TRUE(run(job + QStringList{"pilot0.bmp", "--quiet", "--overwrite"}).errors.isEmpty());

    const BatchRun perceptual =
        run(job + QStringList{"pilot0.bmp", "--palette", "perceptual", "--suffix", "_p"});
    ASSERT_EQ(perceptual.status, 0) << perceptual.errors.toStdString();
    ASSERT_EQ(lines(perceptual).size(), 2) << perceptual.errors.toStdString();
    EXPECT_TRUE(lines(perceptual)[0].contains(
        QStringLiteral(": 2 marks, 40 x 30, 256 colours, perceptual palette, ")))
        << perceptual.errors.toStdString();
    EXPECT_NE(fileBytes(path("pilot0_p.bmp")), fileBytes(path("pilot0_marked.bmp")));

    // The column over the option, an empty field taking the option.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("jobs")));
    ASSERT_TRUE(writeBytes(
        path("jobs.csv"),
        "skin,count,output,palette\npilot0.bmp,2,jobs/a.bmp,Perceptual\npilot0.bmp,2,jobs/"
        "b.bmp,frequent\npilot0.bmp,2,jobs/c.bmp,\n"));
    const BatchRun file = run({"--jobs", "jobs.csv", "--mark", "mark.bmp", "--from", "1,1", "--to",
                               "39,29", "--palette", "perceptual"});
    ASSERT_EQ(file.status, 0) << file.errors.toStdString();
    EXPECT_EQ(fileBytes(path("jobs/a.bmp")), fileBytes(path("pilot0_p.bmp")));
    EXPECT_EQ(fileBytes(path("jobs/b.bmp")), fileBytes(path("pilot0_marked.bmp")));
    EXPECT_EQ(fileBytes(path("jobs/c.bmp")), fileBytes(path("pilot0_p.bmp")));
}

// An existing output is replaced only when asked, and a link to an input is never followed
// onto it.
TEST_F(CommandLineTest, OverwriteReplacesOutputsButNeverAnInput) {
    const QStringList job{"--mark", "mark.bmp", "--from", "1,1",       "--to",
                          "39,29",  "--count",  "3",      "pilot0.bmp"};
    ASSERT_TRUE(writeBytes(path("pilot0_marked.bmp"), "old"));
    EXPECT_EQ(run(job).status, 1);
    EXPECT_EQ(fileBytes(path("pilot0_marked.bmp")), QByteArray("old"));
    EXPECT_EQ(run(job + QStringList{"--overwrite"}).status, 0);
    EXPECT_NE(fileBytes(path("pilot0_marked.bmp")), QByteArray("old"));

    const QByteArray skin = fileBytes(path("pilot0.bmp"));
    QStringList outputs{"./pilot0.bmp", "mark"};
#ifdef Q_OS_UNIX // a link on Windows is a shortcut, a file of its own
    ASSERT_TRUE(QFile::link(path("pilot0.bmp"), path("link.bmp")));
    outputs.prepend("link.bmp");
#endif
    for (const QString& output : outputs) {
        const BatchRun batch = run(job + QStringList{"--overwrite", "--output", output});
        EXPECT_EQ(batch.status, 1) << output.toStdString();
        EXPECT_TRUE(batch.errors.contains(QStringLiteral("is an input")))
            << batch.errors.toStdString();
    }
    EXPECT_EQ(fileBytes(path("pilot0.bmp")), skin);
}

} // namespace
