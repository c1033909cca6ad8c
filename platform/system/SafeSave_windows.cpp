// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
// The safe save's Windows half: the new file, its rename over the target, the folder's check.
#include "platform/system/Errors.h"
#include "platform/system/NewFile.h"
#include "platform/system/SaveErrors.h"

#include <QFileInfo>
#include <cstring>
#include <io.h>
#include <vector>
#include <windows.h>

namespace safesave {

namespace {

const wchar_t* wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

} // namespace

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

bool folderRefusesNewFiles(const QString& fileName, const QString& folder, QString& reason) {
    const QFileInfo info(folder);
    if (!info.exists()) throw cannotCreate(fileName, qt_error_string(ERROR_PATH_NOT_FOUND));
    if (!info.isDir()) throw cannotCreate(fileName, qt_error_string(ERROR_DIRECTORY));
    reason = qt_error_string(ERROR_ACCESS_DENIED);
    return !info.isWritable();
}

} // namespace safesave
