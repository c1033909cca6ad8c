// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/desktop/Desktop.h"

#include <functional>
#include <optional>
#include <vector>

// A desktop that answers by itself and records every call: dialogs choose `dialogAnswer`,
// the shell answers `shellAnswer` (or hands the document to `shell` where one is given), and
// the cursor is only noted.
class ScriptedDesktop final : public TDesktop {
public:
    std::optional<QString> dialogAnswer;
    std::vector<TDialogKind> dialogKinds;
    std::vector<QString> dialogOffers; // the file each dialog offered
    std::vector<MessageBoxCall> messages;
    bool shellAnswer = true;
    std::vector<QString> shellPaths;
    TDesktop* shell = nullptr;
    std::vector<TCursor> cursors;
    TCursor cursor = crDefault;
    std::function<void(TCursor cursor)> onCursor; // after the cursor is noted

    std::optional<QString> choosePicture(const TPictureDialog& dialog, QWidget*) override {
        dialogKinds.push_back(dialog.kind());
        dialogOffers.push_back(dialog.fileName());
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
};
