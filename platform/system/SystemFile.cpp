// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/SystemFile.h"

#include "platform/system/FileObserver.h"

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Moves bytes between memory and an open descriptor at explicit offsets. Each system supplies its
// own writeOnce and readOnce, and the loops of writeAllAt and readAllAt above them are shared: a
// call that moves less than asked is followed by another from where it stopped. Errors come back
// as the system's numbers, 0 for success. TSystemFile adds the state a stream needs, the running
// offset and the first failure.
constexpr qint64 kPiece = qint64{1} << 20;

#ifdef Q_OS_WIN

HANDLE handleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// Splits the offset into two 32-bit halves: 5 GiB, 0x140000000, gives OffsetHigh 1 and Offset
// 0x40000000.
OVERLAPPED at(qint64 offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

// How many bytes one call moved, or -1 with the error number in `error`.
qint64 writeOnce(int descriptor, qint64 offset, const char* bytes, qint64 size, int& error) {
    OVERLAPPED position = at(offset);
    DWORD done = 0;
    // The cast to DWORD loses nothing, as writeAllAt passes at most kPiece bytes.
    if (!WriteFile(handleOf(descriptor), bytes, static_cast<DWORD>(size), &done, &position)) {
        error = static_cast<int>(GetLastError());
        return -1;
    }
    return done;
}

qint64 readOnce(int descriptor, qint64 offset, char* bytes, qint64 size, int& error) {
    OVERLAPPED position = at(offset);
    DWORD done = 0;
    if (!ReadFile(handleOf(descriptor), bytes, static_cast<DWORD>(size), &done, &position)) {
        error = static_cast<int>(GetLastError());
        // With an offset given, a read that starts at the end fails with this code; turned into 0,
        // it looks to readAllAt like pread's end of file.
        return error == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return done;
}

constexpr int kShortFile = ERROR_HANDLE_EOF;
constexpr int kNothingWritten = ERROR_WRITE_FAULT;

#else

qint64 writeOnce(int descriptor, qint64 offset, const char* bytes, qint64 size, int& error) {
    ssize_t done;
    // A signal that interrupts the call before any byte moved is no failure; the explicit offset
    // makes the repeat identical.
    do
        done = ::pwrite(descriptor, bytes, static_cast<size_t>(size), offset);
    while (done < 0 && errno == EINTR);
    if (done < 0) error = errno;
    return done;
}

qint64 readOnce(int descriptor, qint64 offset, char* bytes, qint64 size, int& error) {
    ssize_t done;
    do
        done = ::pread(descriptor, bytes, static_cast<size_t>(size), offset);
    while (done < 0 && errno == EINTR);
    if (done < 0) error = errno;
    return done;
}

constexpr int kShortFile = EIO;
// A write that takes no byte and reports no error; never seen, but it must not loop.
constexpr int kNothingWritten = EIO;

#endif

} // namespace

int writeAllAt(int descriptor, qint64 offset, const char* bytes, qint64 size,
               const QString& fileName, TFileObserver* observer, qint64* written) {
    // Counted piece by piece: if 2.5 MiB are written and the third piece fails, this holds
    // 2097152.
    if (written) *written = 0;
    while (size > 0) {
        const qint64 piece = std::min(size, kPiece);
        // A nonzero answer ends the write before this piece reaches the system and is returned
        // like a system error.
        if (observer)
            if (const int refused = observer->fileWriting(fileName, offset, piece)) return refused;
        int error = 0;
        const qint64 done = writeOnce(descriptor, offset, bytes, piece, error);
        if (done < 0) return error;
        if (done == 0) return kNothingWritten;
        if (written) *written += done;
        offset += done;
        bytes += done;
        size -= done;
    }
    return 0;
}

int readAllAt(int descriptor, qint64 offset, char* bytes, qint64 size) {
    while (size > 0) {
        int error = 0;
        const qint64 done = readOnce(descriptor, offset, bytes, std::min(size, kPiece), error);
        if (done < 0) return error;
        // No byte with some still wanted means the file ended early; what was read before stays in
        // the buffer.
        if (done == 0) return kShortFile;
        offset += done;
        bytes += done;
        size -= done;
    }
    return 0;
}

#ifdef Q_OS_WIN

int truncateTo(int descriptor, qint64 size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return SetFileInformationByHandle(handleOf(descriptor), FileEndOfFileInfo, &end, sizeof end)
               ? 0
               : static_cast<int>(GetLastError());
}

int syncFile(int descriptor) {
    if (FlushFileBuffers(handleOf(descriptor))) return 0;
    // Of the flush errors only a full disk is reported; the others count as success.
    const DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? static_cast<int>(error)
                                                                       : 0;
}

qint64 sizeOfFile(int descriptor) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(handleOf(descriptor), &size) ? size.QuadPart : -1;
}

#else

int truncateTo(int descriptor, qint64 size) {
    int result;
    do
        result = ::ftruncate(descriptor, size);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int syncFile(int descriptor) {
    if (::fsync(descriptor) == 0) return 0;
    // These three say that the file cannot be synced, not that data was lost; other numbers go to
    // the caller.
    return errno == EINVAL || errno == EROFS || errno == ENOTSUP ? 0 : errno;
}

qint64 sizeOfFile(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? status.st_size : -1;
}

#endif

QString systemMessage(int error) {
    return qt_error_string(error);
}

TSystemFile::TSystemFile(int descriptor, QString fileName, TFileObserver* observer)
    : descriptor_(descriptor), fileName_(std::move(fileName)), observer_(observer) {
    // Opens only the Qt side, the descriptor being open already. Unbuffered passes each write
    // straight to writeData, so its failure shows at once.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TSystemFile::writeData(const char* data, qint64 size) {
    // The first failure is final: written_ does not count a partly written block, so a later one
    // would land at the wrong offset.
    if (failure_ != 0) return -1;
    failure_ = writeAllAt(descriptor_, written_, data, size, fileName_, observer_);
    if (failure_ != 0) {
        setErrorString(systemMessage(failure_));
        return -1;
    }
    // Writes of 10 and 20 bytes thus land at offsets 0 and 10.
    written_ += size;
    return size;
}
