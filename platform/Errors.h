// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QString>
#include <exception>
#include <string>

// The error the platform layer raises: a failed read or write, an invalid image. It carries the
// message the application's error box shows, word for word.
class EPlatformError : public std::exception {
public:
    explicit EPlatformError(QString message)
        : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// The reader's messages for a malformed file.
inline const QString kInvalidBitmap = QStringLiteral("Bitmap image is not valid");
inline const QString kStreamReadError = QStringLiteral("Stream read error");
