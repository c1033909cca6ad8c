// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
// One application object for every test program, on Qt's offscreen platform unless told
// otherwise, with a screen of 1280 x 1024 pixels. The suites of the image layer and of the
// imaging code run on a QGuiApplication, so that they link no Qt Widgets, as a program built on
// them need not.
#ifdef GORVIK_TEST_GUI_ONLY
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif
#include <QFile>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Plain "offscreen" gets the suites' screen, where the build made its file.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM",
                QFile::exists(QStringLiteral(GORVIK_TEST_SCREEN))
                    ? QByteArrayLiteral("offscreen:configfile=") + GORVIK_TEST_SCREEN
                    : QByteArrayLiteral("offscreen"));
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
