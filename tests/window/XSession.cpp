// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "window/XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <bit>
#include <csignal>
#include <sys/prctl.h>

namespace {

// Runs a private Xvfb server for a test and drives it through command-line tools. start() has to
// succeed first: it sets the display name that environment() passes to the tools and the root id
// that viewableWindows() leaves out. Input, window lookup and screenshots go through run(), which
// starts a process per call and waits for it to end. The wait functions repeat such lookups,
// kPollMs apart, until their condition holds or the time is up, and grab() hands the bytes from
// xwd to decodeXwd().
constexpr int kPollMs = 40;

// Each byte is widened to an unsigned 32-bit value before its shift, because a plain uchar becomes
// a signed int, which cannot hold 0x80 << 24. The caller makes sure that four bytes are there.
std::uint32_t bigEndian32(const uchar* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           at[3];
}

// One colour channel of a pixel value, scaled to 8 bits.
int channel(std::uint32_t value, std::uint32_t mask) {
    // An empty mask has no lowest bit: the shift would be 32 and the divisor below 0.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t raw = (value & mask) >> shift;
    // Wide channels keep their top 8 bits, so 10 bits of 1023 give 1023 >> 2 = 255. Narrow ones
    // are stretched so that full stays full: with mask 0xF800, 31 gives 31 * 255 / 31 = 255 and 16
    // gives 131.
    return bits >= 8 ? static_cast<int>(raw >> (bits - 8))
                     : static_cast<int>(raw * 255 / ((1u << bits) - 1));
}

} // namespace

// The modifier runs in the child between fork and exec, so it may hold only calls that are allowed
// there. The signal is tied to the thread that started the child: that thread has to live as long
// as the child is needed.
ChildProcess::ChildProcess() {
    // The child goes with the test also when the test itself is killed, by a timeout say.
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void ChildProcess::stop() {
    // The destructor calls stop() too, so a child that never started or has already ended must
    // cost nothing here.
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(1000)) {
        process_.kill();
        // Waits for the killed child to be collected, so that the QProcess is not destroyed with
        // it still running.
        process_.waitForFinished(3000);
    }
}

QString missingXTools() {
    QStringList missing;
    // start() runs the first of these, xdotool() the second and grab() the third. A tool newly
    // used by the session belongs here too, since run() reports a missing program merely as an
    // unfinished command.
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing.join(u' ');
}

QImage decodeXwd(const QByteArray& dump) {
    constexpr int kFields = 25;
    // The header's fixed part is 25 words of 4 bytes, so anything under 100 bytes cannot be read
    // as one.
    if (dump.size() < kFields * 4) return {};
    const auto* bytes = reinterpret_cast<const uchar*>(dump.constData());
    std::uint32_t field[kFields];
    for (int i = 0; i < kFields; ++i)
        field[i] = bigEndian32(bytes + 4 * i);
    const std::uint32_t headerSize = field[0], version = field[1], format = field[2];
    const std::uint32_t width = field[4], height = field[5], byteOrder = field[7];
    const std::uint32_t bitsPerPixel = field[11], bytesPerLine = field[12];
    const std::uint32_t visualClass = field[13];
    const std::uint32_t redMask = field[14], greenMask = field[15], blueMask = field[16];
    const std::uint32_t colorCount = field[19];
    constexpr std::uint32_t kZPixmap = 2, kTrueColor = 4, kDirectColor = 5;
    if (version != 7 || format != kZPixmap) return {};
    if (visualClass != kTrueColor && visualClass != kDirectColor) return {};
    // The upper limit also keeps the 32-bit products below from overflowing: 4 * 16384 is 65536.
    // It lets width and height pass as int as well.
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return {};
    // A depth-24 dump may state 24 bits a pixel while its rows hold 32-bit words.
    std::uint32_t pixelBytes = bitsPerPixel / 8;
    // The row length decides: at a width of 100, rows of 400 bytes hold 4 bytes a pixel, while
    // rows of 300 stay at 3.
    if (bitsPerPixel == 24 && bytesPerLine >= 4 * width) pixelBytes = 4;
    if (pixelBytes != 3 && pixelBytes != 4) return {};
    if (bytesPerLine < pixelBytes * width) return {};
    // Pixels follow the header and the colour table of 12 bytes an entry: 100 + 256 * 12 = 3172.
    // The sum is in 64 bits because a huge count from a damaged dump would wrap in 32 and slip
    // past the size check below.
    const std::uint64_t dataStart = std::uint64_t{headerSize} + std::uint64_t{colorCount} * 12;
    if (dataStart + std::uint64_t{bytesPerLine} * height > static_cast<std::uint64_t>(dump.size()))
        return {};

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Rows are bytesPerLine apart, which may be more than the pixels need, as rows can end in
        // padding.
        const uchar* row = bytes + dataStart + std::uint64_t{y} * bytesPerLine;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < width; ++x) {
            const uchar* at = row + x * pixelBytes;
            std::uint32_t value = 0;
            for (std::uint32_t b = 0; b < pixelBytes; ++b) {
                // The most significant byte has to come first into value. Order 0 stores it last,
                // so the bytes 33 22 11 00 are read backwards and give 0x00112233; any other order
                // is read forwards.
                const std::uint32_t byte = at[byteOrder == 0 ? pixelBytes - 1 - b : b];
                value = value << 8 | byte;
            }
            out[x] =
                qRgb(channel(value, redMask), channel(value, greenMask), channel(value, blueMask));
        }
    }
    return image;
}

::testing::AssertionResult XSession::start(const QString& logFile, const QString& screenSize) {
    QProcess& server = server_.process();
    // Set before the start, as QProcess applies it only at launch. Standard output stays a pipe,
    // which carries the display number.
    server.setStandardErrorFile(logFile);
    // -displayfd 1: the server picks a free display and writes its number to standard output.
    // -noreset: without it the server resets whenever its last client leaves, and turns away a
    // client that connects meanwhile; every xdotool call is such a client.
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                          QStringLiteral("-noreset"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), screenSize + QStringLiteral("x24"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server.waitForStarted(10000))
        return ::testing::AssertionFailure()
               << "Xvfb did not start: " << server.errorString().toStdString();
    QByteArray number;
    const QDeadlineTimer deadline(20000);
    // The number may come in pieces, so only the newline tells that it is whole: "1" may be the
    // start of "12". A server that ends early stops the loop before the deadline.
    while (!number.contains('\n') && !deadline.hasExpired() && server_.running()) {
        // At least 1 ms, in case the deadline passed just after the loop checked it.
        server.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
        number += server.readAllStandardOutput();
    }
    bool parsed = false;
    const int displayNumber = number.trimmed().toInt(&parsed);
    // No output at all ends here too, since an empty text does not parse as a number.
    if (!parsed)
        return ::testing::AssertionFailure()
               << "Xvfb reported no display number; its messages are in " << logFile.toStdString();
    // Has to be set before the first xdotool call, because environment() reads it for DISPLAY.
    display_ = QStringLiteral(":%1").arg(displayNumber);
    // The search for the root alone, so that window lists can leave it out.
    const CommandResult root = xdotool({QStringLiteral("search"), QStringLiteral("--maxdepth"),
                                        QStringLiteral("0"), QStringLiteral("--name"), QString()});
    // split() gives one empty item for empty output, so first() is valid even when nothing was
    // found.
    root_ = QString::fromLatin1(root.out.trimmed().split('\n').first());
    if (!root.ok() || root_.isEmpty())
        return ::testing::AssertionFailure()
               << "xdotool found no root window on " << display_.toStdString();
    return ::testing::AssertionSuccess();
}

QProcessEnvironment XSession::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    // With this left in, a toolkit could open its windows on the caller's Wayland desktop.
    // XAUTHORITY goes too, as it names the credentials for the caller's own server.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    return environment;
}

QProcessEnvironment XSession::programEnvironment(const QString& folder) const {
    const QDir base(folder);
    // Makes home on the way to home/.config; folders that are already there are kept.
    base.mkpath(QStringLiteral("home/.config"));
    base.mkpath(QStringLiteral("runtime"));
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(base.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment program = environment();
    program.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.insert(QStringLiteral("HOME"), base.filePath(QStringLiteral("home")));
    program.insert(QStringLiteral("XDG_CONFIG_HOME"),
                   base.filePath(QStringLiteral("home/.config")));
    program.insert(QStringLiteral("XDG_RUNTIME_DIR"), base.filePath(QStringLiteral("runtime")));
    // These would carry the caller's scaling, style and session into the program, and change the
    // sizes and positions a test clicks at.
    for (const char* name :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING",
          "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER"})
        program.remove(QString::fromLatin1(name));
    return program;
}

CommandResult XSession::run(const QString& program, const QStringList& arguments,
                            int timeoutMs) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    CommandResult result;
    // The default result, finished false and exit code -1, stands for a program that could not
    // start, and below for one that ran out of time. Each wait gets the full timeoutMs.
    if (!process.waitForStarted(timeoutMs)) return result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    // A crashed program counts as not finished, so ok() is false whatever its exit code says.
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

std::optional<QString> XSession::waitForWindow(const QString& nameRegex, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    // The search runs at least once, even with a timeout of 0. The deadline is looked at only
    // between searches, so a slow xdotool call can overrun it.
    do {
        const CommandResult found =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), nameRegex});
        if (found.ok()) {
            const QList<QByteArray> ids = found.out.trimmed().split('\n');
            if (!ids.isEmpty() && !ids.first().isEmpty()) return QString::fromLatin1(ids.first());
        }
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

// Asks for a finished command with exit code 1, not just for a failed one: an xdotool that could
// not start or hung says nothing about the windows, and the loop tries again.
bool XSession::waitForNoWindow(const QString& nameRegex, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    do {
        const CommandResult found =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), nameRegex});
        // xdotool ends with 1 when nothing matched.
        if (found.finished && found.exitCode == 1) return true;
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return false;
}

std::optional<QRect> XSession::geometry(const QString& window) const {
    const CommandResult shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!shell.ok()) return std::nullopt;
    // Lines with other keys are passed over. "WIDTH=640" loses its 6 key characters and leaves
    // 640.
    int values[4] = {-1, -1, -1, -1};
    const char* const keys[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    for (const QByteArray& line : shell.out.split('\n'))
        for (int i = 0; i < 4; ++i)
            if (line.startsWith(keys[i]))
                values[i] = line.mid(static_cast<qsizetype>(qstrlen(keys[i]))).toInt();
    // A size still at -1 means its line never came. X and Y are not tested, since a window partly
    // off the screen may have negative ones.
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

std::vector<XSession::Window> XSession::viewableWindows() const {
    // Depth 1 covers the root and its direct children, and the empty pattern matches any name. The
    // root is then dropped by the id that start() found.
    const CommandResult found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--maxdepth"), QStringLiteral("1"),
                                         QStringLiteral("--name"), QString()});
    std::vector<Window> windows;
    for (const QByteArray& line : found.out.trimmed().split('\n')) {
        const QString id = QString::fromLatin1(line);
        if (id.isEmpty() || id == root_) continue;
        const CommandResult name = xdotool({QStringLiteral("getwindowname"), id});
        // A window gone between the search and the name query is left out, and so is one of a
        // single pixel, which shows nothing and takes no click: wine keeps such a window of its
        // own beside every program's.
        if (!name.ok()) continue;
        const std::optional<QRect> area = geometry(id);
        // Both sides have to be that small: a window 1 pixel wide and 200 high stays in the list,
        // and so does one whose geometry could not be read.
        if (area && area->width() <= 1 && area->height() <= 1) continue;
        windows.push_back({id, QString::fromUtf8(name.out.trimmed())});
    }
    return windows;
}

bool XSession::waitForOnlyWindows(const QStringList& names, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    do {
        // The list is taken anew each round, as popups come and go. An empty list counts as
        // success.
        const std::vector<Window> windows = viewableWindows();
        if (std::all_of(windows.begin(), windows.end(),
                        [&names](const Window& window) { return names.contains(window.name); }))
            return true;
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return false;
}

QString XSession::viewableWindowNames() const {
    QStringList names;
    // The quotes keep a window without a name visible in the message, as "".
    for (const Window& window : viewableWindows())
        names << QStringLiteral("\"%1\"").arg(window.name);
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

QImage XSession::grab(const QString& window) const {
    // The -silent option keeps xwd from ringing the bell. A failed xwd and a dump that cannot be
    // decoded both give a null image.
    const CommandResult dump =
        run(QStringLiteral("xwd"), {QStringLiteral("-id"), window, QStringLiteral("-silent")});
    return dump.ok() ? decodeXwd(dump.out) : QImage();
}

namespace {

::testing::AssertionResult checked(const CommandResult& result, const char* what) {
    if (result.ok()) return ::testing::AssertionSuccess();
    // An exit of -1 here means that the tool did not start or ran out of time.
    return ::testing::AssertionFailure()
           << what << " failed (exit " << result.exitCode << "): " << result.err.toStdString();
}

// Gives only the words of a move, so that callers can chain several actions into one xdotool
// command. With --sync, xdotool waits for the pointer to move before it goes on to the next
// action.
QStringList movedTo(const QString& window, QPoint at) {
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"),
            QStringLiteral("--window"),  window,
            QString::number(at.x()),     QString::number(at.y())};
}

} // namespace

::testing::AssertionResult XSession::click(const QString& window, QPoint at) const {
    return checked(
        xdotool(movedTo(window, at) + QStringList{QStringLiteral("click"), QStringLiteral("1")}),
        "click");
}

::testing::AssertionResult XSession::drag(const QString& window, QPoint from, QPoint to) const {
    // The pointer passes a point on the way, so the program sees a move before the end point.
    const QPoint halfway = (from + to) / 2;
    // One command holds the whole drag, so the button goes down, stays down over both moves and
    // comes up in order. From (10,10) to (50,30) the pointer passes (30,20).
    return checked(xdotool(movedTo(window, from) +
                           QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} +
                           movedTo(window, halfway) + movedTo(window, to) +
                           QStringList{QStringLiteral("mouseup"), QStringLiteral("1")}),
                   "drag");
}

::testing::AssertionResult XSession::typeLine(const QString& window, const QString& text) const {
    // Everything after "type" is typed, so the Return goes in a command of its own.
    if (auto typed = checked(
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                     QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("type"),
                     QStringLiteral("--delay"), QStringLiteral("4"), text}),
            "typing");
        !typed)
        return typed;
    // Names no window: the key goes to the one that the command above gave the focus.
    return checked(xdotool({QStringLiteral("key"), QStringLiteral("Return")}), "Return");
}
