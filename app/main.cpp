// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Application.h"
#include "platform/image/FileSizeLimit.h"
#include "ui/Unit1.h"
#include "ui/palette.h"

#include <QApplication>
#include <QIcon>

int main(int, char** argv) {
    letWritesPastTheFileSizeLimitFail();
    // The program takes no command line: Qt hears only the program's name, so options of its
    // own such as -reverse or -qwindowtitle change nothing. The platform plugin still follows
    // the environment.
    int argumentCount = 1;
    char* programNameOnly[] = {argv[0], nullptr};
    QApplication application(argumentCount, programNameOnly);
    setApplicationTitle(QStringLiteral("gorvik"));
    installFontSubstitutes();

    TUserDesktop desktop;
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
