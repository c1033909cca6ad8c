// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/SafeSave.h"

#include "platform/image/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

QByteArray bytesOf(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

bool put(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

// Another program writes the same name while the save runs, after the save's own check and
// before its file takes the name. A save that may replace replaces it; one that may not leaves
// the other program's file, fails with EFileExists and leaves nothing of its own. Until it
// takes the name, the new file has none, or one that says what it is.
TEST(SafeSave, AFileThatAppearsMeanwhileIsReplacedOnlyWhereAllowed) {
    const struct {
        TExisting existing;
        const char* left; // what the name holds afterwards
        bool fails;
    } cases[] = {
        {TExisting::Replace, "new", false},
        {TExisting::Keep, "other", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString name = dir.filePath(QStringLiteral("out.bmp"));
        std::optional<QString> raised;
        try {
            saveFileSafely(
                name, c.existing, [](QIODevice& device) { device.write("new"); },
                [&] {
                    const QStringList meanwhile = entriesOf(dir.path());
                    EXPECT_TRUE(meanwhile.isEmpty() ||
                                (meanwhile.size() == 1 && isTemporarySaveName(meanwhile[0])))
                        << meanwhile.join(u' ').toStdString();
                    ASSERT_TRUE(put(name, "other"));
                });
        } catch (const EFileExists& exists) {
            raised = exists.message();
        }
        EXPECT_EQ(raised.has_value(), c.fails);
        if (raised) {
            EXPECT_EQ(*raised, QStringLiteral("Cannot create file \"%1\". The file exists")
                                   .arg(QDir::toNativeSeparators(name)));
        }
        EXPECT_EQ(bytesOf(name), QByteArray(c.left));
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("out.bmp")});
    }
}

#ifndef Q_OS_WIN // the reasons in the system's words, which differ on Windows

// What a save would refuse before its first byte, the check refuses with the same message,
// leaving nothing behind: a missing folder, a file where the folder should be, an existing
// file that may not be replaced.
TEST(SafeSave, TheCheckBeforeTheFirstByteRefusesAsTheSaveWould) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(put(dir.filePath(QStringLiteral("old.bmp")), "old"));
    const auto shown = [&](const char* name) {
        return QDir::toNativeSeparators(dir.filePath(QLatin1String(name)));
    };
    const struct {
        const char* name;
        TExisting existing;
        QString refusal; // empty: the save would start
    } cases[] = {
        {"none/out.bmp", TExisting::Replace,
         QStringLiteral("Cannot create file \"%1\". No such file or directory")
             .arg(shown("none/out.bmp"))},
        {"old.bmp/out.bmp", TExisting::Replace,
         QStringLiteral("Cannot create file \"%1\". Not a directory")
             .arg(shown("old.bmp/out.bmp"))},
        {"old.bmp", TExisting::Keep,
         QStringLiteral("Cannot create file \"%1\". The file exists").arg(shown("old.bmp"))},
        {"old.bmp", TExisting::Replace, QString()},
        {"new.bmp", TExisting::Keep, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString refusal;
        try {
            checkSaveWouldStart(dir.filePath(QLatin1String(c.name)), c.existing);
        } catch (const EPlatformError& error) {
            refusal = error.message();
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("old.bmp")});
    }
}

#endif

} // namespace
