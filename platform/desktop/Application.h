// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/desktop/Desktop.h"

#include <QString>
#include <exception>
#include <stdexcept>
#include <utility>

// The application title captions the task bar button and every message box of the program.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// The text the error box shows for a message: a full stop is appended when the last character
// comes after '.' in the character set (a letter or a digit does), as the platform's default
// error handler has always done.
QString errorBoxText(const QString& message);

// The application's default error handler: the message in a box on the desktop with an error
// icon, titled with the application title. Memory that ran short says so in words. The program
// goes on afterwards.
void showApplicationError(TDesktop& desktop, const std::exception& error);

// Runs one event handler. An error raised inside it stops the handler there, reaches the
// default error handler on `desktop` and never unwinds into Qt. Every handler the program binds
// runs through here, so no handler needs a try/catch of its own.
template <class Handler> void runHandler(TDesktop& desktop, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        showApplicationError(desktop, error);
    } catch (...) {
        showApplicationError(desktop, std::runtime_error("Unknown error"));
    }
}

// Lets the platform handle the window messages that wait in the queue and returns when none is
// left. With `acceptInput` false, user input (mouse, keys, wheel, touch) is refused: it is
// taken from the queue and dropped, while paint, timer and other window messages are handled.
void processMessages(bool acceptInput = true);
