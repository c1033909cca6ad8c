// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// The built program as an ordinary user under a low limit on processes (ulimit -u), which counts
// the threads of all that user's processes: with too few for the window it says so and ends,
// in a box where one can still be shown; with a few more it runs a whole painting run, where Qt
// once waited for good on threads it could not start. The user is a user id of its own, so this
// program is its only process.

#include "window/PaintingRunFixture.h"

#include <QDirIterator>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace painting_run;

class ThreadLimitTest : public PaintingRunFixture {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "runs the program as another user: needs root";
        PaintingRunFixture::SetUp();
    }

    // The folder and all in it made over to the user, who reads the skin and writes the save.
    void giveFolderToUser() const {
        const auto give = [this](const QString& path) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_, uid_), 0)
                << path.toStdString();
        };
        give(dir_.path());
        QDirIterator entries(dir_.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            give(entries.next());
    }

    // The process starts as the user, under `limit` processes, as the shell's ulimit -u would
    // leave it.
    void limitedAsUser(QProcess& process, int limit) const {
        process.setChildProcessModifier([uid = uid_, limit] {
            const rlimit processes{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0 ||
                ::setrlimit(RLIMIT_NPROC, &processes) != 0)
                ::_exit(126);
        });
    }

    // No other test run on the machine shares the user id.
    const uid_t uid_ = static_cast<uid_t>(200000 + ::getpid());
};

TEST_F(ThreadLimitTest, TooFewThreadsAreToldAndEndTheProgram) {
    const QProcessEnvironment environment = x_.programEnvironment(dir_.path());
    giveFolderToUser();
    const struct {
        int limit;
        const char* started; // the threads the message says could be had
        bool box;
    } cases[] = {{2, "1 of the 4", false}, {4, "3 of the 4", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ulimit -u " << c.limit);
        ChildProcess program;
        program.process().setProcessEnvironment(environment);
        limitedAsUser(program.process(), c.limit);
        program.process().start(QStringLiteral(GORVIK_PROGRAM), {});
        ASSERT_TRUE(program.process().waitForStarted(10000));
        if (c.box) {
            const std::optional<QString> box = x_.waitForWindow(QStringLiteral("^gorvik$"), 20000);
            ASSERT_TRUE(box) << "no box; windows: " << x_.viewableWindowNames().toStdString();
            ASSERT_TRUE(x_.typeLine(*box, QString()));
        }
        ASSERT_TRUE(program.process().waitForFinished(20000)) << "the program did not end";
        EXPECT_EQ(program.process().exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(program.process().readAllStandardError());
        EXPECT_TRUE(errors.contains(QStringLiteral("gorvik: The system lets this program start ") +
                                    QLatin1String(c.started) +
                                    QStringLiteral(" threads its window needs")))
            << errors.toStdString();
    }
}

TEST_F(ThreadLimitTest, AFewThreadsMoreRunAWholePaintingRun) {
    const QImage skin = makeSkin();
    const QImage mark = makeMark();
    const QImage painted = paintedSkin(skin, mark);
    const QString skinFile = path("skin.bmp");
    const QString markFile = path("mark.bmp");
    const QString savedFile = path("saved.bmp");
    writeFile(skin, skinFile);
    writeFile(mark, markFile);
    const QProcessEnvironment environment = x_.programEnvironment(dir_.path());
    giveFolderToUser();

    limitedAsUser(program_.process(), 5);
    ASSERT_TRUE(startProgram(QStringLiteral(GORVIK_PROGRAM), {}, environment));
    ASSERT_TRUE(answerDialog(kSkinLoad, kOpenTitle, skinFile));
    ASSERT_TRUE(viewShows(skin, "loaded"));
    ASSERT_TRUE(selectAndPaint(skin, markFile, painted));
    ASSERT_TRUE(answerDialog(kSave, kSaveTitle, savedFile));
    ASSERT_TRUE(fileSettles(savedFile, 20000)) << "no saved file at " << savedFile.toStdString();
    ASSERT_TRUE(x_.waitForWindow(QLatin1Char('^') + kPaletteName + QLatin1Char('$'), 15000))
        << "no palette window after the save";
    ASSERT_TRUE(viewShows(viewOf(painted), "saved"));
    expectEightBitFileOf(savedFile, painted);
}

} // namespace
