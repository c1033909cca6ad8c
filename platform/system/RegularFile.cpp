// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/RegularFile.h"

#include "platform/system/Errors.h"
#include "platform/system/FileObserver.h"
#include "platform/system/WindowsDeviceName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

QString stoppedReadMessage() {
    return QStringLiteral("The read was stopped");
}

[[noreturn]] void throwCannotOpen(const QString& fileName, int error) {
#ifndef Q_OS_WIN
    // A name whose bytes are not valid UTF-8 reaches the program with each such byte replaced,
    // and no file has the name it then has: it is not missing, its name cannot be read.
    if (error == ENOENT && fileName.contains(QChar::ReplacementCharacter))
        throw EPlatformError(unreadableNameMessage(fileName));
#endif
    throw EPlatformError(QStringLiteral("Cannot open file \"%1\". %2")
                             .arg(nativeFileName(fileName), qt_error_string(error)));
}

#ifdef Q_OS_WIN

// Windows opens a device name as the device in any folder: the name alone tells.
bool isNonRegularTarget(const QString& fileName) {
    if (isWindowsDeviceName(fileName)) return true;
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(fileName.utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A C runtime descriptor, which QFile takes, of the regular file opened for reading: others may go
// on reading, writing or renaming it meanwhile, as with an open file on other systems.
int openRegularForReading(const QString& fileName) {
    const QString native = nativeFileName(fileName);
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throwCannotOpen(fileName, static_cast<int>(GetLastError()));
    // What was opened is looked at again: a name can still lead to a pipe or a device.
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        throw EPlatformError(notRegularFileMessage(fileName));
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        throwCannotOpen(fileName, EBADF);
    }
    return fd;
}

#else

// An existing name that is not a regular file, a link followed.
bool isNonRegularTarget(const QString& fileName) {
    struct stat status {};
    return ::stat(QFile::encodeName(fileName).constData(), &status) == 0 &&
           !S_ISREG(status.st_mode);
}

// A descriptor of the regular file opened for reading.
int openRegularForReading(const QString& fileName) {
    const QByteArray path = QFile::encodeName(fileName);
    // Without O_NONBLOCK the open of a FIFO would wait for a writer; O_NOCTTY keeps a terminal
    // from becoming the program's own.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throwCannotOpen(fileName, errno);
    // What was opened is looked at again: the name may have gone to another file meanwhile.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw EPlatformError(notRegularFileMessage(fileName));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

#endif

} // namespace

QString notRegularFileMessage(const QString& fileName) {
    return QStringLiteral("File \"%1\" is not a regular file").arg(nativeFileName(fileName));
}

TRegularFile::TRegularFile(const QString& fileName, TFileObserver* observer)
    : name_(fileName), observer_(observer) {
    // Looked at before the open, which on a device can have effects of its own (a tape rewinds).
    if (isNonRegularTarget(fileName)) throw EPlatformError(notRegularFileMessage(fileName));
    const int fd = openRegularForReading(fileName);
    if (!open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throwCannotOpen(fileName, EBADF);
    }
}

void TRegularFile::raiseObserverError() const {
    if (observerError_) std::rethrow_exception(observerError_);
}

// An error must not unwind through QIODevice::read, so one from the observer ends the read as a
// failed one and waits for raiseObserverError.
qint64 TRegularFile::readData(char* data, qint64 maxSize) {
    if (observerError_) return -1;
    const qint64 got = QFile::readData(data, maxSize);
    if (!reported(got)) {
        setErrorString(stoppedReadMessage());
        return -1;
    }
    return got;
}

bool TRegularFile::reported(qint64 got) {
    const std::lock_guard lock(reporting_);
    if (observerError_) return false;
    if (got > 0) bytesRead_ += got;
    if (!observer_) return true;
    try {
        observer_->fileRead(name_, bytesRead_);
    } catch (...) {
        observerError_ = std::current_exception();
        return false;
    }
    return true;
}

#ifdef Q_OS_WIN

bool TRegularFile::readsAtOffsets() {
    return false;
}

qint64 TRegularFile::readAt(char*, qint64, qint64) {
    throw EReadFailure(qt_error_string(ENOSYS));
}

#else

bool TRegularFile::readsAtOffsets() {
    return true;
}

qint64 TRegularFile::readAt(char* data, qint64 count, qint64 offset) {
    qint64 total = 0;
    while (total < count) {
        const ssize_t got = ::pread(handle(), data + total, static_cast<std::size_t>(count - total),
                                    static_cast<off_t>(offset + total));
        if (got < 0 && errno == EINTR) continue;
        const int error = errno;
        if (!reported(got)) throw EReadFailure(stoppedReadMessage());
        if (got < 0) throw EReadFailure(qt_error_string(error));
        if (got == 0) break; // the end of the file
        total += got;
    }
    return total;
}

#endif

void checkSaveTarget(const QString& fileName) {
    if (isNonRegularTarget(fileName)) throw EPlatformError(notRegularFileMessage(fileName));
}

QString unreadableNameMessage(const QString& fileName) {
    return QStringLiteral("Cannot open file \"%1\". Its name is not valid UTF-8 and cannot be "
                          "read: rename the file")
        .arg(nativeFileName(fileName));
}
