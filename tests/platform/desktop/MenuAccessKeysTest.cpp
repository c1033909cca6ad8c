// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/MenuAccessKeys.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

TEST(MenuAccessKeys, EachCaptionWithoutOneGetsTheFirstFreeCharacter) {
    QMenu menu;
    for (const char* caption :
         {"reset selection", "-", "gorvik!", "Undo", "zoom in", "zoom out", "&Zap", "?", "A && B"})
        caption == QStringLiteral("-") ? menu.addSeparator() : menu.addAction(caption);
    QMenu* sub = menu.addMenu(QStringLiteral("sub"));
    sub->addAction(QStringLiteral("zoom"));

    assignAutomaticAccessKeys(&menu);

    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // "&Zap" keeps its Z, so neither zoom item can have it; the sub-menu is a level of its own.
    EXPECT_EQ(texts, (QStringList{"&reset selection", "-", "&gorvik!", "&Undo", "z&oom in",
                                  "zoo&m out", "&Zap", "?", "&A && B", "&sub"}));
    EXPECT_EQ(sub->actions().front()->text(), QStringLiteral("&zoom"));
}

} // namespace
