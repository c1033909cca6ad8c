// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Hooks on the bitmap files the program reads and writes. Nothing listens unless a test (or a
// program) sets a hook; a hook may change the file behind the program's back, or raise an error
// as a failing read would, to show how the program copes.

#include <QString>
#include <QtGlobal>
#include <functional>

// ---- files written ----
// Told the name of every bitmap file saved, once the complete file has taken its place under
// that name and before the save returns; a script can change the file behind the program's
// back there. Without a script nothing happens.
using FileWrittenScript = std::function<void(const QString& fileName)>;
void setFileWrittenScript(FileWrittenScript script);
void fileWritten(const QString& fileName);

// ---- files read ----
// Told, after every read from a bitmap file, the file's name and how many bytes have been read
// from it so far; a script can change the file there, or raise an error as a failing read
// would. Without a script nothing happens.
using FileReadScript = std::function<void(const QString& fileName, qint64 bytesRead)>;
void setFileReadScript(FileReadScript script);
void fileRead(const QString& fileName, qint64 bytesRead);
