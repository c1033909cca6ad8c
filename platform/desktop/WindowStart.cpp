// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/WindowStart.h"

#include "platform/system/Version.h"

#include <QList>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Settles what can be known before the window opens: whether an option ends the run, whether a
// display is named, and how many threads can be had. The arguments are gone through before the
// environment is looked at, so help and version are answered without a display too. For the
// threads, startableThreads() measures a count that the caller hands on to threadLimits() or
// tooFewThreadsMessage().
constexpr char kHelp[] =
    "Usage: gorvik [--help | --version]\n"
    "Paints kill marks on flight-simulator aircraft skins in its one window: load a skin, drag\n"
    "over the part that is to carry the marks, load a mark, paint, and save the skin as an 8-bit\n"
    "BMP. The window takes no other options.\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "On a machine without a display, start it on a virtual one: xvfb-run gorvik\n"
    "To mark many skins from the command line: gorvik-batch --help\n";

// Writes the whole text; false where the stream refuses it (a full disk, a closed pipe).
bool written(std::FILE* stream, const QByteArray& text) {
    // fwrite may do no more than fill the stream's buffer, so a full disk can first show in the
    // flush; both results have to count.
    return std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream) ==
               static_cast<std::size_t>(text.size()) &&
           std::fflush(stream) == 0;
}

// An answer on `out`; where it cannot be written, a line on `err` says so and the status is 1.
int answer(std::FILE* out, std::FILE* err, const QByteArray& text) {
    if (written(out, text)) return 0;
    written(err, QByteArrayLiteral("gorvik: cannot write to standard output\n"));
    return 1;
}

// Unset gives an empty array, so displayAvailable(), which tests isEmpty(), treats a variable that
// is unset and one set to nothing alike.
QByteArray environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? QByteArray(value) : QByteArray();
}

} // namespace

bool displayAvailable(const QByteArray& platform, const QByteArray& x, const QByteArray& wayland) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    Q_UNUSED(platform);
    Q_UNUSED(x);
    Q_UNUSED(wayland);
    return true;
#else
    if (platform.trimmed().isEmpty()) return !x.isEmpty() || !wayland.isEmpty();
    // One usable entry is enough: "wayland;xcb" with only DISPLAY set fails on the first entry and
    // succeeds on the second.
    for (const QByteArray& entry : platform.split(';')) {
        const QByteArray name = entry.trimmed().split(':').front(); // options follow a ':'
        if (name == "xcb" ? !x.isEmpty() : name.startsWith("wayland") ? !wayland.isEmpty() : true)
            return true;
    }
    return false;
#endif
}

std::optional<int> answerBeforeWindow(int argc, const char* const* argv, std::FILE* out,
                                      std::FILE* err) {
    // The first option recognised decides: "--version --help" prints the version.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
            return answer(out, err, kHelp);
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-V"))
            return answer(out, err, QByteArray("gorvik ") + kProgramVersion + '\n');
    }
    if (!displayAvailable(environmentValue("QT_QPA_PLATFORM"), environmentValue("DISPLAY"),
                          environmentValue("WAYLAND_DISPLAY"))) {
        written(err, "gorvik: the window needs a display, and none is set (DISPLAY or "
                     "WAYLAND_DISPLAY); without one, start it on a virtual one: xvfb-run gorvik\n");
        return 1;
    }
    return std::nullopt;
}

int startableThreads(int most, const ThreadStart& start) {
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    std::vector<std::jthread> threads;
    try {
        // Room for all of them is made before the first start. Were push_back to run out of memory
        // later, the thread just started would be joined while `done` is still false, and the join
        // would never end. A negative `most` counts as 0.
        threads.reserve(static_cast<std::size_t>(std::max(most, 0)));
        while (static_cast<int>(threads.size()) < most)
            threads.push_back(start([&] {
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return done; });
            }));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    {
        // Set under the mutex, so that no thread can test `done`, find it false and fall asleep
        // after the notification has gone out.
        const std::lock_guard lock(mutex);
        done = true;
    }
    released.notify_all();
    const int started = static_cast<int>(threads.size());
    // The threads use the mutex, the condition and the flag of this frame, so they must end before
    // it does; the count is taken first because this empties the vector.
    threads.clear(); // joined
    return started;
}

int threadsToCheck() {
    constexpr int kMostOwnWorkerThreads = 7;
    const int processors = static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
    // Qt's four already include one pool thread, hence the 1 taken off before the pool is counted
    // by processors. With 8 processors: 4 - 1 + 8 + 7 = 18.
    return kWindowThreads - 1 + processors + kMostOwnWorkerThreads;
}

std::optional<ThreadLimits> threadLimits(int startable) {
    // No limits are returned at either end, for plenty and for too few, so the caller has to tell
    // the two apart by kWindowThreads.
    if (startable >= threadsToCheck() || startable < kWindowThreads) return std::nullopt;
    ThreadLimits limits;
    // The workers beside the main thread take what Qt leaves.
    limits.workerCores = 1 + startable - kWindowThreads;
    return limits;
}

QString tooFewThreadsMessage(int startable) {
    return QStringLiteral("The system lets this program start %1 of the %2 threads its window "
                          "needs: the limit on the user's processes (ulimit -u) is too low.")
        .arg(startable)
        .arg(kWindowThreads);
}
