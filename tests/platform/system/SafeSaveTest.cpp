// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/SafeSave.h"

#include "platform/system/Errors.h"
#include "support/ScriptedFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The names of the save's own temporary files, and names that only look like them.
TEST(SafeSave, TemporaryNamesAreKnownByTheirShape) {
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {".skin.bmp.gorvik-Ab3xY9", true},  {"/some/folder/.a.gorvik-000000", true},
        {".a.gorvik.gorvik-zzzzzz", true},  {"..gorvik-abcdef", false},
        {"skin.bmp.gorvik-abcdef", false},  {".skin.bmp.gorvik-abcde", false},
        {".skin.bmp.gorvik-abcde!", false}, {".skin.bmp.gorvik-abcdef.bmp", false},
        {".skin.bmp.gorvik_abcdef", false}, {".skin.bmp.gorvik-abcdé", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTemporarySaveName(QString::fromUtf8(c.name)), c.temporary) << c.name;
}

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

// How the save names its new file: without a name where the system allows it, or, as where it
// does not (and on Windows), under a temporary name from the start.
struct Naming {
    const char* name;
    bool unnamedAllowed;
};

const Naming kNamings[] = {{"Unnamed", true}, {"Named", false}};

std::string namingName(const testing::TestParamInfo<Naming>& info) {
    return info.param.name;
}

class SafeSaveNaming : public testing::TestWithParam<Naming> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        files.unnamedAllowed = GetParam().unnamedAllowed;
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    ScriptedFiles files;
};

// Another program writes the same name while the save runs, after the save's own check and
// before its file takes the name. A save that may replace replaces it; one that may not leaves
// the other program's file, fails with EFileExists and leaves nothing of its own. Until it
// takes the name, the new file has none, or one that says what it is.
TEST_P(SafeSaveNaming, AFileThatAppearsMeanwhileIsReplacedOnlyWhereAllowed) {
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
        const QString name = path("out.bmp");
        QFile::remove(name);
        std::optional<QString> raised;
        QStringList meanwhile;
        try {
            saveFileSafely(
                name, c.existing, [](QIODevice& device) { device.write("new"); },
                [&] {
                    meanwhile = entriesOf(dir.path());
                    ASSERT_TRUE(put(name, "other"));
                },
                &files);
        } catch (const EFileExists& exists) {
            raised = exists.message();
        }
        if (GetParam().unnamedAllowed) {
            EXPECT_TRUE(meanwhile.isEmpty() ||
                        (meanwhile.size() == 1 && isTemporarySaveName(meanwhile[0])))
                << meanwhile.join(u' ').toStdString();
        } else {
            ASSERT_EQ(meanwhile.size(), 1);
            EXPECT_TRUE(isTemporarySaveName(meanwhile[0])) << meanwhile[0].toStdString();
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

// A write that fails, at the first byte, partway or at the last piece, or an encoding that
// stops: the message gives the system's reason, the old file keeps its bytes and the new one
// is gone, named or not.
TEST_P(SafeSaveNaming, AFailedWriteLeavesTheOldFileAndNothingElse) {
    constexpr qint64 kMiB = qint64{1} << 20;
    const struct {
        const char* what;
        qint64 failsAt; // the offset from which writes fail, -1 for none
        int error;
        bool encodingStops;
    } cases[] = {
        {"at the first byte", 0, EIO, false},
        {"partway", kMiB, ENOSPC, false},
#ifdef EDQUOT
        {"at the last piece", 2 * kMiB, EDQUOT, false},
#endif
        {"the encoding stops", -1, 0, true},
    };
    const QString name = path("out.bmp");
    ASSERT_TRUE(put(name, "the old skin"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        files.onWriting = [&](const QString&, qint64 offset, qint64) {
            return c.failsAt >= 0 && offset >= c.failsAt ? c.error : 0;
        };
        QString message;
        try {
            saveFileSafely(
                name, TExisting::Replace,
                [&](QIODevice& device) {
                    if (c.encodingStops) throw EPlatformError(QStringLiteral("Stream write error"));
                    device.write(QByteArray(2 * kMiB + 100, 'n'));
                },
                {}, &files);
        } catch (const EPlatformError& error) {
            message = error.message();
        }
        EXPECT_EQ(message, QStringLiteral("Cannot write file \"%1\". %2")
                               .arg(QDir::toNativeSeparators(name),
                                    c.encodingStops ? QStringLiteral("Stream write error")
                                                    : qt_error_string(c.error)));
        EXPECT_EQ(bytesOf(name), QByteArray("the old skin"));
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("out.bmp")});
    }
}

INSTANTIATE_TEST_SUITE_P(SafeSave, SafeSaveNaming, testing::ValuesIn(kNamings), namingName);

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
