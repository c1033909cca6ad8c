// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Application.h"
#include "platform/desktop/UserDesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
// shellapi.h builds on the types windows.h declares.
#include <shellapi.h>
#endif

namespace {

#ifdef Q_OS_WIN
// The shell starts the program registered for the document and answers at once: a value above
// 32 when it did.
bool shellExecuteOpen(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(native.utf16()), nullptr,
                      nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}
#endif

// Runs the launcher for one document and reports a failure when the launcher cannot start or
// ends in failure within the verdict time; after that the page counts as opened. The window
// goes on meanwhile. It removes itself once the launcher has ended.
//
// The verdict time: a launcher that cannot hand the page over ends at once (xdg-open with 3
// when no program takes it); one that has handed it over may stay for the viewer's whole run,
// and its end then says nothing about the page.
class LauncherWatch : public QObject {
public:
    LauncherWatch(QObject* owner, TDesktop& desktop, std::function<void()> onFailure)
        : QObject(owner), desktop_(desktop), launcher_(new QProcess(this)),
          onFailure_(std::move(onFailure)) {
        launcher_->setProcessChannelMode(QProcess::ForwardedChannels);
        connect(launcher_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart) return;
            report(false);
            deleteLater();
        });
        connect(launcher_, &QProcess::finished, this,
                [this](int exitCode, QProcess::ExitStatus status) {
                    report(status == QProcess::NormalExit && exitCode == 0);
                    deleteLater();
                });
    }
    // A launcher still running when the owner goes is stopped; its end is no failure to show.
    ~LauncherWatch() override { launcher_->blockSignals(true); }

    void start(const QString& program, const QString& path, std::chrono::milliseconds verdictTime) {
        QTimer::singleShot(verdictTime, this, [this] { report(true); });
        launcher_->start(program, {path});
    }

private:
    void report(bool opened) {
        if (reported_) return;
        reported_ = true;
        if (!opened) runHandler(desktop_, onFailure_);
    }

    TDesktop& desktop_;
    QProcess* launcher_;
    std::function<void()> onFailure_;
    bool reported_ = false;
};

} // namespace

void TUserDesktop::setDocumentLauncher(const QString& program,
                                       std::chrono::milliseconds verdictTime) {
    launcher_ = program;
    verdictTime_ = verdictTime;
}

void TUserDesktop::openDocument(QObject* owner, const QString& path,
                                std::function<void()> onFailure) {
    if (!QFileInfo::exists(path)) {
        runHandler(*this, onFailure);
        return;
    }
    QString launcher = launcher_;
    if (launcher.isEmpty()) {
#ifdef Q_OS_WIN
        if (!shellExecuteOpen(path)) runHandler(*this, onFailure);
        return;
#else
        launcher = QStringLiteral("xdg-open");
#endif
    }
    (new LauncherWatch(owner, *this, std::move(onFailure)))->start(launcher, path, verdictTime_);
}
