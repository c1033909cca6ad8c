// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/system/Errors.h"
#include "platform/system/SafeSave.h"
#include "support/ScriptedFiles.h"
#include "support/TestDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

// Saves on small file systems of each kind, made and mounted for each case, as an ordinary user
// would make them: into a folder that takes new files and into one that refuses them (where the
// file is written over in place), with the disk full or a write failing. Whatever fails, the
// old file keeps its bytes, or where even putting them back fails, they are in the file the
// message names; the message gives the system's reason; nothing is left in the folder.

namespace {

constexpr uid_t kUser = 65534; // nobody
constexpr qint64 kMiB = qint64{1} << 20;

enum class Situation {
    Saved,        // a folder that takes new files, room enough
    SavedInPlace, // a folder that refuses new files, room enough
    WriteFails,   // the write of the new file fails partway
    WriteFailsInPlace,
    DiskFull,         // less room than the new content needs
    DiskFullInPlace,  // the file grows by more than the room left
    DiskFullSameSize, // written over in place at the same size: room enough only where blocks
                      // are overwritten where they are
    WriteOnlyTarget,  // in place, a target that may be written but not read
    PutBackFails,     // in place, the write fails and so does every write after it
    WriteFailsNoCopy, // in place, the write fails; no folder takes a copy, memory keeps it
    PutBackFailsNoCopy,
};

struct Case {
    const char* name;
    const char* kind;
    Situation situation;
};

enum class Holds { Old, New, Changed };

struct Outcome {
    QString message; // empty: saved
    Holds file;
    QString orMessage = {}; // where the file system may refuse at another step, with the same cause
    bool rescued = false;   // the old bytes are in a file of the temporary folder
};

QByteArray bytesOf(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

bool inPlace(Situation s) {
    return s == Situation::SavedInPlace || s == Situation::WriteFailsInPlace ||
           s == Situation::DiskFullInPlace || s == Situation::DiskFullSameSize ||
           s == Situation::WriteOnlyTarget || s == Situation::PutBackFails ||
           s == Situation::WriteFailsNoCopy || s == Situation::PutBackFailsNoCopy;
}

bool diskFull(Situation s) {
    return s == Situation::DiskFull || s == Situation::DiskFullInPlace ||
           s == Situation::DiskFullSameSize;
}

// This thread as an ordinary user, for the system's checks and Qt's alike; root comes back
// when it goes (the saved user id stays root's). The system call itself changes this thread
// alone, where the C library's call would change every thread of the process.
class AsUser {
public:
    AsUser() { ::syscall(SYS_setresuid, kUser, kUser, 0); }
    ~AsUser() { ::syscall(SYS_setresuid, 0, 0, 0); }
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;
};

class SaveOnFileSystems : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(base_.isValid());
        ::chmod(QFile::encodeName(base_.path()).constData(), 0755);
        disk_.emplace(QString::fromLatin1(GetParam().kind), base_.filePath("disk"),
                      base_.filePath("image"), 16);
        if (!disk_->mounted()) GTEST_SKIP() << disk_->whyNot().toStdString();
        folder_ = base_.filePath("disk/work");
        temporary_ = base_.filePath("tmp");
        ASSERT_TRUE(QDir().mkpath(folder_) && QDir().mkpath(temporary_));
        for (const QString& ours : {folder_, temporary_})
            ASSERT_EQ(::chown(QFile::encodeName(ours).constData(), kUser, kUser), 0);
        // The copies of an old content go to the temporary folder, else the home folder.
        savedTemporary_ = qgetenv("TMPDIR");
        savedHome_ = qgetenv("HOME");
        qputenv("TMPDIR", QFile::encodeName(temporary_));
        qputenv("HOME", QFile::encodeName(temporary_));
    }
    void TearDown() override {
        for (const QString& ours : {folder_, temporary_})
            if (!ours.isEmpty()) ::chmod(QFile::encodeName(ours).constData(), 0755);
        qputenv("TMPDIR", savedTemporary_);
        qputenv("HOME", savedHome_);
        disk_.reset();
    }

    // A file of the user's, `size` bytes of `fill`.
    void put(const QString& fileName, qint64 size, char fill, mode_t mode = 0644) {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(size, fill)), size);
        file.close();
        ASSERT_EQ(::chown(QFile::encodeName(fileName).constData(), kUser, kUser), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(fileName).constData(), mode), 0);
    }

    // Fills the disk beside the folder but for about `room` bytes. Written to its size at once:
    // a copy-on-write file system that is full cannot even shorten a file.
    void leaveRoom(qint64 room) {
        const QString filler = base_.filePath("disk/filler");
        const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        struct statvfs disk {};
        ASSERT_EQ(::fstatvfs(fd, &disk), 0);
        const qint64 free = static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize);
        ASSERT_GT(free, room);
        const QByteArray block(64 * 1024, 'f');
        for (qint64 size = 0; size < free - room;) {
            const ssize_t done =
                ::write(fd, block.constData(),
                        static_cast<size_t>(std::min<qint64>(block.size(), free - room - size)));
            if (done <= 0) break;
            size += done;
        }
        ::fsync(fd);
        ::syncfs(fd);
        ::close(fd);
    }

    QTemporaryDir base_;
    std::optional<TestDisk> disk_;
    QString folder_, temporary_;
    QByteArray savedTemporary_, savedHome_;
};

// What each case must end in. Only a file system that writes overwritten blocks anew (btrfs)
// can run out of room writing a file over at its own size, and it then keeps the old bytes.
Outcome expected(const Case& c, const QString& name, const QString& rescued) {
    const QString quoted = QDir::toNativeSeparators(name);
    const auto write = [&](const char* reason) {
        return QStringLiteral("Cannot write file \"%1\". %2").arg(quoted, QLatin1String(reason));
    };
    switch (c.situation) {
    case Situation::Saved:
    case Situation::SavedInPlace:
        return {QString(), Holds::New};
    case Situation::WriteFails:
    case Situation::WriteFailsInPlace:
    case Situation::WriteFailsNoCopy:
        return {write("Input/output error"), Holds::Old};
    case Situation::DiskFull:
        // btrfs may have no room left for the new file itself.
        return {write("No space left on device"), Holds::Old,
                QStringLiteral("Cannot create file \"%1\". No space left on device").arg(quoted)};
    case Situation::DiskFullInPlace:
        return {write("No space left on device"), Holds::Old};
    case Situation::DiskFullSameSize:
        if (QLatin1String(c.kind) == u"btrfs")
            return {write("No space left on device"), Holds::Old};
        return {QString(), Holds::New};
    case Situation::WriteOnlyTarget:
        return {QStringLiteral("Cannot create file \"%1\". The folder takes no new files, and the "
                               "existing file cannot be read to keep its content while it is "
                               "written over")
                    .arg(quoted),
                Holds::Old};
    case Situation::PutBackFails:
        return {write("Input/output error") +
                    QStringLiteral(". Its old content could not be put back; it is kept in "
                                   "\"%1\"")
                        .arg(QDir::toNativeSeparators(rescued)),
                Holds::Changed, QString(), true};
    case Situation::PutBackFailsNoCopy:
        return {write("Input/output error") +
                    QStringLiteral(". Its old content could not be put back, nor kept elsewhere"),
                Holds::Changed};
    }
    return {};
}

// Above the complexity bound: a walk over one table of cases.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
TEST_P(SaveOnFileSystems, TheOldFileSurvivesAndTheMessageGivesTheCause) {
    const Case& c = GetParam();
    const QString name = folder_ + QStringLiteral("/out.bmp");
    const bool growing = c.situation == Situation::DiskFullInPlace;
    const bool sameSize = c.situation == Situation::DiskFullSameSize;
    const qint64 oldSize = growing ? 2 * kMiB : sameSize ? 4 * kMiB : 3 * kMiB;
    const QByteArray fresh(4 * kMiB, 'n');
    put(name, oldSize, 'o', c.situation == Situation::WriteOnlyTarget ? 0200 : 0644);
    if (diskFull(c.situation)) leaveRoom(kMiB);
    if (inPlace(c.situation)) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder_).constData(), 0555), 0);
    }
    const bool noCopy =
        c.situation == Situation::WriteFailsNoCopy || c.situation == Situation::PutBackFailsNoCopy;
    if (noCopy) {
        ASSERT_EQ(::chmod(QFile::encodeName(temporary_).constData(), 0555), 0);
    }

    // Writes fail from the first mebibyte on; where putting back fails too, every later write
    // to the file fails.
    ScriptedFiles files;
    bool failing = false;
    files.onWriting = [&](const QString& fileName, qint64 offset, qint64) {
        const bool fails =
            c.situation == Situation::WriteFails || c.situation == Situation::WriteFailsInPlace ||
            c.situation == Situation::WriteFailsNoCopy || c.situation == Situation::PutBackFails ||
            c.situation == Situation::PutBackFailsNoCopy;
        if (!fails || fileName != name) return 0;
        failing = failing || offset >= kMiB;
        const bool failsNow =
            c.situation == Situation::PutBackFails || c.situation == Situation::PutBackFailsNoCopy
                ? failing
                : offset >= kMiB;
        return failsNow ? EIO : 0;
    };
    QString message, checked;
    {
        const AsUser user;
        try {
            checkSaveWouldStart(name, TExisting::Replace);
        } catch (const EPlatformError& error) {
            checked = error.message();
        }
        try {
            saveFileSafely(
                name, TExisting::Replace, [&](QIODevice& device) { device.write(fresh); }, {},
                &files);
        } catch (const EPlatformError& error) {
            message = error.message();
        }
    }

    const QStringList copies = entriesOf(temporary_);
    const QString rescued = copies.size() == 1 ? temporary_ + u'/' + copies[0] : QString();
    const Outcome outcome = expected(c, name, rescued);
    if (outcome.orMessage.isEmpty() || message != outcome.orMessage) {
        EXPECT_EQ(message.toStdString(), outcome.message.toStdString());
    }
    // Only the refusal before the first byte is foretold by the check.
    EXPECT_EQ(checked, c.situation == Situation::WriteOnlyTarget ? outcome.message : QString());
    const QByteArray old(oldSize, 'o');
    const QByteArray now = bytesOf(name);
    switch (outcome.file) {
    case Holds::Old:
        EXPECT_TRUE(now == old) << now.size() << " bytes";
        break;
    case Holds::New:
        EXPECT_TRUE(now == fresh) << now.size() << " bytes";
        break;
    case Holds::Changed:
        EXPECT_NE(now, old);
        break;
    }
    EXPECT_EQ(entriesOf(folder_), QStringList{QStringLiteral("out.bmp")});
    if (outcome.rescued) {
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(copies[0].startsWith(QStringLiteral("out.bmp.gorvik-old-")));
        EXPECT_TRUE(bytesOf(rescued) == old);
    } else {
        EXPECT_EQ(copies, QStringList());
    }
}

std::vector<Case> allCases() {
    static const struct {
        const char* name;
        Situation situation;
    } situations[] = {
        {"Saved", Situation::Saved},
        {"SavedInPlace", Situation::SavedInPlace},
        {"WriteFails", Situation::WriteFails},
        {"WriteFailsInPlace", Situation::WriteFailsInPlace},
        {"DiskFull", Situation::DiskFull},
        {"DiskFullInPlace", Situation::DiskFullInPlace},
        {"DiskFullInPlaceSameSize", Situation::DiskFullSameSize},
        {"WriteOnlyTargetInPlace", Situation::WriteOnlyTarget},
        {"PutBackFailsInPlace", Situation::PutBackFails},
        {"WriteFailsInPlaceNoCopy", Situation::WriteFailsNoCopy},
        {"PutBackFailsInPlaceNoCopy", Situation::PutBackFailsNoCopy},
    };
    static std::vector<std::string> names;
    std::vector<Case> cases;
    for (const char* kind : {"ext4", "ext2", "btrfs", "tmpfs"})
        for (const auto& s : situations)
            names.push_back(std::string(kind) + "_" + s.name);
    std::size_t next = 0;
    for (const char* kind : {"ext4", "ext2", "btrfs", "tmpfs"})
        for (const auto& s : situations)
            cases.push_back({names[next++].c_str(), kind, s.situation});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Disks, SaveOnFileSystems, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
