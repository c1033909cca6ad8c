// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/SafeSave.h"
#include "support/ScriptedFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden |
                                  QDir::System);
}

bool put(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void saveInto(const QString& fileName) {
    saveFileSafely(fileName, TExisting::Replace, [](QIODevice& device) { device.write("new"); });
}

// A save killed after its new file took a temporary name, before that file took the target's:
// the name stays behind, and the next save into the folder removes it.
TEST(SaveLeftovers, AKilledSaveLeavesAFileTheNextSaveRemoves) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("out.bmp"));
    ASSERT_TRUE(put(name, "old"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ScriptedFiles files;
        files.unnamedAllowed = false;
        saveFileSafely(
            name, TExisting::Replace, [](QIODevice& device) { device.write("killed"); },
            [] { ::raise(SIGKILL); }, &files);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const QStringList left = entriesOf(dir.path());
    ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();
    EXPECT_TRUE(isTemporarySaveName(left[0])) << left[0].toStdString();

    saveInto(dir.filePath(QStringLiteral("other.bmp")));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"other.bmp", "out.bmp"}));
}

// Only files of that name whose writer no longer runs are removed: not one that a save is still
// writing (it holds the file), nor a folder or a link of that name, nor a name that only looks
// like one.
TEST(SaveLeftovers, OnlyAbandonedFilesOfASavesOwnNameAreRemoved) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    enum What { File, HeldFile, Folder, Link };
    const struct {
        const char* name;
        What what;
        bool removed;
    } cases[] = {
        {".a.bmp.gorvik-a1B2c3", File, true},      {".b.bmp.gorvik-Zz9900", HeldFile, false},
        {".c.bmp.gorvik-abcdef", Folder, false},   {".d.bmp.gorvik-abcdef", Link, false},
        {".e.bmp.gorvik-abcde", File, false},      {"f.bmp.gorvik-abcdef", File, false},
        {".g.bmp.gorvik-abcdef.bmp", File, false},
    };
    QStringList kept{QStringLiteral("new.bmp")};
    int held = -1;
    for (const auto& c : cases) {
        const QString file = path(c.name);
        switch (c.what) {
        case File:
            ASSERT_TRUE(put(file, "left"));
            break;
        case HeldFile:
            ASSERT_TRUE(put(file, "being written"));
            held = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
            break;
        case Folder:
            ASSERT_TRUE(QDir().mkdir(file));
            break;
        case Link:
            ASSERT_TRUE(QFile::link(path(".a.bmp.gorvik-a1B2c3"), file));
            break;
        }
        if (!c.removed) kept.append(QLatin1String(c.name));
    }
    saveInto(path("new.bmp"));
    ::close(held);
    QStringList left = entriesOf(dir.path());
    left.sort();
    kept.sort();
    EXPECT_EQ(left.join(u' ').toStdString(), kept.join(u' ').toStdString());
}

} // namespace
