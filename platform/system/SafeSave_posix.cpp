// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
// The safe save's POSIX half: the new file (anonymous where the file system allows), its rename
// or link over the target, the folder's check.
#include "platform/system/Errors.h"
#include "platform/system/FileObserver.h"
#include "platform/system/NewFile.h"
#include "platform/system/SaveErrors.h"
#include "platform/system/SaveLeftovers.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace safesave {

// Anonymous where the file system allows (no name, so a kill leaves nothing), else under its
// temporary name.
bool TNewFile::create(QString& reason) {
    const QByteArray folder = QFile::encodeName(folderOf(target_));
    int fd = -1;
#ifdef O_TMPFILE
    // The file takes its name through /proc, without which it could never have one.
    if ((!observer_ || observer_->unnamedFilesAllowed()) && ::access("/proc/self/fd", X_OK) == 0)
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0 && !holdAsWriter(fd)) {
        ::close(fd);
        fd = -1;
    }
#endif
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary_ = temporaryName(target_);
        const QByteArray name = QFile::encodeName(temporary_);
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
        // Another save that took the name for a leftover before the lock, and removed it,
        // leaves this one a file without a name: it starts again under a new one.
        struct stat held {
        }, named{};
        if (fd >= 0 && !(holdAsWriter(fd) && ::fstat(fd, &held) == 0 &&
                         ::lstat(name.constData(), &named) == 0 && held.st_ino == named.st_ino &&
                         held.st_dev == named.st_dev)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        reason = qt_error_string(errno);
        temporary_.clear();
        return false;
    }
    // A file that is replaced keeps its permissions.
    struct stat old {};
    if (::stat(QFile::encodeName(target_).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        reason = file_.errorString();
        discard();
        return false;
    }
    startWriting();
    return true;
}

namespace {

// Closes the last descriptor of a replaced file: the file system gives its blocks back then,
// which for a large file can take longer than all the rest of a save after the rename (7 ms for
// 16 MiB on ext4 here), so a thread of its own does it while the program goes on.
void closeAside(int descriptor) {
    try {
        std::thread([descriptor] { ::close(descriptor); }).detach();
    } catch (const std::system_error&) {
        ::close(descriptor);
    }
}

} // namespace

// Gives the anonymous file a name, never one that is taken; 0, or the system's error number.
int TNewFile::linkUnder(const QString& name) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file_.handle());
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                    AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

// Above the complexity bound: the replace's steps in order, each failure named.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void TNewFile::place(TExisting existing) {
    const QByteArray target = QFile::encodeName(target_);
    if (temporary_.isEmpty()) {
        if (existing == TExisting::Keep) {
            if (const int error = linkUnder(target_); error == EEXIST)
                throw EFileExists(fileName_);
            else if (error != 0)
                throw cannotWrite(fileName_, qt_error_string(error));
            placed_ = true;
            return;
        }
        // A name first, then the rename that replaces the target in one step.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = temporaryName(target_);
            const int error = linkUnder(name);
            if (error == EEXIST) continue;
            if (error != 0) throw cannotWrite(fileName_, qt_error_string(error));
            temporary_ = name;
            break;
        }
        if (temporary_.isEmpty()) throw cannotWrite(fileName_, qt_error_string(EEXIST));
    }
    const QByteArray temporary = QFile::encodeName(temporary_);
    if (existing == TExisting::Replace) {
        // A path descriptor holds the replaced file without opening it: a FIFO or a device put
        // there since the checks neither blocks nor takes an open.
        const int replaced = ::open(target.constData(), O_PATH | O_CLOEXEC);
        if (::rename(temporary.constData(), target.constData()) != 0) {
            const int error = errno;
            if (replaced >= 0) ::close(replaced);
            throw cannotWrite(fileName_, qt_error_string(error));
        }
        placed_ = true;
        if (replaced >= 0) closeAside(replaced);
        return;
    }
    // Never over an existing file: a rename that refuses to replace, or where the file system
    // has none, a second link that cannot be made over one.
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(),
                    RENAME_NOREPLACE) == 0) {
        placed_ = true;
        return;
    }
    if (errno == EEXIST) throw EFileExists(fileName_);
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        throw cannotWrite(fileName_, qt_error_string(errno));
    if (::link(temporary.constData(), target.constData()) != 0) {
        if (errno == EEXIST) throw EFileExists(fileName_);
        throw cannotWrite(fileName_, qt_error_string(errno));
    }
    placed_ = true;
    ::unlink(temporary.constData());
}

void TNewFile::discard() {
    writer_.reset();
    file_.close();
    if (!placed_ && !temporary_.isEmpty()) ::unlink(QFile::encodeName(temporary_).constData());
}

bool folderRefusesNewFiles(const QString& fileName, const QString& folder, QString& reason) {
    const QFileInfo info(folder);
    if (!info.exists()) throw cannotCreate(fileName, qt_error_string(ENOENT));
    if (!info.isDir()) throw cannotCreate(fileName, qt_error_string(ENOTDIR));
    // Asked of the system as the save asks it, where it can make a file that leaves nothing.
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
#endif
    const bool refused =
        fd < 0 && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0;
    reason = qt_error_string(errno);
    return refused;
}

} // namespace safesave
