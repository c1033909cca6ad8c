// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The desktop the program runs on; its methods lie in the files of what each serves
// (PictureDialog.cpp, MessageBox.cpp, Shell.cpp, ScreenCursor.cpp, Clipboard.cpp).

#include "platform/desktop/Desktop.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QObject;
class QWidget;
class TFileObserver;

// How long a launcher's end still says whether the document opened (TUserDesktop).
inline constexpr std::chrono::milliseconds kLauncherVerdictTime{5000};

// The user's desktop through Qt: Qt's own file dialog with a preview and the standard places in
// its sidebar (StandardPlaces.h), Qt's message box, the desktop's launcher and Qt's override
// cursor.
class TUserDesktop final : public TDesktop {
public:
    // The previews of the picture dialogs read their files with `previewReads` told.
    explicit TUserDesktop(TFileObserver* previewReads = nullptr);

    std::optional<QString> choosePicture(TPictureDialog& dialog, QWidget* parent) override;
    void showMessage(const MessageBoxCall& call) override;
    // The document opens through the desktop's launcher: `onFailure` runs at once for a
    // missing file, later from the event loop when the launcher cannot start or ends in failure
    // within the verdict time (xdg-open ends with a code other than 0 when no program takes
    // the document). A launcher still running then has handed the document over: it may wait
    // for the viewer's whole run, and how it ends after that is not reported. On Windows the
    // shell's own call (ShellExecuteW) opens it and answers at once.
    void openDocument(QObject* owner, const QString& path,
                      std::function<void()> onFailure) override;
    void setScreenCursor(TCursor cursor) override;
    TCursor screenCursor() const { return cursor_; }
    void setClipboardText(const QString& text) override;

    // The launcher program to run, given the document's path as its one argument, and how
    // long its end counts; an empty name goes back to the platform's own way: "xdg-open", or
    // the shell's call on Windows.
    void setDocumentLauncher(const QString& program,
                             std::chrono::milliseconds verdictTime = kLauncherVerdictTime);

private:
    TFileObserver* previewReads_;
    QString lastFolder_; // of the last file chosen in a picture dialog
    QString launcher_;
    std::chrono::milliseconds verdictTime_ = kLauncherVerdictTime;
    TCursor cursor_ = crDefault;
};
