// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/MenuAccessKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

bool hasAccessKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] != u'&') return true;
        ++i; // "&&" is a literal ampersand
    }
    return false;
}

QChar accessKeyOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] != u'&') return caption[i + 1].toUpper();
        ++i;
    }
    return {};
}

// Gives the titles or items of one level their keys: explicit ones first, then the others in
// order, so an explicit key is never taken away by an automatic one.
void assignLevel(const QList<QAction*>& level) {
    QList<QChar> taken;
    for (const QAction* action : level)
        if (hasAccessKey(action->text())) taken.append(accessKeyOf(action->text()));
    for (QAction* action : level)
        if (!action->isSeparator() && !hasAccessKey(action->text()))
            action->setText(withAutomaticAccessKey(action->text(), taken));
}

} // namespace

QString withAutomaticAccessKey(const QString& caption, QList<QChar>& taken) {
    if (hasAccessKey(caption)) return caption;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar key = caption[i].toUpper();
        if (!caption[i].isLetterOrNumber() || taken.contains(key)) continue;
        taken.append(key);
        QString keyed = caption;
        keyed.insert(i, u'&');
        return keyed;
    }
    return caption;
}

void assignAutomaticAccessKeys(QMenu* menu) {
    assignLevel(menu->actions());
    for (QAction* action : menu->actions())
        if (action->menu()) assignAutomaticAccessKeys(action->menu());
}

void assignAutomaticAccessKeys(QMenuBar* bar) {
    assignLevel(bar->actions()); // a menu's title is the text of its action in the bar
    for (QAction* action : bar->actions())
        if (action->menu()) assignAutomaticAccessKeys(action->menu());
}
