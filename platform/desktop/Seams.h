// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The points where the program meets the user's desktop: file dialogs, message boxes, the
// shell's open-document call and the application-wide cursor. Each goes to the real thing unless
// a test has installed a script in its place.

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QObject;
class QWidget;

// ---- picture dialogs ----
enum class TDialogKind { OpenPicture, SavePicture };

// An open- or save-picture dialog. It remembers the file chosen last and offers it the next
// time; it adds no extension and asks nothing before an existing file is chosen.
class TPictureDialog {
public:
    explicit TPictureDialog(TDialogKind kind,
                            QString filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp"));

    // Runs the dialog; true when the user chose a file, which fileName() then gives.
    bool execute(QWidget* parent);

    TDialogKind kind() const { return kind_; }
    const QString& filter() const { return filter_; }
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }

private:
    TDialogKind kind_;
    QString filter_; // "description|pattern"
    QString fileName_;
};

// A script answers a dialog with the file name to choose, or nothing for a cancel.
using DialogScript = std::function<std::optional<QString>(const TPictureDialog& dialog)>;
void setDialogScript(DialogScript script); // an empty script restores the real dialogs

// ---- message boxes ----
enum class TMessageIcon { None, Error };

struct MessageBoxCall {
    QString text;
    QString caption;
    TMessageIcon icon;
};
using MessageBoxScript = std::function<void(const MessageBoxCall& call)>;
void setMessageBoxScript(MessageBoxScript script);

// A modal box with one OK button.
void showMessageBox(const QString& text, const QString& caption, TMessageIcon icon);

// ---- the shell's open-document call ----
// Opens a document with the program registered for it, through the desktop's launcher, and
// returns without waiting. `onFailure` runs when the document cannot be opened: at once for a
// missing file or a script's no, later from the event loop when the launcher cannot start or
// ends in failure within kLauncherVerdictTime (xdg-open ends with a code other than 0 when no
// program takes the document). A launcher still running then has handed the document over: it
// may wait for the viewer's whole run, and how it ends after that is not reported.
// On Windows the shell's own call (ShellExecuteW) opens it and answers at once.
// The launcher belongs to `owner`: when the owner goes first, nothing is reported.
void shellOpenDocument(QObject* owner, const QString& path, std::function<void()> onFailure);
// A script answers in place of the launcher, at once: true when the document opened.
using ShellScript = std::function<bool(const QString& path)>;
void setShellScript(ShellScript script);
inline constexpr std::chrono::milliseconds kLauncherVerdictTime{5000};
// The launcher program a test names, given the document's path as its one argument, and how
// long its end counts; an empty name goes back to the platform's own way: "xdg-open", or the
// shell's call on Windows.
void setDocumentLauncher(const QString& program,
                         std::chrono::milliseconds verdictTime = kLauncherVerdictTime);

// ---- the application-wide screen cursor ----
// The cursor shapes the program shows, each with a fixed id.
enum TCursor : int { crDefault = 0, crCross = -3, crHourGlass = -11, crHandPoint = -21 };

void setScreenCursor(TCursor cursor);
TCursor screenCursor();
using CursorScript = std::function<void(TCursor cursor)>;
void setCursorScript(CursorScript script); // called after every change, for tests that watch
