// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// What the program does on Windows alone: device names refused as no regular file wherever
// they stand, names shown with the system's backslashes, a save that replaces an existing file
// and removes the leftovers of killed saves, and the shell's own open call.

#include "platform/desktop/Desktop.h"
#include "platform/desktop/UserDesktop.h"
#include "platform/image/Bitmap.h"
#include "platform/system/Errors.h"
#include "platform/system/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EPlatformError& error) {
        return error.message();
    }
    return QStringLiteral("(nothing raised)");
}

QByteArray bytesOf(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TBitmap smallBitmap(TColor colour) {
    TBitmap bitmap;
    bitmap.setSize(3, 2);
    bitmap.setPixel(1, 1, colour);
    return bitmap;
}

class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
};

// Windows opens a device name as the device in any folder, the folder need not even exist;
// neither a load nor a save touches it.
TEST_F(WindowsFiles, DeviceNamesAndFoldersAreRefusedAsNoRegularFile) {
    const QString folder = QDir::toNativeSeparators(dir_.path());
    const QString names[] = {
        QStringLiteral("NUL"),
        QStringLiteral("con.bmp"),
        folder + QStringLiteral("\\COM1.bmp"),
        dir_.path() + QStringLiteral("/lpt1"),
        QStringLiteral("C:\\no such folder\\Aux.bmp"),
        QStringLiteral("\\\\.\\NUL"),
        folder,
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString refusal =
            QStringLiteral("File \"%1\" is not a regular file").arg(QDir::toNativeSeparators(name));
        EXPECT_EQ(notRegularFileMessage(name), refusal);
        EXPECT_EQ(messageOf([&] { TRegularFile file(name); }), refusal);
        EXPECT_EQ(messageOf([&] { TBitmap().loadFromFile(name); }), refusal);
        EXPECT_EQ(messageOf([&] { smallBitmap(clRed).saveToFile(name); }), refusal);
    }
}

// Qt's dialogs give names with forward slashes; every message shows them as Windows does.
TEST_F(WindowsFiles, AMissingFileIsNamedWithBackslashes) {
    const QString missing = dir_.path() + QStringLiteral("/no such skin.bmp");
    const QString shown = QDir::toNativeSeparators(missing);
    ASSERT_TRUE(shown.contains(u'\\'));
    ASSERT_FALSE(shown.contains(u'/'));
    EXPECT_TRUE(messageOf([&] {
                    TBitmap().loadFromFile(missing);
                }).startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(shown)));
}

// A save over an existing file replaces it whole (the new file is written beside it and moved
// over it), and what was saved reads back; a name with backslashes and a drive letter works as
// one with slashes.
TEST_F(WindowsFiles, ASaveReplacesAnExistingFileAndReadsBack) {
    const QString target = QDir::toNativeSeparators(path("skin.bmp"));
    ASSERT_TRUE(target.at(1) == u':');
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    smallBitmap(clBlue).saveToFile(target);
    TBitmap reread;
    reread.loadFromFile(target);
    EXPECT_EQ(reread.width(), 3);
    EXPECT_EQ(reread.pixel(1, 1), clBlue);
    const QByteArray first = bytesOf(target);
    smallBitmap(clLime).saveToFile(path("skin.bmp"));
    const QByteArray second = bytesOf(target);
    EXPECT_EQ(second.size(), first.size());
    EXPECT_NE(second, first);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("skin.bmp")})
        << "no temporary file is left beside the target";
}

// A save killed while its file had the temporary name leaves it behind; the next save into the
// folder removes it once nothing has written it for an hour, but not one that another save
// still has open, nor one written a moment ago (where the system cannot rename an open file,
// a save closes its file just before the move).
TEST_F(WindowsFiles, ASaveRemovesTheLeftoversOfKilledSavesOnly) {
    const QDateTime twoHoursAgo = QDateTime::currentDateTime().addSecs(-2 * 3600);
    for (const char* name :
         {".a.bmp.gorvik-a1B2c3", ".b.bmp.gorvik-Zz9900", ".c.bmp.gorvik-c4D5e6"}) {
        QFile left(path(name));
        ASSERT_TRUE(left.open(QIODevice::ReadWrite));
        left.write("left");
        ASSERT_TRUE(left.flush());
        if (name[1] != 'c') {
            ASSERT_TRUE(left.setFileTime(twoHoursAgo, QFileDevice::FileModificationTime));
        }
    }
    QFile held(path(".b.bmp.gorvik-Zz9900"));
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));
    smallBitmap(clRed).saveToFile(path("new.bmp"));
    held.close();
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".b.bmp.gorvik-Zz9900"),
                           QStringLiteral(".c.bmp.gorvik-c4D5e6"), QStringLiteral("new.bmp")}));
}

// The shell's own call answers at once: a document no program is registered for is a failure,
// and so is a missing one.
TEST_F(WindowsFiles, TheShellCannotOpenADocumentNoProgramIsRegisteredFor) {
    TUserDesktop desktop;
    const QString unknown = path("page.gorvik-unknown-kind");
    {
        QFile document(unknown);
        ASSERT_TRUE(document.open(QIODevice::WriteOnly));
        document.write("x");
    }
    QObject owner;
    int failures = 0;
    desktop.openDocument(&owner, unknown, [&] { ++failures; });
    EXPECT_EQ(failures, 1);
    desktop.openDocument(&owner, path("missing.htm"), [&] { ++failures; });
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(owner.children().isEmpty()) << "no launcher process is started on Windows";
}

} // namespace
