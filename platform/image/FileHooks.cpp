// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/FileHooks.h"

namespace {

// Keeps one replaceable callback for files written and one for files read, each in a static
// created on first use. The notifiers test theirs first, since calling an empty std::function
// throws; setting an empty one switches the hook off.
FileWrittenScript& fileWrittenScript() {
    static FileWrittenScript script;
    return script;
}

FileReadScript& fileReadScript() {
    static FileReadScript script;
    return script;
}

} // namespace

void setFileWrittenScript(FileWrittenScript script) {
    fileWrittenScript() = std::move(script);
}

void fileWritten(const QString& fileName) {
    if (fileWrittenScript()) fileWrittenScript()(fileName);
}

void setFileReadScript(FileReadScript script) {
    fileReadScript() = std::move(script);
}

void fileRead(const QString& fileName, qint64 bytesRead) {
    if (fileReadScript()) fileReadScript()(fileName, bytesRead);
}
