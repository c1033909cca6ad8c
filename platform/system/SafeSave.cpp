// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/SafeSave.h"

#include "platform/system/Errors.h"
#include "platform/system/FileObserver.h"
#include "platform/system/InPlaceSave.h"
#include "platform/system/RegularFile.h"
#include "platform/system/SaveErrors.h"
#include "platform/system/SaveLeftovers.h"
#include "platform/system/SystemFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>

#ifdef Q_OS_WIN
#include <cstring>
#include <io.h>
#include <vector>
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace {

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

#endif

// The new file beside the target, removed again unless it took the target's name.
class TNewFile {
public:
    TNewFile(const QString& fileName, const QString& target, TFileObserver* observer)
        : fileName_(fileName), target_(target), observer_(observer) {}
    ~TNewFile() { discard(); }
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    // Makes the file; false with the system's reason where the folder refuses it.
    bool create(QString& reason);
    // What writes the file, through the system's calls.
    TSystemFile& writer() { return *writer_; }
    // Makes what it holds durable.
    void sync();
    // Gives it the target's name.
    void place(TExisting existing);

private:
    void startWriting() {
        writer_ = std::make_unique<TSystemFile>(
            file_.handle(), temporary_.isEmpty() ? target_ : temporary_, observer_);
    }
    void discard();
#ifndef Q_OS_WIN
    int linkUnder(const QString& name);
#endif

    QString fileName_, target_;
    TFileObserver* observer_;
    QFile file_;
    std::unique_ptr<TSystemFile> writer_;
    QString temporary_; // empty while the file is anonymous
    bool placed_ = false;
};

#ifdef Q_OS_WIN

// Windows makes no anonymous file in a folder: the file has its temporary name from the start.
// It is opened with the right to rename and delete it but without sharing deletion, so no other
// save can remove it as a leftover while this one holds it, up to and with the rename itself.
bool TNewFile::create(QString& reason) {
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        temporary_ = temporaryName(target_);
        const HANDLE handle =
            CreateFileW(wide(nativeFileName(temporary_)), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            continue;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
        if (fd < 0 || !file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            if (fd < 0)
                CloseHandle(handle);
            else
                _close(fd);
            QFile::remove(temporary_);
            break;
        }
        startWriting();
        return true;
    }
    reason = qt_error_string(static_cast<int>(error));
    temporary_.clear();
    return false;
}

namespace {

HANDLE handleOf(QFile& file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
}

// Renames the open file; 0, or the system's error code.
DWORD renameOpenFile(QFile& file, const QString& target, bool replace) {
    const QString name = nativeFileName(target);
    const auto nameBytes = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = nameBytes;
    std::memcpy(rename->FileName, name.utf16(), nameBytes);
    return SetFileInformationByHandle(handleOf(file), FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size()))
               ? 0
               : GetLastError();
}

} // namespace

void TNewFile::place(TExisting existing) {
    const bool replace = existing == TExisting::Replace;
    DWORD error = renameOpenFile(file_, target_, replace);
    if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
        error == ERROR_INVALID_FUNCTION) {
        // A system that cannot rename an open file: closed first, then moved.
        file_.close();
        error = MoveFileExW(wide(nativeFileName(temporary_)), wide(nativeFileName(target_)),
                            MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0))
                    ? 0
                    : GetLastError();
    }
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) throw EFileExists(fileName_);
    if (error != 0) throw cannotWrite(fileName_, qt_error_string(static_cast<int>(error)));
    placed_ = true;
    writer_.reset();
    file_.close();
}

// Deleted through the open file where it can be, so it never stands closed under its name.
void TNewFile::discard() {
    writer_.reset();
    if (placed_ || temporary_.isEmpty()) return;
    if (file_.isOpen()) {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(handleOf(file_), FileDispositionInfo, &disposition,
                                   sizeof disposition);
        file_.close();
    }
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

#endif

// Makes what the file system has of the file durable before it takes the target's name, so a
// crash after the rename does not leave an empty file under it.
void TNewFile::sync() {
    if (const int failed = syncFile(file_.handle()))
        throw cannotWrite(fileName_, systemMessage(failed));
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
    removeLeftovers(folderOf(target));
    TNewFile fresh(fileName, target, observer);
    QString refusal;
    if (!fresh.create(refusal)) {
        if (existing == TExisting::Keep || !onlyWritableInPlace(target))
            throw cannotCreate(fileName, refusal);
        // Nothing is written until the file is encoded, so only the write itself can fail.
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        encode(encoded);
        writeInPlace(fileName, encoded.data(), observer);
        placed();
        return;
    }
    TSystemFile& file = fresh.writer();
    try {
        encode(file);
    } catch (const EPlatformError& error) {
        throw cannotWrite(fileName,
                          file.failure() != 0 ? systemMessage(file.failure()) : error.message());
    }
    if (file.failure() != 0) throw cannotWrite(fileName, systemMessage(file.failure()));
    fresh.sync();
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
    if (refused && !QFileInfo(target).isReadable()) throw cannotCreate(fileName, inPlaceRefusal());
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

// ".<name>.gorvik-XXXXXX", X a letter or digit of ASCII. Checked by hand rather than with
// QRegularExpression: saves run on the batch's job threads, and the regular expression engine's
// per-thread stack is torn down at thread exit, which crashes threads of the MinGW build.
bool isTemporarySaveName(const QString& name) {
    static const QString marker = QStringLiteral(".gorvik-");
    constexpr qsizetype kSuffix = 6;
    const QString file = QFileInfo(name).fileName();
    const qsizetype markerAt = file.size() - kSuffix - marker.size();
    // A dot, at least one character of the name, then the marker and the suffix.
    if (markerAt < 2 || !file.startsWith(u'.') || file.mid(markerAt, marker.size()) != marker)
        return false;
    const auto isAsciiAlnum = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    };
    const QStringView suffix = QStringView(file).last(kSuffix);
    return std::all_of(suffix.begin(), suffix.end(), isAsciiAlnum);
}
