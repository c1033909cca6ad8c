// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/desktop/Desktop.h"

// The desktop a benchmark's window runs on: an open dialog chooses `openFile`, a save dialog
// `saveFile`; a message box keeps its text in `message`; no document opens, the cursor stays as
// it is and the clipboard takes nothing.
class BenchDesktop final : public TDesktop {
public:
    QString openFile, saveFile;
    QString message;

    std::optional<QString> choosePicture(TPictureDialog& dialog, QWidget*) override {
        return dialog.kind() == TDialogKind::OpenPicture ? openFile : saveFile;
    }
    void showMessage(const MessageBoxCall& call) override { message = call.text; }
    void openDocument(QObject*, const QString&, std::function<void()> onFailure) override {
        onFailure();
    }
    void setScreenCursor(TCursor) override {}
    void setClipboardText(const QString&) override {}
};
