// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/Seams.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// Opens a local document through the desktop's registered handler, unless an installed script
// takes the path and answers instead; without a script, a missing path gives false at once.
ShellScript& shellScript() {
    static ShellScript script;
    return script;
}

} // namespace

void setShellScript(ShellScript script) {
    shellScript() = std::move(script);
}

bool shellOpenDocument(const QString& path) {
    if (shellScript()) return shellScript()(path);
    if (!QFileInfo::exists(path)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
