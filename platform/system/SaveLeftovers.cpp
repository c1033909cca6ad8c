// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/SaveLeftovers.h"

#include "platform/system/SafeSave.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

// The open file itself keeps others from deleting it.
bool holdAsWriter(int) {
    return true;
}

namespace {

// A save holds its file open, without sharing its deletion, until the file has the target's
// name; only where the system cannot rename an open file does it close it just before the
// move. For that case a file no handle holds may still be a running save's: only one left
// unwritten for an hour is taken as abandoned.
constexpr qint64 kAbandonedAfterSeconds = 3600;

// Opened with no sharing, so the open fails while any save still holds the file, and deleted
// as the handle closes.
void removeIfAbandoned(const QString& path) {
    const auto* name = reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16());
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(name, GetFileExInfoStandard, &data)) return;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<quint64>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    constexpr quint64 kTicksPerSecond = 10'000'000; // FILETIME counts 100 ns
    const quint64 written = ticks(data.ftLastWriteTime), current = ticks(now);
    if (current < written || (current - written) / kTicksPerSecond < kAbandonedAfterSeconds) return;
    const HANDLE file = CreateFileW(name, DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

} // namespace

#else

// A file system without locks (some network ones) leaves the file unmarked; no later save can
// then lock it either, so none removes it.
bool holdAsWriter(int descriptor) {
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 || errno == ENOLCK;
}

namespace {

// Removed only while this process holds the lock, and only if the name still leads to the
// file that was locked.
void removeIfAbandoned(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return;
    struct stat held {
    }, named{};
    if (::fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) &&
        ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.constData(), &named) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        ::unlink(name.constData());
    ::close(descriptor);
}

} // namespace

#endif

void removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    // No name filter: QDir matches one through a regular expression, whose engine keeps a
    // per-thread stack that crashes the MinGW build's job threads as they end.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (isTemporarySaveName(name)) removeIfAbandoned(dir.filePath(name));
}
