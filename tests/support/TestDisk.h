// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <sys/mount.h>
#include <unistd.h>

// A small file system of a given kind mounted over a folder for as long as it lives: tmpfs, or
// ext4, ext2 or btrfs made in an image file and mounted on a loop device. Only root may mount;
// elsewhere, or where the kind cannot be made or mounted here, nothing is mounted and
// whyNot() says why. It is unmounted when it goes, also after a failed test.
class TestDisk {
public:
    TestDisk(const QString& kind, const QString& folder, const QString& image, int mebibytes)
        : folder_(folder) {
        if (::geteuid() != 0) {
            whyNot_ = QStringLiteral("only root can mount a file system");
            return;
        }
        if (!QDir().mkpath(folder_)) {
            whyNot_ = QStringLiteral("no folder to mount on");
            return;
        }
        const QByteArray where = QFile::encodeName(folder_);
        if (kind == u"tmpfs") {
            const QByteArray options = "size=" + QByteArray::number(mebibytes) + "m";
            mounted_ = ::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) == 0;
            if (!mounted_) whyNot_ = QStringLiteral("tmpfs cannot be mounted here");
            return;
        }
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64{mebibytes} << 20)) {
            whyNot_ = QStringLiteral("no room for the image");
            return;
        }
        file.close();
        // No blocks kept for root, so the disk is as full for every writer.
        const QStringList make =
            kind == u"btrfs" ? QStringList{QStringLiteral("-q"), QStringLiteral("-f"),
                                           QStringLiteral("--mixed"), image}
                             : QStringList{QStringLiteral("-q"), QStringLiteral("-F"),
                                           QStringLiteral("-m"), QStringLiteral("0"), image};
        if (!run(QStringLiteral("mkfs.") + kind, make)) {
            whyNot_ = QStringLiteral("mkfs.%1 is missing or failed").arg(kind);
            return;
        }
        mounted_ = run(QStringLiteral("mount"),
                       {QStringLiteral("-o"), QStringLiteral("loop"), image, folder_});
        if (!mounted_) whyNot_ = QStringLiteral("%1 cannot be mounted here").arg(kind);
    }
    ~TestDisk() {
        // The loop device goes with the last use of the mount.
        if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    TestDisk(const TestDisk&) = delete;
    TestDisk& operator=(const TestDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& whyNot() const { return whyNot_; }

private:
    static bool run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString folder_;
    bool mounted_ = false;
    QString whyNot_;
};
