// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/system/FileObserver.h"

#include <functional>

// A file observer that runs what the test gives it, and nothing where it gives nothing.
class ScriptedFiles final : public TFileObserver {
public:
    std::function<void(const QString& fileName, qint64 bytesRead)> onRead;
    std::function<void(const QString& fileName)> onWritten;
    std::function<int(const QString& fileName, qint64 offset, qint64 size)> onWriting;
    bool unnamedAllowed = true;

    void fileRead(const QString& fileName, qint64 bytesRead) override {
        if (onRead) onRead(fileName, bytesRead);
    }
    void fileWritten(const QString& fileName) override {
        if (onWritten) onWritten(fileName);
    }
    int fileWriting(const QString& fileName, qint64 offset, qint64 size) override {
        return onWriting ? onWriting(fileName, offset, size) : 0;
    }
    bool unnamedFilesAllowed() override { return unnamedAllowed; }
};
