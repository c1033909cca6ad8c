// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/UserDesktop.h"

#include <QClipboard>
#include <QGuiApplication>

void TUserDesktop::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}
