// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/InPlaceSave.h"

#include "platform/system/RegularFile.h"
#include "platform/system/SaveErrors.h"
#include "platform/system/SystemFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

QString inPlaceRefusal() {
    return QStringLiteral("The folder takes no new files, and the existing file cannot be read "
                          "to keep its content while it is written over");
}

namespace {

constexpr qint64 kCopyPiece = qint64{1} << 20;

// Reads `size` bytes of the old content from `offset` into `bytes`; 0, or the error number.
using OldContent = std::function<int(qint64 offset, char* bytes, qint64 size)>;

// Copies `size` bytes to a new file in the temporary folder or else the user's own, named after
// the target; its name, or empty where no folder took it whole.
QString copyElsewhere(const QString& fileName, qint64 size, const OldContent& read,
                      TFileObserver* observer) {
    std::unique_ptr<char[]> piece(new (std::nothrow) char[kCopyPiece]);
    if (!piece) return {};
    for (const QString& folder : {QDir::tempPath(), QDir::homePath()}) {
        QFile copy;
        for (int attempt = 0; attempt < 100 && !copy.isOpen(); ++attempt) {
            QString suffix;
            for (int i = 0; i < 6; ++i)
                suffix +=
                    QLatin1Char(static_cast<char>('a' + QRandomGenerator::global()->bounded(26)));
            copy.setFileName(QDir(folder).filePath(
                QStringLiteral("%1.gorvik-old-%2").arg(QFileInfo(fileName).fileName(), suffix)));
            if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                !QFileInfo::exists(copy.fileName()))
                break;
        }
        if (!copy.isOpen()) continue;
        copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        int failed = 0;
        for (qint64 offset = 0; failed == 0 && offset < size; offset += kCopyPiece) {
            const qint64 count = std::min(kCopyPiece, size - offset);
            failed = read(offset, piece.get(), count);
            if (failed == 0)
                failed = writeAllAt(copy.handle(), offset, piece.get(), count, copy.fileName(),
                                    observer);
        }
        if (failed == 0) failed = syncFile(copy.handle());
        if (failed == 0) return copy.fileName();
        copy.close();
        copy.remove();
    }
    return {};
}

// The old content while the target is written over: in a copy elsewhere, which a kill or a
// crash meanwhile leaves behind, or where no folder takes one, in memory.
class TKeptContent {
public:
    // False where neither a copy nor memory can hold it, or it cannot be read.
    bool keep(int descriptor, qint64 size, const QString& fileName, TFileObserver* observer,
              int& readError) {
        size_ = size;
        copy_ = copyElsewhere(
            fileName, size,
            [&](qint64 offset, char* bytes, qint64 count) {
                return readError = readAllAt(descriptor, offset, bytes, count);
            },
            observer);
        if (!copy_.isEmpty()) return true;
        if (readError != 0) return false;
        memory_.reset(new (std::nothrow) char[static_cast<std::size_t>(std::max<qint64>(size, 1))]);
        return memory_ && (readError = readAllAt(descriptor, 0, memory_.get(), size)) == 0;
    }

    // Reads the kept content, from memory or from the copy.
    OldContent reader() {
        if (memory_)
            return [this](qint64 offset, char* bytes, qint64 count) {
                std::copy_n(memory_.get() + offset, count, bytes);
                return 0;
            };
        copyFile_ = std::make_unique<QFile>(copy_);
        if (!copyFile_->open(QIODevice::ReadOnly)) return {};
        return [this](qint64 offset, char* bytes, qint64 count) {
            return readAllAt(copyFile_->handle(), offset, bytes, count);
        };
    }

    // Writes the old content back over the first `changed` bytes and gives the file its old
    // length; 0, or the error number.
    int putBack(int descriptor, qint64 changed, const QString& fileName, TFileObserver* observer) {
        const OldContent read = reader();
        if (!read) return kNoCopy;
        std::unique_ptr<char[]> piece;
        if (!memory_ && !(piece.reset(new (std::nothrow) char[kCopyPiece]), piece)) return kNoCopy;
        const qint64 end = std::min(changed, size_);
        for (qint64 offset = 0; offset < end; offset += kCopyPiece) {
            const qint64 count = std::min(kCopyPiece, end - offset);
            const char* bytes = memory_ ? memory_.get() + offset : piece.get();
            if (!memory_)
                if (const int failed = read(offset, piece.get(), count)) return failed;
            if (const int failed = writeAllAt(descriptor, offset, bytes, count, fileName, observer))
                return failed;
        }
        if (const int failed = truncateTo(descriptor, size_)) return failed;
        return syncFile(descriptor);
    }

    // Where the old content lasts once it could not be put back: the copy, or one made now
    // from memory; empty where none could be made.
    QString keepElsewhere(const QString& fileName, TFileObserver* observer) {
        if (!memory_) return std::exchange(copy_, QString());
        return copyElsewhere(fileName, size_, reader(), observer);
    }

    // The copy is no longer needed once the new content or the old is in place.
    ~TKeptContent() {
        copyFile_.reset();
        if (!copy_.isEmpty()) QFile::remove(copy_);
    }

private:
#ifdef Q_OS_WIN
    static constexpr int kNoCopy = ERROR_OPEN_FAILED;
#else
    static constexpr int kNoCopy = EIO;
#endif
    qint64 size_ = 0;
    std::unique_ptr<char[]> memory_;
    QString copy_;
    std::unique_ptr<QFile> copyFile_;
};

#ifdef Q_OS_WIN

// The target open for reading and writing, not emptied.
class TTarget {
public:
    explicit TTarget(const QString& fileName) : file_(fileName) {
        if (!file_.open(QIODevice::ReadWrite))
            throw cannotCreate(fileName, QFileInfo(fileName).isReadable() ? file_.errorString()
                                                                          : inPlaceRefusal());
    }
    int descriptor() const { return file_.handle(); }

private:
    QFile file_;
};

// Asks for the room of the bytes past the old end, which stays where it is; 0 where it was had
// or cannot be promised (the file system cannot reserve), else the error number.
int reserveRoom(int descriptor, qint64 oldSize, qint64 newSize) {
    if (newSize <= oldSize) return 0;
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = newSize;
    if (SetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)),
                                   FileAllocationInfo, &allocation, sizeof allocation))
        return 0;
    const DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? static_cast<int>(error)
                                                                       : 0;
}

#else

class TTarget {
public:
    // Opened for reading too, so the old content can be kept; a target that may only be written
    // is refused, as is what is no regular file (a FIFO or device put there since the checks).
    explicit TTarget(const QString& fileName) {
        const QByteArray path = QFile::encodeName(fileName);
        descriptor_ = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (descriptor_ < 0) {
            const int error = errno;
            const int writeOnly = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writeOnly >= 0) ::close(writeOnly);
            throw cannotCreate(fileName, error == EACCES && writeOnly >= 0 ? inPlaceRefusal()
                                                                           : systemMessage(error));
        }
        struct stat status {};
        if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(descriptor_);
            throw EPlatformError(notRegularFileMessage(fileName));
        }
    }
    ~TTarget() { ::close(descriptor_); }
    TTarget(const TTarget&) = delete;
    TTarget& operator=(const TTarget&) = delete;
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// Whether the file system writes every overwritten block anew, so that writing a file over
// needs room for all of it, and putting the old content back needs that room again.
bool copiesOnWrite(int descriptor) {
#ifdef __linux__
    struct statfs kind {};
    if (::fstatfs(descriptor, &kind) != 0) return false;
    constexpr unsigned long kCopyOnWrite[] = {0x9123683EUL /* btrfs */, 0xCA451A4EUL /* bcachefs */,
                                              0x2FC12FC1UL /* zfs */};
    return std::find(std::begin(kCopyOnWrite), std::end(kCopyOnWrite),
                     static_cast<unsigned long>(kind.f_type)) != std::end(kCopyOnWrite);
#else
    (void)descriptor;
    return false;
#endif
}

// Asks the kernel itself for the room of the bytes past the old end, without moving the end; 0
// where it was had or cannot be promised (a file system that cannot reserve), else the error
// number. Room taken before the refusal is given back. Where overwritten blocks are written
// anew, whose room no reservation holds, the free room must hold the whole new content with an
// eighth to spare, as the system counts it; that is no promise either, only the likely case.
int reserveRoom(int descriptor, qint64 oldSize, qint64 newSize) {
    if (copiesOnWrite(descriptor)) {
        struct statvfs disk {};
        if (::fstatvfs(descriptor, &disk) == 0 &&
            static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize) <
                newSize + newSize / 8)
            return ENOSPC;
    }
#ifdef FALLOC_FL_KEEP_SIZE
    if (newSize <= oldSize) return 0;
    struct stat before {};
    ::fstat(descriptor, &before);
    if (::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, oldSize, newSize - oldSize) == 0) return 0;
    const int error = errno;
    if (error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) return 0;
    struct stat after {};
    if (::fstat(descriptor, &after) == 0 && after.st_blocks > before.st_blocks)
        truncateTo(descriptor, oldSize);
    return error;
#else
    (void)descriptor;
    (void)oldSize;
    (void)newSize;
    return 0;
#endif
}

#endif

} // namespace

void writeInPlace(const QString& fileName, const QByteArray& bytes, TFileObserver* observer) {
    const TTarget target(fileName);
    const int fd = target.descriptor();
    const qint64 oldSize = sizeOfFile(fd);
    if (oldSize < 0) throw cannotCreate(fileName, systemMessage(errno));
    TKeptContent kept;
    int readError = 0;
    if (!kept.keep(fd, oldSize, fileName, observer, readError))
        throw cannotCreate(fileName,
                           readError != 0
                               ? systemMessage(readError)
                               : QStringLiteral("The folder takes no new files, and the existing "
                                                "file's content cannot be kept while it is "
                                                "written over (no other folder takes a copy, and "
                                                "there is not enough memory)"));
    if (const int refused = reserveRoom(fd, oldSize, bytes.size()))
        throw cannotWrite(fileName, systemMessage(refused));

    qint64 changed = 0;
    int failed = writeAllAt(fd, 0, bytes.constData(), bytes.size(), fileName, observer, &changed);
    // Where only the shortening or the sync fails, any byte may have changed.
    if (failed == 0) changed = std::max<qint64>(bytes.size(), oldSize);
    if (failed == 0 && bytes.size() < oldSize) failed = truncateTo(fd, bytes.size());
    if (failed == 0) failed = syncFile(fd);
    if (failed == 0) return;

    const QString reason = systemMessage(failed);
    if (kept.putBack(fd, changed, fileName, observer) == 0) throw cannotWrite(fileName, reason);
    const QString elsewhere = kept.keepElsewhere(fileName, observer);
    if (elsewhere.isEmpty())
        throw cannotWrite(
            fileName,
            reason + QStringLiteral(". Its old content could not be put back, nor kept elsewhere"));
    throw cannotWrite(fileName,
                      reason + QStringLiteral(". Its old content could not be put back; it is "
                                              "kept in \"%1\"")
                                   .arg(nativeFileName(elsewhere)));
}
