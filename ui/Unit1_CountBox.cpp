// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/Unit1.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The Undo item's key undoes the painting with the focus in the count box too: the box would
// otherwise take the key for undoing its own typing, which a count of a few digits does not need.
class UndoKeyPassesBy : public QObject {
public:
    UndoKeyPassesBy(QLineEdit* box, QAction* undo) : QObject(box), undo_(undo) {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || event->type() != QEvent::ShortcutOverride) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Left unaccepted, the override lets the window's shortcut take the key.
        return QKeySequence(key->keyCombination()) == undo_->shortcut();
    }

private:
    QAction* undo_;
};

} // namespace

// The count box's keys: Ctrl+Z undoes the painting, Enter paints as a click on "Gorvik!" does.
void TForm1::bindCountBox() {
    new UndoKeyPassesBy(kills, Undo1);
    connect(kills, &QLineEdit::returnPressed, paintkills, &QPushButton::click);
}
