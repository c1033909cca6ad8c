// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <string>

// A file's name as the messages give it: with the system's own separators.
QString nativeFileName(const QString& fileName);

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

// The memory for a picture of this size, or for this many bytes, could not be had. A caller that
// knows the file adds its name to the message.
class EOutOfMemory : public EPlatformError {
public:
    EOutOfMemory(int width, int height)
        : EPlatformError(QStringLiteral("Not enough memory for a bitmap of %1 x %2 pixels")
                             .arg(width)
                             .arg(height)),
          width_(width), height_(height) {}
    explicit EOutOfMemory(std::int64_t bytes);
    int width() const noexcept { return width_; } // 0 where only the bytes are known
    int height() const noexcept { return height_; }

private:
    int width_ = 0;
    int height_ = 0;
};

// A save that may not replace a file found one under the file's name, there before the save or
// come meanwhile.
class EFileExists : public EPlatformError {
public:
    explicit EFileExists(const QString& fileName);
};

// The system refused a read; the message is its reason. A caller that knows the file adds its
// name to the message.
class EReadFailure : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

// What the error box says when memory ran short where no more is known.
inline const QString kNotEnoughMemory = QStringLiteral("Not enough memory for this operation");

// The text for an error: the platform's own message, or for memory that ran short however the
// library says so (an allocation, a size too large to ask for, a thread or a system resource
// refused for want of memory) words a user understands.
QString errorMessage(const std::exception& error);

// The reader's messages for a malformed file.
inline const QString kInvalidBitmap = QStringLiteral("Bitmap image is not valid");
inline const QString kStreamReadError = QStringLiteral("Stream read error");
