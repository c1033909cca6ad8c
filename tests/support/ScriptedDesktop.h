// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/desktop/Desktop.h"

#include <functional>
#include <optional>
#include <vector>

// A desktop that answers by itself and records every call: dialogs choose `dialogAnswer` (and
// the option `choiceAnswer` of a choice they offer, if set), the shell answers `shellAnswer`
// (or hands the document to `shell` where one is given), and the cursor and the clipboard are
// only noted. A dialog's later note is worked out as a dialog on the screen does.
class ScriptedDesktop final : public TDesktop {
public:
    std::optional<QString> dialogAnswer;
    std::vector<TDialogKind> dialogKinds;
    std::vector<QString> dialogOffers; // the file each dialog offered
    std::optional<int> choiceAnswer;
    // The choice each dialog offered, if any, and the later text of its note.
    std::vector<std::optional<TDialogChoice>> dialogChoices;
    std::vector<QString> laterNotes;
    std::function<void()> whileOpen; // runs in every dialog, after its note is worked out
    std::vector<MessageBoxCall> messages;
    bool shellAnswer = true;
    std::vector<QString> shellPaths;
    TDesktop* shell = nullptr;
    std::vector<TCursor> cursors;
    TCursor cursor = crDefault;
    std::function<void(TCursor cursor)> onCursor; // after the cursor is noted
    std::vector<QString> clipboard;               // every text put there

    std::optional<QString> choosePicture(TPictureDialog& dialog, QWidget*) override {
        dialogKinds.push_back(dialog.kind());
        dialogOffers.push_back(dialog.fileName());
        dialogChoices.push_back(dialog.choice());
        if (dialog.choice() && dialog.choice()->noteLater)
            laterNotes.push_back(dialog.choice()->noteLater());
        if (whileOpen) whileOpen();
        if (dialogAnswer && choiceAnswer) dialog.setChosen(*choiceAnswer);
        return dialogAnswer;
    }
    void showMessage(const MessageBoxCall& call) override { messages.push_back(call); }
    void openDocument(QObject* owner, const QString& path,
                      std::function<void()> onFailure) override {
        if (shell) {
            shell->openDocument(owner, path, std::move(onFailure));
            return;
        }
        shellPaths.push_back(path);
        if (!shellAnswer) onFailure();
    }
    void setScreenCursor(TCursor shown) override {
        cursor = shown;
        cursors.push_back(shown);
        if (onCursor) onCursor(shown);
    }
    void setClipboardText(const QString& text) override { clipboard.push_back(text); }
};
