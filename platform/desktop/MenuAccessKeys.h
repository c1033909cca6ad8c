// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

// Automatic access keys: within one menu level, every caption that carries no '&' of its own
// gets the first letter or digit that no other caption of that level uses yet. Captions with
// an '&' keep theirs; a caption with no free character gets none.
QString withAutomaticAccessKey(const QString& caption, QList<QChar>& taken);
void assignAutomaticAccessKeys(QMenuBar* bar); // the bar's titles and every menu below it
void assignAutomaticAccessKeys(QMenu* menu);   // the menu's items and every submenu
