// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/WorkFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

// What a file system can hand the program in place of a picture file, loaded as the skin and as
// the mark over work in progress, and given as the name to save to.

namespace {

QString boxText(const QString& message) {
    return message + u'.';
}

QString notRegular(const QString& file) {
    return boxText(QStringLiteral("File \"%1\" is not a regular file").arg(file));
}

// Lets a reader that waits in open() on the FIFO go on, as a writer that comes and goes at once
// would, so that a program that opens it fails the test instead of hanging it.
class FifoReleaser {
public:
    explicit FifoReleaser(const QString& fifo)
        : thread_([this, path = QFile::encodeName(fifo)] {
              while (!stop_) {
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) ::close(fd);
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~FifoReleaser() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

using FileSystemTest = WorkFixture;

TEST_F(FileSystemTest, WhatIsNoPictureFileIsRefusedWithItsNameAndLeavesTheWork) {
    const QString fifo = path("pipe.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const FifoReleaser releaser(fifo);
    const QString folder = path("folder.bmp");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString dangling = path("gone.bmp");
    ASSERT_TRUE(QFile::link(path("nowhere.bmp"), dangling));
    const QString shortOfMemory = path("short.bmp");
    writeBmp24(shortOfMemory, 64, 48, patternColor);
    // A picture whose name is in Latin-1, as the file dialog hands it over: each byte that is not
    // UTF-8 replaced.
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/St\xE9phane.bmp";
    writeBmp24(path("latin1.bmp"), 8, 8, patternColor);
    ASSERT_EQ(::rename(QFile::encodeName(path("latin1.bmp")).constData(), latin1.constData()), 0);
    const QString replaced = QFile::decodeName(latin1);

    const struct {
        const char* what;
        QString file;
        QString shown;
    } cases[] = {
        {"a FIFO", fifo, notRegular(fifo)},
        {"a character device", QStringLiteral("/dev/zero"),
         notRegular(QStringLiteral("/dev/zero"))},
        {"a folder", folder, notRegular(folder)},
        {"a dangling link", dangling,
         boxText(
             QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(dangling))},
        {"a read that fails", QStringLiteral("/proc/self/mem"),
         boxText(QStringLiteral("Cannot read file \"/proc/self/mem\". Input/output error"))},
        {"a name not valid UTF-8", replaced,
         boxText(QStringLiteral("Cannot open file \"%1\". Its name is not valid UTF-8 and cannot "
                                "be read: rename the file")
                     .arg(replaced))},
        {"memory that runs short while reading", shortOfMemory,
         QStringLiteral("Not enough memory to read \"%1\".").arg(shortOfMemory)},
    };
    // Memory runs short after the first read of that one file.
    setFileReadScript([&](const QString& name, qint64 bytesRead) {
        if (name == shortOfMemory && bytesRead > 0) throw std::bad_alloc();
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startWork();
        const Work before = work();
        clickLoadMark(c.file);
        ASSERT_TRUE(refusedWith(c.shown)) << "mark";
        clickLoadSkin(c.file);
        ASSERT_TRUE(refusedWith(c.shown)) << "skin";
        EXPECT_EQ(work(), before);
        EXPECT_TRUE(showpal->isHidden()); // closed before the read
    }
}

// What a path names, told apart as far as a save could change it.
struct Node {
    mode_t type;
    dev_t device;
    QString linkTarget;
    QStringList entries;

    bool operator==(const Node&) const = default;
};

Node nodeAt(const QString& file) {
    struct stat status {};
    if (::lstat(QFile::encodeName(file).constData(), &status) != 0) return {};
    const QFileInfo info(file);
    return {static_cast<mode_t>(status.st_mode & S_IFMT), status.st_rdev, info.symLinkTarget(),
            info.isDir() ? QDir(file).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                         : QStringList()};
}

TEST_F(FileSystemTest, SavingOverWhatIsNoRegularFileIsRefusedAndLeavesItAsItWas) {
    const QString fifo = path("pipe.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = path("folder.bmp");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("inside")));
    // The device is one of the test's own where it may make one: a save that wrongly followed
    // the link as root would replace the machine's /dev/null.
    const QString node = path("null-node");
    const bool ownNode =
        ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const QString device = path("device.bmp");
    ASSERT_TRUE(QFile::link(ownNode ? node : QStringLiteral("/dev/null"), device));

    const struct {
        const char* what;
        QString file;
    } cases[] = {
        {"a FIFO", fifo},
        {"a device through a link", device},
        {"a folder", folder},
    };
    clickLoadSkin(path("skin.bmp"));
    const std::vector<TColor> skinPixels = pixelsOf(*Form1->state.skin);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!ownNode && ::geteuid() == 0 && c.file == device) continue; // see above
        const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System);
        const Node target = nodeAt(c.file);
        const Node linked = nodeAt(QFileInfo(c.file).canonicalFilePath());
        dialogAnswer = c.file;
        QTest::mouseClick(Form1->savenew, Qt::LeftButton);
        ASSERT_TRUE(refusedWith(notRegular(c.file)));
        EXPECT_EQ(nodeAt(c.file), target);
        EXPECT_EQ(nodeAt(QFileInfo(c.file).canonicalFilePath()), linked);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System), entries);
        EXPECT_EQ(pixelsOf(*Form1->state.skin), skinPixels);
    }
}

} // namespace
