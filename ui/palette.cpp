// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/palette.h"

Tshowpal* showpal = nullptr;

Tshowpal::Tshowpal(TDesktop& desktop, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("showpal"));
    setWindowTitle(QStringLiteral("Palette"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(181, 290);
    move(34, 126);
    setAutoFillBackground(true); // the Window role: the button face

    couleurs = new TPaintBox(this, desktop);
    couleurs->setObjectName(QStringLiteral("couleurs"));
    couleurs->setGeometry(8, 8, 160, 273);
    couleurs->setOnPaint([this] { couleursPaint(couleurs); });
}

void Tshowpal::couleursPaint(QObject*) {
    couleurs->canvas().draw(0, 0, swatches_);
}
