// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// A fresh main window and palette window for every test, on a desktop of the test's own:
// dialogs answer from `dialogAnswer`, message boxes, shell calls and cursors are recorded; the
// files the window reads and writes are told to scripts the test may set.

#include "platform/desktop/Application.h"
#include "support/Pixels.h"
#include "support/ScriptedDesktop.h"
#include "support/ScriptedFiles.h"
#include "ui/Unit1.h"
#include "ui/palette.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

// Lets failures print texts readably.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class FormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setApplicationTitle(QStringLiteral("gorvik"));
        makeWindows();
    }

    void TearDown() override {
        delete showpal;
        showpal = nullptr;
        delete Form1;
    }

    // A main window and a palette window on the test's desktop.
    void makeWindows() {
        Form1 = new TForm1(desktop, &files);
        showpal = new Tshowpal(desktop);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Told of every bitmap file the window reads or writes; an empty script hears nothing.
    void setFileReadScript(std::function<void(const QString&, qint64)> script) {
        files.onRead = std::move(script);
    }
    void setFileWrittenScript(std::function<void(const QString&)> script) {
        files.onWritten = std::move(script);
    }
    TCursor screenCursor() const { return desktop.cursor; }

    // Chooses `file` in the skin dialog through the load button.
    void clickLoadSkin(const QString& file) {
        dialogAnswer = file;
        QTest::mouseClick(Form1->lskin, Qt::LeftButton);
    }

    QTemporaryDir dir;
    ScriptedDesktop desktop;
    ScriptedFiles files;
    // The desktop's answers and records, by the names the tests use.
    std::optional<QString>& dialogAnswer = desktop.dialogAnswer;
    std::vector<TDialogKind>& dialogKinds = desktop.dialogKinds;
    std::vector<MessageBoxCall>& messages = desktop.messages;
    bool& shellAnswer = desktop.shellAnswer;
    std::vector<QString>& shellPaths = desktop.shellPaths;
    std::vector<TCursor>& cursors = desktop.cursors;
};
