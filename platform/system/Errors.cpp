// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/Errors.h"

#include <QDir>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

QString nativeFileName(const QString& fileName) {
    return QDir::toNativeSeparators(fileName);
}

EOutOfMemory::EOutOfMemory(std::int64_t bytes)
    : EPlatformError(QStringLiteral("%1 (%2 bytes asked for)").arg(kNotEnoughMemory).arg(bytes)) {}

EFileExists::EFileExists(const QString& fileName)
    : EPlatformError(QStringLiteral("Cannot create file \"%1\". The file exists")
                         .arg(nativeFileName(fileName))) {}

QString errorMessage(const std::exception& error) {
    if (const auto* platformError = dynamic_cast<const EPlatformError*>(&error))
        return platformError->message();
    if (dynamic_cast<const std::bad_alloc*>(&error) ||
        dynamic_cast<const std::length_error*>(&error))
        return kNotEnoughMemory;
    // A thread or a lock the system could not make: under a memory limit its reason reads
    // "Resource temporarily unavailable", which tells the user nothing.
    if (const auto* systemError = dynamic_cast<const std::system_error*>(&error)) {
        const int code = systemError->code().value();
        if (systemError->code().category() == std::generic_category() ||
            systemError->code().category() == std::system_category())
            if (code == EAGAIN || code == ENOMEM) return kNotEnoughMemory;
    }
    return QString::fromUtf8(error.what());
}
