// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Application.h"
#include "platform/desktop/ParentConsole.h"
#include "platform/desktop/UserDesktop.h"
#include "platform/desktop/WindowStart.h"
#include "platform/system/FileSizeLimit.h"
#include "platform/system/OperatingSystem.h"
#include "ui/Unit1.h"
#include "ui/palette.h"

#include <QApplication>
#include <QIcon>
#include <QThreadPool>
#include <cstdio>

int main(int argc, char** argv) {
    letWritesPastTheFileSizeLimitFail();
    useParentConsole();
    if (const std::optional<int> status = answerBeforeWindow(argc, argv, stdout, stderr))
        return *status;
    // Qt waits for good on a thread it could not start, so the threads are counted first.
    const int startable = startableThreads(threadsToCheck());
    const bool enoughThreads = startable >= kWindowThreads;
    if (!enoughThreads) {
        std::fprintf(stderr, "gorvik: %s\n", tooFewThreadsMessage(startable).toLocal8Bit().data());
        if (startable < kMessageBoxThreads) return 1;
    }
    // The program takes no command line: Qt hears only the program's name, so options of its
    // own such as -reverse or -qwindowtitle change nothing. The platform plugin still follows
    // the environment.
    int argumentCount = 1;
    char* programNameOnly[] = {argv[0], nullptr};
    QApplication application(argumentCount, programNameOnly);
    setApplicationTitle(QStringLiteral("gorvik"));
    installFontSubstitutes();

    TUserDesktop desktop;
    if (!enoughThreads) {
        desktop.showMessage(
            {tooFewThreadsMessage(startable), applicationTitle(), TMessageIcon::Error});
        return 1;
    }
    if (const std::optional<ThreadLimits> limits = threadLimits(startable)) {
        // The raster engine hands its drawing to the pool and waits for it, also for a pool
        // thread that could not start: the pool's thread is started now and kept for good.
        QThreadPool& pool = *QThreadPool::globalInstance();
        pool.setMaxThreadCount(limits->drawingPool);
        pool.setExpiryTimeout(-1);
        pool.start([] {});
        holdUsableCpusTo(limits->workerCores);
    }
    Form1 = new TForm1(desktop);
    QApplication::setWindowIcon(Form1->windowIcon());
    showpal = new Tshowpal(desktop); // hidden until the first colour census
    Form1->show();
    const int exitCode = QApplication::exec();

    delete showpal;
    showpal = nullptr;
    delete Form1;
    return exitCode;
}
