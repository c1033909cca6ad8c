// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers

// The manual page of gorvik, kept in packaging/man/, lists exactly the keys of the window's
// menu items. The program takes no options, so its keys are what the page can fall behind on.

#include "ui/FormFixture.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <set>

namespace {

using ManPageTest = FormFixture;

TEST_F(ManPageTest, KeysAreThoseOfTheMenus) {
    QFile page(QStringLiteral(GORVIK_MAN_PAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << GORVIK_MAN_PAGE;
    const QString text = QString::fromUtf8(page.readAll());
    const qsizetype keysStart = text.indexOf(QStringLiteral("\n.SH KEYS\n"));
    ASSERT_GE(keysStart, 0) << "no KEYS section";
    const QString keysSection =
        text.mid(keysStart + 1, text.indexOf(QStringLiteral("\n.SH "), keysStart + 1) - keysStart);
    std::set<QString> documented;
    static const QRegularExpression key(QStringLiteral("^\\.TP\\n\\.B (\\S+)$"),
                                        QRegularExpression::MultilineOption);
    for (auto match = key.globalMatch(keysSection); match.hasNext();)
        documented.insert(match.next().captured(1));

    std::set<QString> shortcuts;
    for (const QAction* action : Form1->findChildren<QAction*>())
        if (!action->shortcut().isEmpty())
            shortcuts.insert(action->shortcut().toString(QKeySequence::PortableText));
    ASSERT_FALSE(shortcuts.empty());
    EXPECT_EQ(documented, shortcuts) << "packaging/man/gorvik.1.in and the menus' shortcuts";
}

} // namespace
