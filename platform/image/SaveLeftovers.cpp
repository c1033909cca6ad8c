// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/SaveLeftovers.h"

#include "platform/image/SafeSave.h"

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

// Windows refuses to delete a file that a running save has open.
void removeIfAbandoned(const QString& path) {
    DeleteFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()));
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
    const QStringList names =
        dir.entryList({QStringLiteral(".*.gorvik-??????")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (isTemporarySaveName(name)) removeIfAbandoned(dir.filePath(name));
}
