// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// What the safe save's common part and its per-OS halves (SafeSave_posix.cpp,
// SafeSave_windows.cpp) share; nothing else includes it.

#include "platform/system/SafeSave.h"
#include "platform/system/SystemFile.h"

#include <QFile>
#include <QString>
#include <memory>

class TFileObserver;

namespace safesave {

// The folder a file lies in.
QString folderOf(const QString& fileName);
// ".<name>.gorvik-" and six random letters and digits, in the target's folder.
QString temporaryName(const QString& target);

// The checks of a save about to start on the target's folder, each system's own: raises the
// "cannot create" error where the folder is missing or no folder; tells whether it refuses a new
// file, with the system's reason in `reason`.
bool folderRefusesNewFiles(const QString& fileName, const QString& folder, QString& reason);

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
    int linkUnder(const QString& name); // the POSIX half's
#endif

    QString fileName_, target_;
    TFileObserver* observer_;
    QFile file_;
    std::unique_ptr<TSystemFile> writer_;
    QString temporary_; // empty while the file is anonymous
    bool placed_ = false;
};

} // namespace safesave
