// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/MenuAccessKeys.h"
#include "platform/system/Version.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

QMenu* menu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* created = bar->addMenu(caption);
    created->setObjectName(QString::fromLatin1(name));
    return created;
}

QAction* item(QMenu* menu, const char* name, const QString& caption) {
    QAction* created = menu->addAction(caption);
    created->setObjectName(QString::fromLatin1(name));
    return created;
}

QAction* separator(QMenu* menu, const char* name) {
    QAction* created = menu->addSeparator();
    created->setObjectName(QString::fromLatin1(name));
    return created;
}

} // namespace

// Captions keep their trailing blanks; the blanks space the menu titles out in the bar.
void TForm1::createMenus() {
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    File1 = menu(MainMenu1, "File1", QStringLiteral("&File     "));
    opennewskin1 = item(File1, "opennewskin1", QStringLiteral("&Load new skin"));
    Savenewskin1 = item(File1, "Savenewskin1", QStringLiteral("&Save skin"));
    Saveperceptual1 =
        item(File1, "Saveperceptual1", QStringLiteral("Save skin with &perceptual palette"));
    N1 = separator(File1, "N1");
    exit1 = item(File1, "exit1", QStringLiteral("E&xit"));

    Edit1 = menu(MainMenu1, "Edit1", QStringLiteral("&Edit        "));
    Undo1 = item(Edit1, "Undo1", QStringLiteral("&Undo"));
    Copybatch1 = item(Edit1, "Copybatch1", QStringLiteral("Copy as gorvik-batch command"));

    Help1 = menu(MainMenu1, "Help1", QStringLiteral("Help      "));
    openhelpfile1 = item(Help1, "openhelpfile1", QStringLiteral("Gorvik help"));

    N2 = menu(MainMenu1, "N2", QStringLiteral("?"));
    About1 = item(N2, "About1", QStringLiteral("by the gorvik developers"));
    contact1 = item(N2, "contact1", QStringLiteral("contact: see README"));
    N6 = separator(N2, "N6");
    version011 =
        item(N2, "version011", QStringLiteral("version %1").arg(QLatin1String(kProgramVersion)));

    poppb1 = new QMenu(this);
    poppb1->setObjectName(QStringLiteral("poppb1"));
    resetselection1 = item(poppb1, "resetselection1", QStringLiteral("reset selection"));
    N3 = separator(poppb1, "N3");
    gorvik1 = item(poppb1, "gorvik1", QStringLiteral("gorvik!"));
    N4 = separator(poppb1, "N4");
    undo2 = item(poppb1, "undo2", QStringLiteral("undo"));
    N5 = separator(poppb1, "N5");
    zoomin1 = item(poppb1, "zoomin1", QStringLiteral("zoom in"));
    zoomout1 = item(poppb1, "zoomout1", QStringLiteral("zoom out"));
    PaintBox1->setPopupMenu(poppb1);

    // The usual keys of a desktop program, named outright: Qt's standard keys differ between
    // platform themes, and some themes have no key to quit at all. Qt shows each key beside the
    // caption, which stays as written.
    opennewskin1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Savenewskin1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    openhelpfile1->setShortcut(QKeySequence(Qt::Key_F1));

    // Both menus give an access key of their own to every caption written without one.
    assignAutomaticAccessKeys(MainMenu1);
    assignAutomaticAccessKeys(poppb1);
}
