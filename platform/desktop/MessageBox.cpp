// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Seams.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageBoxScript& messageBoxScript() {
    static MessageBoxScript script;
    return script;
}

} // namespace

void setMessageBoxScript(MessageBoxScript script) {
    messageBoxScript() = std::move(script);
}

void showMessageBox(const QString& text, const QString& caption, TMessageIcon icon) {
    if (messageBoxScript()) {
        messageBoxScript()({text, caption, icon});
        return;
    }
    QMessageBox box(icon == TMessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
