// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Only regular files are read or replaced. A FIFO or a device could block the program in open()
// or read() for good, read without end, or be replaced by a regular file when saved over.

#include <QFile>
#include <QString>
#include <exception>
#include <mutex>

class TFileObserver;

// A regular file opened for reading, unbuffered, so what is read from it is exactly what the
// reader asks for. The open never waits: anything that is not a regular file (a link is
// followed) is refused before a byte is read. Every read is reported to the observer, if any.
class TRegularFile : public QFile {
public:
    // Raises EPlatformError: "Cannot open file "<name>". <the system's reason>" or the refusal.
    explicit TRegularFile(const QString& fileName, TFileObserver* observer = nullptr);

    // An error the observer raised inside a read, which the read reported as failed; raised
    // again here, out of Qt's reach. Does nothing when there was none.
    void raiseObserverError() const;

    // Whether readAt works here: on systems with positional reads (not Windows).
    static bool readsAtOffsets();
    // Up to `count` bytes from `offset` on into `data`, fewer only where the file ends; returns
    // how many. Leaves the file's position alone, and may run on several threads at once. Every
    // read is reported to the observer, one at a time. Raises EReadFailure with the system's
    // reason where a read fails, or "The read was stopped" where the observer raised (then kept
    // for raiseObserverError).
    qint64 readAt(char* data, qint64 count, qint64 offset);

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    // Counts a read's bytes and tells the observer, one read at a time; false once the observer
    // has raised.
    bool reported(qint64 got);

    QString name_; // QFile forgets the name when it takes an open descriptor
    TFileObserver* observer_;
    qint64 bytesRead_ = 0;
    std::exception_ptr observerError_;
    std::mutex reporting_;
};

// Refuses a save target that exists and is not a regular file, a link followed; raises
// EPlatformError with the refusal. A target that does not exist yet is fine.
void checkSaveTarget(const QString& fileName);

// "File "<name>" is not a regular file", the name in the system's own form.
QString notRegularFileMessage(const QString& fileName);

// "Cannot open file "<name>". Its name is not valid UTF-8 ...": for a name the system gave in
// bytes that are not valid UTF-8, which reach the program replaced and so name no file.
QString unreadableNameMessage(const QString& fileName);
