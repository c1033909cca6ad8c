// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/Application.h"
#include "ui/Unit1.h"
#include "ui/palette.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    setApplicationTitle(QStringLiteral("gorvik"));
    installFontSubstitutes();

    Form1 = new TForm1;
    QApplication::setWindowIcon(Form1->windowIcon());
    showpal = new Tshowpal; // hidden until the first colour census
    Form1->show();
    const int exitCode = QApplication::exec();

    delete showpal;
    showpal = nullptr;
    delete Form1;
    return exitCode;
}
