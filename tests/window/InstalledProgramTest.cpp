// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// An installed program, in the tree below GORVIK_INSTALL_PREFIX: started through its link in
// bin/ from a folder of its own, on a private X server, it opens the help page installed beside
// it; and the icon theme's pictures are the program's icon drawn at every size.
// tools/check-install runs this on a tree installed with DESTDIR and on an unpacked package.

#include "window/XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <vector>

namespace {

const QString kMainTitle = QStringLiteral("^paint your own victories$");

QString installPrefix() {
    return qEnvironmentVariable("GORVIK_INSTALL_PREFIX");
}

class InstalledProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(installPrefix().isEmpty())
            << "GORVIK_INSTALL_PREFIX names no installed tree; tools/check-install sets it";
        ASSERT_TRUE(dir_.isValid());
    }

    void TearDown() override {
        if (HasFailure()) {
            dir_.setAutoRemove(false);
            std::cout << "logs kept in " << dir_.path().toStdString() << '\n';
        }
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    static QString installed(const QString& name) { return installPrefix() + u'/' + name; }

    QTemporaryDir dir_;
};

// The launcher that opens documents is a stand-in on the PATH that writes down its argument.
TEST_F(InstalledProgramTest, HelpFromTheMenuOpensThePageInstalledBesideTheProgram) {
    const QString missing = missingXTools();
    ASSERT_TRUE(missing.isEmpty()) << "needs these X tools installed: " << missing.toStdString();
    XSession x;
    ASSERT_TRUE(x.start(path(QStringLiteral("xvfb.log"))));

    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("launcher")));
    const QString launcher = path(QStringLiteral("launcher/xdg-open"));
    const QString opened = path(QStringLiteral("opened"));
    QFile script(launcher);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(opened).toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcessEnvironment environment = x.programEnvironment(path(QStringLiteral("session")));
    environment.insert(QStringLiteral("PATH"), path(QStringLiteral("launcher")) + u':' +
                                                   environment.value(QStringLiteral("PATH")));
    // Without a desktop session Qt hands documents to the launcher on the PATH.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));

    const QString link = installed(QStringLiteral("bin/gorvik"));
    ASSERT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString() << " is no link";
    ChildProcess program;
    QProcess& process = program.process();
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path()); // far from the installed tree
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(path(QStringLiteral("program.log")));
    process.start(link, {});
    ASSERT_TRUE(process.waitForStarted(10000)) << "the installed program did not start";
    const std::optional<QString> window = x.waitForWindow(kMainTitle, 20000);
    ASSERT_TRUE(window) << "no main window appeared";

    // The Help menu by its access key, then its item by its own.
    ASSERT_TRUE(x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window,
                           QStringLiteral("key"), QStringLiteral("alt+h")})
                    .ok());
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("g")}).ok());

    const QDeadlineTimer deadline(15000);
    while (!QFileInfo::exists(opened) && !deadline.hasExpired())
        QThread::msleep(50);
    QFile record(opened);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly))
        << "the launcher was not called; windows: " << x.viewableWindowNames().toStdString();
    const QList<QByteArray> arguments = record.readAll().trimmed().split('\n');
    ASSERT_EQ(arguments.size(), 1);
    // The launcher may be handed a file URL or a plain path; both name the page.
    const QUrl url = QUrl::fromEncoded(arguments.first());
    const QString page =
        url.isLocalFile() ? url.toLocalFile() : QString::fromLocal8Bit(arguments.first());
    const QFileInfo expected(installed(QStringLiteral("lib/gorvik/help file.htm")));
    ASSERT_TRUE(expected.isFile());
    EXPECT_EQ(QFileInfo(page).canonicalFilePath().toStdString(),
              expected.canonicalFilePath().toStdString())
        << "launcher argument: " << arguments.first().toStdString();
    // The message of a help page that cannot be opened did not come up.
    EXPECT_TRUE(x.waitForOnlyWindows({QStringLiteral("paint your own victories")}, 2000))
        << x.viewableWindowNames().toStdString();
    // Desktops match the window to its desktop entry by the entry's StartupWMClass.
    EXPECT_TRUE(
        x.xdotool({QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("^gorvik$")})
            .ok())
        << "no window of the class gorvik";
    EXPECT_TRUE(program.running()) << "the program ended";
}

// The theme's pictures and the Windows icon are one drawing rendered at each size: where both
// have a size they agree pixel for pixel, and from 32 pixels up no picture is a smaller one
// enlarged (every pixel doubled into a 2 x 2 block, the blocky look of an enlargement). Pixels
// are compared with their colour weighted by their opacity, as they are drawn: the icon reader
// rounds the colour of faint edge pixels by one.
TEST_F(InstalledProgramTest, IconThemeHoldsTheIconDrawnAtEverySize) {
    std::map<int, QImage> windowsIcon; // by width
    QImageReader reader(QStringLiteral(GORVIK_MAIN_ICON));
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
        const QImage picture = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        windowsIcon[picture.width()] = picture;
    }
    std::vector<int> icoSizes;
    for (const auto& [size, picture] : windowsIcon)
        icoSizes.push_back(size);
    EXPECT_EQ(icoSizes, (std::vector<int>{16, 24, 32, 48, 64, 256}))
        << reader.errorString().toStdString();

    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QString file =
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/gorvik.png").arg(size));
        const QImage icon = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(icon.size(), QSize(size, size)) << file.toStdString();
        if (const auto same = windowsIcon.find(size); same != windowsIcon.end()) {
            int differing = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    differing += same->second.pixel(x, y) != icon.pixel(x, y);
                }
            EXPECT_EQ(differing, 0) << "pixels unlike the Windows icon's picture";
        }
        if (size < 32) continue;
        bool blocky = true;
        for (int y = 0; y < size && blocky; y += 2)
            for (int x = 0; x < size && blocky; x += 2) {
                const QRgb corner = icon.pixel(x, y);
                blocky = icon.pixel(x + 1, y) == corner && icon.pixel(x, y + 1) == corner &&
                         icon.pixel(x + 1, y + 1) == corner;
            }
        EXPECT_FALSE(blocky) << "an enlargement of the picture at half the size";
    }
}

} // namespace
