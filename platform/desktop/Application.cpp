// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Application.h"

#include "platform/system/Errors.h"

#include <QCoreApplication>
#include <QEvent>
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

void showApplicationError(TDesktop& desktop, const std::exception& error) {
    desktop.showMessage(
        {errorBoxText(errorMessage(error)), applicationTitle(), TMessageIcon::Error});
}

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
        return true;
    default:
        return false;
    }
}

// Swallows every input event that reaches the application while it is installed.
class InputRefuser : public QObject {
public:
    InputRefuser() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputRefuser() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return isUserInput(event->type()); }
};

void handleQueue() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Repaints asked for while the queue was being handled are posted behind it; send them too
    // so that whatever changed on the screen shows before the caller goes on.
    QCoreApplication::sendPostedEvents();
}

} // namespace

void processMessages(bool acceptInput) {
    if (acceptInput) {
        handleQueue();
        return;
    }
    // Input is taken out of the queue and dropped rather than left waiting: a click made while
    // the hourglass shows would otherwise run once the work is done, on a state the user did not
    // see when clicking.
    const InputRefuser refuser;
    handleQueue();
}
