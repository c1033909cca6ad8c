// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/CursorShape.h"
#include "platform/desktop/UserDesktop.h"

#include <QCursor>
#include <QGuiApplication>

Qt::CursorShape cursorShape(TCursor cursor) {
    switch (cursor) {
    case crCross:
        return Qt::CrossCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void TUserDesktop::setScreenCursor(TCursor cursor) {
    if (cursor == crDefault) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    } else if (QGuiApplication::overrideCursor()) {
        // One override at a time, so that going back to the default is one step.
        QGuiApplication::changeOverrideCursor(QCursor(cursorShape(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(cursorShape(cursor)));
    }
    cursor_ = cursor;
}
