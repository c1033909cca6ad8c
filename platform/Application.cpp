// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/Application.h"

#include "platform/Errors.h"
#include "platform/Seams.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

QString& storedTitle() {
    static QString title;
    return title;
}

} // namespace

void setApplicationTitle(const QString& title) {
    storedTitle() = title;
}

QString applicationTitle() {
    return storedTitle();
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void showApplicationError(const std::exception& error) {
    const auto* platformError = dynamic_cast<const EPlatformError*>(&error);
    const QString message =
        platformError ? platformError->message() : QString::fromUtf8(error.what());
    showMessageBox(errorBoxText(message), applicationTitle(), TMessageIcon::Error);
}

void processMessages(bool acceptInput) {
    const QEventLoop::ProcessEventsFlags flags =
        acceptInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    QCoreApplication::processEvents(flags);
    // Repaints asked for while the queue was being handled are posted behind it; send them too
    // so that whatever changed on the screen shows before the caller goes on.
    QCoreApplication::sendPostedEvents();
}
