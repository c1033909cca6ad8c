// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The points where the program meets the user's desktop: file dialogs, message boxes, the
// shell's open-document call and the application-wide cursor. The window is given a desktop
// when it is made: the user's own (TUserDesktop, UserDesktop.h) in the program, one that answers
// by itself in a test.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;
class QWidget;
class TDesktop;
class TFileObserver;

// ---- picture dialogs ----
enum class TDialogKind { OpenPicture, SavePicture };

// A choice among a few options that a picture dialog offers below the file name, with a line of
// text beneath it that the program may first have to work out.
struct TDialogChoice {
    QString caption;     // "Palette"
    QStringList options; // in the order shown
    int chosen = 0;      // the option offered; after a run, the one chosen
    QString note;        // shown as the dialog opens
    // Works out the text that takes the note's place. It runs once the dialog is on the screen,
    // so the dialog opens at once, and not at all when the dialog closes first.
    std::function<QString()> noteLater;
};

// An open- or save-picture dialog. It remembers the file chosen last and offers it the next
// time; it adds no extension and asks nothing before an existing file is chosen.
class TPictureDialog {
public:
    explicit TPictureDialog(TDialogKind kind,
                            QString filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp"));

    // Runs the dialog on the desktop; true when the user chose a file, which fileName() then
    // gives, and the option chosen is then choice()->chosen.
    bool execute(TDesktop& desktop, QWidget* parent);

    TDialogKind kind() const { return kind_; }
    const QString& filter() const { return filter_; }
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }

    // The choice the dialog offers besides the file, if any.
    const std::optional<TDialogChoice>& choice() const { return choice_; }
    void setChoice(std::optional<TDialogChoice> choice) { choice_ = std::move(choice); }
    // The desktop that runs the dialog keeps here the option chosen.
    void setChosen(int option) {
        if (choice_) choice_->chosen = option;
    }

private:
    TDialogKind kind_;
    QString filter_; // "description|pattern"
    QString fileName_;
    std::optional<TDialogChoice> choice_;
};

// ---- message boxes ----
enum class TMessageIcon { None, Error };

struct MessageBoxCall {
    QString text;
    QString caption;
    TMessageIcon icon;
};

// ---- the application-wide screen cursor ----
// The cursor shapes the program shows, each with a fixed id.
enum TCursor : int { crDefault = 0, crCross = -3, crHourGlass = -11, crHandPoint = -21 };

class TDesktop {
public:
    // The file the user chose in the dialog, which offers dialog.fileName() and its choice, if
    // any, with the option chosen kept in the dialog; nothing for a cancel.
    virtual std::optional<QString> choosePicture(TPictureDialog& dialog, QWidget* parent) = 0;
    // A modal box with one OK button.
    virtual void showMessage(const MessageBoxCall& call) = 0;
    // Opens a document with the program registered for it and returns without waiting.
    // `onFailure` runs when the document cannot be opened: at once, or later from the event
    // loop. Whatever is still running for the document belongs to `owner`: when the owner goes
    // first, nothing is reported.
    virtual void openDocument(QObject* owner, const QString& path,
                              std::function<void()> onFailure) = 0;
    // The application-wide cursor; crDefault gives every window its own cursor back.
    virtual void setScreenCursor(TCursor cursor) = 0;
    // Puts the text on the clipboard, for the user to paste elsewhere.
    virtual void setClipboardText(const QString& text) = 0;

protected:
    TDesktop() = default;
    TDesktop(const TDesktop&) = default;
    TDesktop& operator=(const TDesktop&) = default;
    ~TDesktop() = default;
};
