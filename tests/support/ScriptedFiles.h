// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/image/FileObserver.h"

#include <functional>

// A file observer that runs what the test gives it, and nothing where it gives nothing.
class ScriptedFiles final : public TFileObserver {
public:
    std::function<void(const QString& fileName, qint64 bytesRead)> onRead;
    std::function<void(const QString& fileName)> onWritten;

    void fileRead(const QString& fileName, qint64 bytesRead) override {
        if (onRead) onRead(fileName, bytesRead);
    }
    void fileWritten(const QString& fileName) override {
        if (onWritten) onWritten(fileName);
    }
};
