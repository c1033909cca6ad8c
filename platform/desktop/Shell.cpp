// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Application.h"
#include "platform/desktop/Seams.h"

#include <QFileInfo>
#include <QProcess>

namespace {

ShellScript& shellScript() {
    static ShellScript script;
    return script;
}

QString& documentLauncher() {
    static QString program = QStringLiteral("xdg-open");
    return program;
}

// Runs the launcher for one document and reports a failure once the launcher's end tells of
// it; the window goes on meanwhile. It removes itself once the result is known.
class LauncherWatch : public QObject {
public:
    LauncherWatch(QObject* owner, std::function<void()> onFailure)
        : QObject(owner), launcher_(new QProcess(this)), onFailure_(std::move(onFailure)) {
        launcher_->setProcessChannelMode(QProcess::ForwardedChannels);
        connect(launcher_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) end(false);
        });
        connect(launcher_, &QProcess::finished, this,
                [this](int exitCode, QProcess::ExitStatus status) {
                    end(status == QProcess::NormalExit && exitCode == 0);
                });
    }
    // A launcher still running when the owner goes is stopped; its end is no failure to show.
    ~LauncherWatch() override { launcher_->blockSignals(true); }

    void start(const QString& program, const QString& path) { launcher_->start(program, {path}); }

private:
    void end(bool opened) {
        if (ended_) return;
        ended_ = true;
        if (!opened) runHandler(onFailure_);
        deleteLater();
    }

    QProcess* launcher_;
    std::function<void()> onFailure_;
    bool ended_ = false;
};

} // namespace

void setShellScript(ShellScript script) {
    shellScript() = std::move(script);
}

void setDocumentLauncher(const QString& program) {
    documentLauncher() = program;
}

void shellOpenDocument(QObject* owner, const QString& path, std::function<void()> onFailure) {
    if (shellScript()) {
        if (!shellScript()(path)) runHandler(onFailure);
        return;
    }
    if (!QFileInfo::exists(path)) {
        runHandler(onFailure);
        return;
    }
    (new LauncherWatch(owner, std::move(onFailure)))->start(documentLauncher(), path);
}
