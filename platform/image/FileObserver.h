// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Who hears of the bitmap files the program reads and writes. Reads and saves take an observer
// as an argument; without one nothing is told. A test's observer may change the file behind the
// program's back, or raise an error as a failing read would, to show how the program copes.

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

protected:
    TFileObserver() = default;
    TFileObserver(const TFileObserver&) = default;
    TFileObserver& operator=(const TFileObserver&) = default;
    ~TFileObserver() = default;
};
