// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Who hears of the bitmap files the program reads and writes. Reads and saves take an observer
// as an argument; without one nothing is told. A test's observer may change the file behind the
// program's back, raise an error as a failing read would, fail a write as the system would, or
// keep a save from files without a name, to show how the program copes with what a file system
// does only rarely.

#include <QString>
#include <QtGlobal>

class TFileObserver {
public:
    // After every read from a bitmap file: the file's name and how many bytes have been read
    // from it so far. An error raised here fails the read as a failing read would.
    virtual void fileRead(const QString& fileName, qint64 bytesRead) {
        Q_UNUSED(fileName);
        Q_UNUSED(bytesRead);
    }
    // The name of a bitmap file saved, once the complete file has taken its place under that
    // name and before the save returns.
    virtual void fileWritten(const QString& fileName) { Q_UNUSED(fileName); }
    // Before every write of a save: the file written (the new file by its temporary name, or by
    // the target's while it has none; the target written over in place; a copy of its old
    // content), where the write starts and how many bytes it holds. A system error number
    // returned here fails that write as the system would; 0 lets it go on.
    virtual int fileWriting(const QString& fileName, qint64 offset, qint64 size) {
        Q_UNUSED(fileName);
        Q_UNUSED(offset);
        Q_UNUSED(size);
        return 0;
    }
    // Whether a save may write its new file without a name where the system allows it; false
    // takes the way of the systems that do not.
    virtual bool unnamedFilesAllowed() { return true; }

protected:
    TFileObserver() = default;
    TFileObserver(const TFileObserver&) = default;
    TFileObserver& operator=(const TFileObserver&) = default;
    ~TFileObserver() = default;
};
