// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/SafeSave.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// The descriptors of the process that lead to files of the folder no longer named there.
int replacedFilesHeld(const QString& folder) {
    int held = 0;
    for (int descriptor = 0; descriptor < 1024; ++descriptor) {
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
        char target[4096];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length <= 0) continue;
        const QString path = QFile::decodeName(QByteArray(target, length));
        held += path.startsWith(folder + QLatin1Char('/')) && path.endsWith(u" (deleted)");
    }
    return held;
}

// Saves that replace a file one after another keep no descriptor of the files they replaced, so
// the storage of each goes back to the file system. The replaced files are closed on a thread of
// their own: they are looked for until none is left, for ten seconds at most.
TEST(ReplacedFile, IsClosedOnceReplaced) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("out.bmp"));
    for (int i = 0; i < 20; ++i)
        saveFileSafely(name, TExisting::Replace,
                       [&](QIODevice& device) { device.write(QByteArray::number(i)); });
    QFile saved(name);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "19");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (replacedFilesHeld(dir.path()) > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(replacedFilesHeld(dir.path()), 0);
}

} // namespace
