// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/RegularFile.h"

#include "platform/image/Errors.h"
#include "platform/image/FileHooks.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString nativeName(const QString& fileName) {
    return QDir::toNativeSeparators(fileName);
}

[[noreturn]] void throwCannotOpen(const QString& fileName, int error) {
    throw EPlatformError(QStringLiteral("Cannot open file \"%1\". %2")
                             .arg(nativeName(fileName), qt_error_string(error)));
}

} // namespace

QString notRegularFileMessage(const QString& fileName) {
    return QStringLiteral("File \"%1\" is not a regular file").arg(nativeName(fileName));
}

TRegularFile::TRegularFile(const QString& fileName) : name_(fileName) {
    const QByteArray path = QFile::encodeName(fileName);
    struct stat status {};
    // Looked at before the open, which on a device can have effects of its own (a tape rewinds).
    if (::stat(path.constData(), &status) == 0 && !S_ISREG(status.st_mode))
        throw EPlatformError(notRegularFileMessage(fileName));
    // Without O_NONBLOCK the open of a FIFO would wait for a writer; O_NOCTTY keeps a terminal
    // from becoming the program's own.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throwCannotOpen(fileName, errno);
    // What was opened is looked at again: the name may have gone to another file meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw EPlatformError(notRegularFileMessage(fileName));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throwCannotOpen(fileName, EBADF);
    }
}

void TRegularFile::raiseSeamError() const {
    if (seamError_) std::rethrow_exception(seamError_);
}

// An error must not unwind through QIODevice::read, so one from the seam ends the read as a
// failed one and waits for raiseSeamError.
qint64 TRegularFile::readData(char* data, qint64 maxSize) {
    if (seamError_) return -1;
    const qint64 got = QFile::readData(data, maxSize);
    if (got > 0) bytesRead_ += got;
    try {
        fileRead(name_, bytesRead_);
    } catch (...) {
        seamError_ = std::current_exception();
        setErrorString(QStringLiteral("The read was stopped"));
        return -1;
    }
    return got;
}

void checkSaveTarget(const QString& fileName) {
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        throw EPlatformError(notRegularFileMessage(fileName));
}
