// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// A fresh main window and palette window for every test, with the desktop seams scripted:
// dialogs answer from `dialogAnswer`, message boxes and shell calls are recorded.

#include "platform/desktop/Application.h"
#include "platform/desktop/Seams.h"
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
        setDialogScript([this](const TPictureDialog& dialog) {
            dialogKinds.push_back(dialog.kind());
            return dialogAnswer;
        });
        setMessageBoxScript([this](const MessageBoxCall& call) { messages.push_back(call); });
        setShellScript([this](const QString& path) {
            shellPaths.push_back(path);
            return shellAnswer;
        });
        Form1 = new TForm1;
        showpal = new Tshowpal;
    }

    void TearDown() override {
        delete showpal;
        showpal = nullptr;
        delete Form1;
        setDialogScript({});
        setMessageBoxScript({});
        setShellScript({});
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Chooses `file` in the skin dialog through the load button.
    void clickLoadSkin(const QString& file) {
        dialogAnswer = file;
        QTest::mouseClick(Form1->lskin, Qt::LeftButton);
    }

    QTemporaryDir dir;
    std::optional<QString> dialogAnswer;
    std::vector<TDialogKind> dialogKinds;
    std::vector<MessageBoxCall> messages;
    bool shellAnswer = true;
    std::vector<QString> shellPaths;
};
