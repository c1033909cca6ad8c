// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/UserDesktop.h"

#include <QApplication>
#include <QMessageBox>

TUserDesktop::TUserDesktop(TFileObserver* previewReads) : previewReads_(previewReads) {}

// Returns only once the box is closed; exec() runs its own event loop, so timers and other events
// still arrive meanwhile. With no active window the box has no parent.
void TUserDesktop::showMessage(const MessageBoxCall& call) {
    QMessageBox box(call.icon == TMessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    call.caption, call.text, QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
