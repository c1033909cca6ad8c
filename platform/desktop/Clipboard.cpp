// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Desktop.h"

#include <QClipboard>
#include <QGuiApplication>

void TUserDesktop::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}
