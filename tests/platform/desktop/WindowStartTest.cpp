// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/WindowStart.h"

#include <QTemporaryFile>
#include <atomic>
#include <gtest/gtest.h>
#include <system_error>

namespace {

// A start that the system refuses after `allowed` threads.
ThreadStart refusingAfter(int allowed, std::atomic<int>& started) {
    return [allowed, &started](std::function<void()> body) {
        if (started >= allowed) throw std::system_error(EAGAIN, std::generic_category());
        ++started;
        return std::jthread(std::move(body));
    };
}

// Every thread is started before the first ends, so the count is of threads at once.
TEST(WindowStart, TheThreadCheckCountsTheThreadsThatRunAtOnce) {
    for (const int allowed : {0, 1, 3, 9}) {
        std::atomic<int> started = 0;
        EXPECT_EQ(startableThreads(5, refusingAfter(allowed, started)), std::min(allowed, 5))
            << allowed;
    }
    // None has ended when the next is started.
    std::atomic<int> alive = 0, most = 0;
    const ThreadStart counting = [&](std::function<void()> body) {
        most = std::max(most.load(), ++alive);
        return std::jthread([&, body = std::move(body)] {
            body();
            --alive;
        });
    };
    EXPECT_EQ(startableThreads(6, counting), 6);
    EXPECT_EQ(most, 6);
}

// Too few threads for the window refuse it; enough for the window but not for all it would
// take hold Qt's drawing pool to one thread and leave the program's workers the rest.
TEST(WindowStart, ThreadsAreSharedOutOnlyWhereTheSystemGivesFew) {
    EXPECT_FALSE(threadLimits(kWindowThreads - 1));
    EXPECT_FALSE(threadLimits(threadsToCheck()));
    const std::optional<ThreadLimits> fewest = threadLimits(kWindowThreads);
    ASSERT_TRUE(fewest);
    EXPECT_EQ(fewest->drawingPool, 1);
    EXPECT_EQ(fewest->workerCores, 1);
    const std::optional<ThreadLimits> more = threadLimits(kWindowThreads + 3);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->workerCores, 4);
    EXPECT_EQ(tooFewThreadsMessage(2),
              QStringLiteral("The system lets this program start 2 of the 4 threads its window "
                             "needs: the limit on the user's processes (ulimit -u) is too low."));
}

// The system's own platform plugin on Windows and macOS needs no display server.
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
constexpr bool kSystemShowsWithoutServer = true;
#else
constexpr bool kSystemShowsWithoutServer = false;
#endif

TEST(WindowStart, ADisplayIsNeededOnlyByThePlatformsThatShowOnOne) {
    const struct {
        const char* platform;
        const char* x;
        const char* wayland;
        bool available;
    } cases[] = {
        {"", ":1", "", true},         {"", "", "wayland-0", true},
        {"", "", "", false},          {"xcb", "", "wayland-0", false},
        {"xcb", ":1", "", true},      {"wayland-egl", "", "wayland-0", true},
        {"wayland", ":1", "", false}, {"wayland;xcb", ":1", "", true},
        {"offscreen", "", "", true},  {"vnc:size=800x600", "", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayAvailable(c.platform, c.x, c.wayland),
                  c.available || kSystemShowsWithoutServer)
            << "QT_QPA_PLATFORM=" << c.platform << " DISPLAY=" << c.x
            << " WAYLAND_DISPLAY=" << c.wayland;
}

// --help and --version answer on standard output wherever they stand, and an answer that cannot
// be written fails; any other argument is left to the window.
TEST(WindowStart, HelpAndVersionAnswerAndOtherArgumentsAreLeftAlone) {
    QTemporaryFile out, err;
    ASSERT_TRUE(out.open() && err.open());
    std::FILE* outStream = std::fopen(QFile::encodeName(out.fileName()).constData(), "w+");
    std::FILE* errStream = std::fopen(QFile::encodeName(err.fileName()).constData(), "w+");
    ASSERT_TRUE(outStream && errStream);
    const auto printed = [](std::FILE* stream) {
        std::rewind(stream);
        QByteArray text(4096, '\0');
        text.truncate(static_cast<qsizetype>(std::fread(text.data(), 1, 4096, stream)));
        std::rewind(stream);
        return text;
    };
    const struct {
        std::vector<const char*> arguments;
        const char* starts; // what standard output starts with
    } cases[] = {
        {{"gorvik", "--version"}, "gorvik "},
        {{"gorvik", "-V"}, "gorvik "},
        {{"gorvik", "-reverse", "--help"}, "Usage: gorvik [--help | --version]\n"},
        {{"gorvik", "-h"}, "Usage: gorvik"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(answerBeforeWindow(static_cast<int>(c.arguments.size()), c.arguments.data(),
                                     outStream, errStream),
                  0);
        EXPECT_TRUE(printed(outStream).startsWith(c.starts)) << printed(outStream).data();
    }
    EXPECT_TRUE(printed(errStream).isEmpty());
    const char* version[] = {"gorvik", "--version"};
    if (std::FILE* full = std::fopen("/dev/full", "w")) {
        EXPECT_EQ(answerBeforeWindow(2, version, full, errStream), 1);
        EXPECT_EQ(printed(errStream), "gorvik: cannot write to standard output\n");
        std::fclose(full);
    }
    // Qt's own options are not answered here (the test's environment has a platform).
    const char* others[] = {"gorvik", "-reverse", "skin.bmp"};
    EXPECT_EQ(answerBeforeWindow(3, others, outStream, errStream), std::nullopt);
    std::fclose(outStream);
    std::fclose(errStream);
}

} // namespace
