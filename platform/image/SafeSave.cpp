// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/SafeSave.h"

#include "platform/image/Errors.h"
#include "platform/image/FileObserver.h"
#include "platform/image/RegularFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace {

EPlatformError cannotCreate(const QString& fileName, const QString& reason) {
    return EPlatformError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(nativeFileName(fileName), reason));
}

EPlatformError cannotWrite(const QString& fileName, const QString& reason) {
    return EPlatformError(
        QStringLiteral("Cannot write file \"%1\". %2").arg(nativeFileName(fileName), reason));
}

// Why the system refused a write to the file, else `otherwise`. Qt keeps the system's reason
// only for a write that fails outright; one that the system cuts short after some bytes (a full
// disk, the file size limit) leaves "Unknown error". Writing on from there fails at once and
// records the reason. The file is abandoned afterwards, or is already incomplete where it was
// written in place, so the byte this adds does no harm.
QString systemReason(QFileDevice& file, const QString& otherwise) {
    const QString unknown = QFile().errorString();
    const auto known = [&] {
        return file.error() != QFileDevice::NoError && file.errorString() != unknown;
    };
    if (!known()) {
        file.write("", 1);
        file.flush();
    }
    return known() ? file.errorString() : otherwise;
}

QString folderOf(const QString& fileName) {
    return QFileInfo(fileName).absolutePath();
}

// ".<name>.gorvik-" and six random letters and digits, in the target's folder.
QString temporaryName(const QString& target) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    return QDir(folderOf(target))
        .filePath(QStringLiteral(".%1.gorvik-%2").arg(QFileInfo(target).fileName(), suffix));
}

// A folder that refuses the new file written beside the target may still hold a target that
// can itself be written.
bool onlyWritableInPlace(const QString& fileName) {
    const QFileInfo target(fileName);
    return target.isFile() && target.isWritable() &&
           !QFileInfo(QFileInfo(target.canonicalFilePath()).absolutePath()).isWritable();
}

// The checks before the first byte that need no new file: what the name holds, and the rule
// on an existing file.
void checkTarget(const QString& fileName, const QString& target, TExisting existing) {
    checkSaveTarget(fileName);
    const QFileInfo info(target);
    if (!info.exists()) return;
    if (existing == TExisting::Keep) throw EFileExists(fileName);
    if (!info.isWritable())
        throw cannotCreate(
            fileName,
            QStringLiteral("Existing file %1 is not writable").arg(nativeFileName(fileName)));
}

#ifdef Q_OS_WIN

const wchar_t* wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

// Reserves the space for `size` bytes of the file, so that writing them cannot run out of it.
QString reserveSpace(QFile& file, qint64 size) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = size;
    if (!SetFileInformationByHandle(handle, FileAllocationInfo, &allocation, sizeof allocation))
        return qt_error_string(static_cast<int>(GetLastError()));
    return {};
}

// Opens the existing file for writing without emptying it; the reason where it cannot.
QString openWithoutTruncating(QFile& file) {
    return file.open(QIODevice::ReadWrite) ? QString() : file.errorString();
}

#else

// Reserves the space for `size` bytes of the file, so that writing them cannot run out of it.
// A file system that cannot reserve (nor have the C library do it by writing) says nothing
// beforehand: the file is then written as before.
QString reserveSpace(QFile& file, qint64 size) {
    const int error = ::posix_fallocate(file.handle(), 0, size);
    if (error == 0 || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL || error == EBADF)
        return {};
    return qt_error_string(error);
}

// Opens the existing file for writing without emptying it, for reading too where allowed (the
// C library's reservation reads what it would otherwise write over); the reason where it cannot.
QString openWithoutTruncating(QFile& file) {
    const QByteArray path = QFile::encodeName(file.fileName());
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return qt_error_string(errno);
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
}

#endif

// Writes the whole encoded file over the target where it stands, once the space for it is
// reserved: where it cannot be had, the target stays as it was. Only a write that fails after
// that (an input/output error, a file system that cannot reserve) leaves it incomplete.
void writeInPlace(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    if (const QString refused = openWithoutTruncating(file); !refused.isEmpty())
        throw cannotCreate(fileName, refused);
    if (const QString refused = reserveSpace(file, bytes.size()); !refused.isEmpty())
        throw cannotWrite(fileName, refused);
    if (!file.resize(bytes.size())) throw cannotWrite(fileName, file.errorString());
    if (!file.seek(0) || file.write(bytes) != bytes.size() || !file.flush())
        throw cannotWrite(fileName, systemReason(file, file.errorString()));
}

// The new file beside the target, removed again unless it took the target's name.
class TNewFile {
public:
    TNewFile(const QString& fileName, const QString& target)
        : fileName_(fileName), target_(target) {}
    ~TNewFile() { discard(); }
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    // Makes the file; false with the system's reason where the folder refuses it.
    bool create(QString& reason);
    QFile& file() { return file_; }
    // Writes it through and gives it the target's name.
    void place(TExisting existing);

private:
    void discard();
#ifndef Q_OS_WIN
    int linkUnder(const QString& name);
#endif

    QString fileName_, target_;
    QFile file_;
    QString temporary_; // empty while the file is anonymous
    bool placed_ = false;
};

#ifdef Q_OS_WIN

// Windows makes no anonymous file in a folder: the file has its temporary name from the start.
bool TNewFile::create(QString& reason) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = temporaryName(target_);
        file_.setFileName(temporary_);
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return true;
        if (!QFileInfo::exists(temporary_)) break;
    }
    reason = file_.errorString();
    temporary_.clear();
    return false;
}

void TNewFile::place(TExisting existing) {
    file_.close();
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (existing == TExisting::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(wide(nativeFileName(temporary_)), wide(nativeFileName(target_)), flags)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            throw EFileExists(fileName_);
        throw cannotWrite(fileName_, qt_error_string(static_cast<int>(error)));
    }
    placed_ = true;
}

void TNewFile::discard() {
    if (placed_ || temporary_.isEmpty()) return;
    file_.close();
    QFile::remove(temporary_);
}

#else

// Anonymous where the file system allows (no name, so a kill leaves nothing), else under its
// temporary name.
bool TNewFile::create(QString& reason) {
    const QByteArray folder = QFile::encodeName(folderOf(target_));
    int fd = -1;
#ifdef O_TMPFILE
    // The file takes its name through /proc, without which it could never have one.
    if (::access("/proc/self/fd", X_OK) == 0)
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary_ = temporaryName(target_);
        fd = ::open(QFile::encodeName(temporary_).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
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
    return true;
}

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

// Gives the anonymous file a name, never one that is taken; 0, or the system's error number.
int TNewFile::linkUnder(const QString& name) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file_.handle());
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                    AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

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
    file_.close();
    if (!placed_ && !temporary_.isEmpty()) ::unlink(QFile::encodeName(temporary_).constData());
}

#endif

// Makes what the file system has of the file durable before it takes the target's name, so a
// crash after the rename does not leave an empty file under it. A system that cannot is not
// asked again; one that reports a failed write fails the save.
void syncToDisk(QFile& file, const QString& fileName) {
#ifdef Q_OS_WIN
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) &&
        GetLastError() == ERROR_DISK_FULL)
        throw cannotWrite(fileName, qt_error_string(static_cast<int>(GetLastError())));
#else
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        throw cannotWrite(fileName, qt_error_string(errno));
#endif
}

} // namespace

void saveFileSafely(const QString& fileName, TExisting existing,
                    const std::function<void(QIODevice&)>& encode,
                    const std::function<void()>& beforePlacing, TFileObserver* observer) {
    const auto placed = [&] {
        if (observer) observer->fileWritten(fileName);
    };
    const QString target = savedFileName(fileName);
    checkTarget(fileName, target, existing);
    TNewFile fresh(fileName, target);
    QString refusal;
    if (!fresh.create(refusal)) {
        if (existing == TExisting::Keep || !onlyWritableInPlace(target))
            throw cannotCreate(fileName, refusal);
        // Nothing is written until the file is encoded, so only the write itself can fail.
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        encode(encoded);
        writeInPlace(fileName, encoded.data());
        placed();
        return;
    }
    QFile& file = fresh.file();
    try {
        encode(file);
    } catch (const EPlatformError& error) {
        throw cannotWrite(fileName, systemReason(file, error.message()));
    }
    // Qt's buffer is emptied here, where a failure of that last write can still be told.
    if (!file.flush()) throw cannotWrite(fileName, systemReason(file, file.errorString()));
    syncToDisk(file, fileName);
    if (beforePlacing) beforePlacing();
    fresh.place(existing);
    placed();
}

void checkSaveWouldStart(const QString& fileName, TExisting existing) {
    const QString target = savedFileName(fileName);
    checkTarget(fileName, target, existing);
    const QString folder = folderOf(target);
    const QFileInfo info(folder);
#ifdef Q_OS_WIN
    if (!info.exists()) throw cannotCreate(fileName, qt_error_string(ERROR_PATH_NOT_FOUND));
    if (!info.isDir()) throw cannotCreate(fileName, qt_error_string(ERROR_DIRECTORY));
    const bool refused = !info.isWritable();
    const QString reason = qt_error_string(ERROR_ACCESS_DENIED);
#else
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
    const QString reason = qt_error_string(errno);
#endif
    if (refused && (existing == TExisting::Keep || !onlyWritableInPlace(target)))
        throw cannotCreate(fileName, reason);
}

QString savedFileName(const QString& fileName) {
    QString name = fileName;
    QFileInfo info(name);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops) {
        name = info.symLinkTarget();
        info.setFile(name);
    }
    return name;
}

bool isTemporarySaveName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.gorvik-[A-Za-z0-9]{6}$"));
    return pattern.match(QFileInfo(name).fileName()).hasMatch();
}
