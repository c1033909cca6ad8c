// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The writes of a save, made through the system's own calls on an open descriptor (on Windows a
// C run-time descriptor), so that every failure keeps the system's reason. Qt's files lose it
// for a write that stops partway (a full disk), which they report as an unknown error.
// Error numbers are the system's: errno, or on Windows the error code of GetLastError.

#include <QIODevice>
#include <QString>

class TFileObserver;

// Writes all `size` bytes at `offset` of the file, in pieces of at most a mebibyte, each asked
// of the observer first; 0, or the error number of the write that failed. `written`, if given,
// learns how many bytes were written before it.
int writeAllAt(int descriptor, qint64 offset, const char* bytes, qint64 size,
               const QString& fileName, TFileObserver* observer, qint64* written = nullptr);

// Reads exactly `size` bytes from `offset`; 0, or the error number (a file shorter than that
// is an input/output error).
int readAllAt(int descriptor, qint64 offset, char* bytes, qint64 size);

// Sets the file's length; 0, or the error number.
int truncateTo(int descriptor, qint64 size);

// Makes what was written durable; 0, or the error number. A file system that cannot (some
// network or read-only ones) reports 0.
int syncFile(int descriptor);

// The file's length, or -1.
qint64 sizeOfFile(int descriptor);

// The system's words for an error number.
QString systemMessage(int error);

// A device over an open descriptor that writes from the start of the file on through
// writeAllAt, with no buffer of its own. The descriptor stays the caller's.
class TSystemFile final : public QIODevice {
public:
    TSystemFile(int descriptor, QString fileName, TFileObserver* observer);
    bool isSequential() const override { return true; }
    // The error number of the write that failed, 0 while none has.
    int failure() const { return failure_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    int descriptor_;
    QString fileName_;
    TFileObserver* observer_;
    qint64 written_ = 0;
    int failure_ = 0;
};
