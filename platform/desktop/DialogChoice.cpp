// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/DialogChoice.h"

#include "platform/desktop/Application.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

namespace {

// Runs the note's later text once the note has been drawn: the zero timer lets the dialog reach
// the screen before the work starts.
class NoteAfterFirstPaint : public QObject {
public:
    NoteAfterFirstPaint(TDesktop& desktop, QLabel* note, std::function<QString()> later)
        : QObject(note), desktop_(desktop), note_(note), later_(std::move(later)) {
        note->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == note_ && event->type() == QEvent::Paint && later_) {
            QTimer::singleShot(0, this, [this, later = std::move(later_)] {
                QString text;
                runHandler(desktop_, [&] { text = later(); });
                note_->setText(text);
            });
            later_ = nullptr;
        }
        return false;
    }

private:
    TDesktop& desktop_;
    QLabel* note_;
    std::function<QString()> later_;
};

} // namespace

QComboBox* addChoice(TDesktop& desktop, QFileDialog& dialog, const TDialogChoice& choice) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return nullptr;
    // The file type row is the grid's last; the choice goes below it, in the same columns.
    const int row = grid->rowCount();
    auto* caption = new QLabel(choice.caption + QLatin1Char(':'), &dialog);
    auto* options = new QComboBox(&dialog);
    options->setObjectName(QStringLiteral("choice"));
    options->addItems(choice.options);
    options->setCurrentIndex(choice.chosen);
    caption->setBuddy(options);
    auto* note = new QLabel(choice.note, &dialog);
    note->setObjectName(QStringLiteral("choiceNote"));
    note->setWordWrap(true);
    grid->addWidget(caption, row, 0);
    grid->addWidget(options, row, 1);
    grid->addWidget(note, row + 1, 1, 1, 2);
    if (choice.noteLater) new NoteAfterFirstPaint(desktop, note, choice.noteLater);
    return options;
}
