// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// The Windows program under wine on a private X server, driven by X input alone: load a skin,
// drag a selection, load a mark, choose a style and a count, paint and save. The dialogs get
// Windows names (a drive letter and backslashes), the save's name no extension, and the saved
// file is checked byte for byte. GORVIK_WINDOWS_PROGRAM names a gorvik.exe or a shortcut to it;
// tools/windows names the Start-menu shortcut that the installer made. Without it the test is
// skipped.

#include "window/PaintingRunFixture.h"

#include <QDir>
#include <QStandardPaths>

namespace {

using namespace painting_run;

// Wine shows the machine's root as drive Z:.
QString windowsName(const QString& path) {
    return QStringLiteral("Z:") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

class WineProgramTest : public PaintingRunFixture {
protected:
    void SetUp() override {
        exe_ = qEnvironmentVariable("GORVIK_WINDOWS_PROGRAM");
        if (exe_.isEmpty())
            GTEST_SKIP() << "GORVIK_WINDOWS_PROGRAM names no Windows build of the program";
        if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
            GTEST_SKIP() << "needs wine installed";
        ASSERT_TRUE(QFileInfo(exe_).isFile()) << exe_.toStdString();
        PaintingRunFixture::SetUp();
    }

    ::testing::AssertionResult startProgram() {
        QProcessEnvironment environment = x_.environment();
        // Qt for Windows picks its own platform; the DLLs come from the program's folder alone.
        for (const char* name : {"QT_QPA_PLATFORM", "QT_PLUGIN_PATH", "WINEPATH"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // A shortcut is opened as the Start menu opens it, through the shell, which starts its
        // target in the shortcut's working folder; start waits for the program to end.
        QStringList arguments{exe_};
        if (exe_.endsWith(QStringLiteral(".lnk"), Qt::CaseInsensitive))
            arguments = QStringList{QStringLiteral("start"), QStringLiteral("/wait"),
                                    QStringLiteral("/unix"), exe_};
        return PaintingRunFixture::startProgram(QStringLiteral("wine"), arguments, environment);
    }

    QString exe_;
};

TEST_F(WineProgramTest, PaintAndSaveThroughXInput) {
    const QImage skin = makeSkin();
    const QImage mark = makeMark();
    const QImage painted = paintedSkin(skin, mark);
    writeFile(skin, path("skin.bmp"));
    writeFile(mark, path("mark.bmp"));

    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(answerDialog(kSkinLoad, kOpenTitle, windowsName(path("skin.bmp"))));
    ASSERT_TRUE(viewShows(skin, "loaded"));
    ASSERT_TRUE(selectAndPaint(skin, windowsName(path("mark.bmp")), painted));
    keepScreenshotIfAsked();

    // The name as typed has no extension; the save appends ".bmp".
    ASSERT_TRUE(answerDialog(kSave, kSaveTitle, windowsName(path("saved"))));
    const QString savedFile = path("saved.bmp");
    ASSERT_TRUE(fileSettles(savedFile, 30000)) << "no saved file at " << savedFile.toStdString();
    ASSERT_TRUE(x_.waitForWindow(QLatin1Char('^') + kPaletteName + QLatin1Char('$'), 15000))
        << "no palette window after the save";
    EXPECT_TRUE(program_.running()) << "the program ended after the save";
    expectEightBitFileOf(savedFile, painted);
}

} // namespace
