// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "FormFixture.h"
#include "platform/desktop/UserDesktop.h"
#include "support/BmpFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>

namespace {

class ShellTest : public FormFixture {
protected:
    // Chooses an item of the main menu with the mouse: the title in the bar, then the item.
    static void choose(QMenu* menu, QAction* item) {
        QMenuBar* bar = Form1->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }

    TUserDesktop userDesktop; // the launcher's rows open the page on it
};

// A script answers at once; the launcher's answer comes from its end, which the window does
// not wait for, and which counts only until the page counts as opened. A launcher records the
// path it was given. One that stays while the viewer runs and ends in failure after that, as
// xdg-open does when the browser it waited for exits badly, brings no message.
TEST_F(ShellTest, HelpOpensThePageBesideTheExecutableOrSaysNoBrowser) {
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/help file.htm");
    ASSERT_TRUE(QFileInfo::exists(beside)); // the build puts the page beside every program
    const QString noBrowser = QStringLiteral("pas de navigateurs disponibles");
    enum class Opener { Script, Launcher, ViewerLauncher, NoLauncher };
    const struct {
        const char* name;
        Opener opener;
        bool opened; // the script's answer, or whether the launcher ends with code 0
        std::vector<QString> messageTexts;
    } cases[] = {
        {"a browser opens the page", Opener::Script, true, {}},
        {"nothing can open it", Opener::Script, false, {noBrowser}},
        {"the launcher opens it", Opener::Launcher, true, {}},
        {"the launcher finds no browser", Opener::Launcher, false, {noBrowser}},
        {"the viewer the launcher waited for ends badly", Opener::ViewerLauncher, false, {}},
        {"no launcher", Opener::NoLauncher, false, {noBrowser}},
    };
    Form1->show();
    const QString start = QDir::currentPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shellPaths.clear();
        messages.clear();
        shellAnswer = c.opened;
        const QString given = path("given");
        QFile::remove(given);
#ifdef Q_OS_WIN
        // Windows runs no shell scripts; its own call is tested in tests/windows.
        if (c.opener == Opener::Launcher || c.opener == Opener::ViewerLauncher) continue;
#endif
        const bool viewer = c.opener == Opener::ViewerLauncher;
        const QString viewerClosed = path("viewer-closed");
        if (c.opener != Opener::Script) {
            desktop.shell = &userDesktop; // for good: the script's rows come first
            const QString launcher = path("launcher");
            QFile script(launcher);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // xdg-open ends with 3 when no program takes the document
            script.write(
                QStringLiteral("#!/bin/sh\nprintf %s \"$1\" > '%1'\n%2exit %3\n")
                    .arg(given, viewer ? QStringLiteral("until [ -e '%1' ]; do sleep 0.01; done\n")
                                             .arg(viewerClosed)
                                       : QString())
                    .arg(c.opened ? 0 : 3)
                    .toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            const bool runs = c.opener != Opener::NoLauncher;
            // The viewer's launcher is given no time: the page counts as opened on the next
            // turn of the event loop.
            userDesktop.setDocumentLauncher(runs ? launcher : path("no-launcher"),
                                            viewer ? std::chrono::milliseconds(0)
                                                   : kLauncherVerdictTime);
        }
        ASSERT_TRUE(QDir::setCurrent(dir.path())); // the working directory plays no part
        choose(Form1->Help1, Form1->openhelpfile1);
        QDir::setCurrent(start);
        if (viewer) {
            QCoreApplication::processEvents();
            QFile closed(viewerClosed);
            ASSERT_TRUE(closed.open(QIODevice::WriteOnly));
        }
        EXPECT_TRUE(
            QTest::qWaitFor([] { return Form1->findChildren<QProcess*>().isEmpty(); }, 10000));
        userDesktop.setDocumentLauncher({});
        if (c.opener == Opener::Script) {
            EXPECT_EQ(shellPaths, std::vector{beside});
        }
        if (c.opener == Opener::Launcher || viewer) {
            EXPECT_EQ(QString::fromUtf8(fileBytes(given)), beside);
        }
        std::vector<QString> texts;
        for (const MessageBoxCall& call : messages) {
            texts.push_back(call.text);
            EXPECT_EQ(call.caption, QStringLiteral("gorvik"));
            EXPECT_EQ(call.icon, TMessageIcon::None);
        }
        EXPECT_EQ(texts, c.messageTexts);
    }
}

TEST_F(ShellTest, ActivationRepaintsTheViewThenThePreview) {
    std::vector<QString> painted;
    // The boxes show what was drawn on them until they are repainted.
    Form1->PaintBox1->canvas().setPixel(3, 3, clBlue);
    Form1->PaintBox2->canvas().setPixel(3, 3, clBlue);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(Form1, &activate);
    EXPECT_EQ(Form1->PaintBox1->displayedPixel(3, 3), windowBackground());
    EXPECT_EQ(Form1->PaintBox2->displayedPixel(3, 3), windowBackground());
    EXPECT_EQ(std::pair(Form1->sb1->value(), Form1->sb2->value()), std::pair(0, 0));

    for (TPaintBox* box : {Form1->PaintBox1, Form1->PaintBox2})
        box->setOnPaint([&painted, box] { painted.push_back(box->objectName()); });
    QApplication::sendEvent(Form1, &activate);
    EXPECT_EQ(painted, (std::vector<QString>{"PaintBox1", "PaintBox2"}));
}

TEST_F(ShellTest, CreditContactAndVersionItemsDoNothing) {
    Form1->show();
    for (QAction* item : {Form1->About1, Form1->contact1, Form1->version011}) {
        SCOPED_TRACE(item->text().toStdString());
        choose(Form1->N2, item);
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(dialogKinds.empty());
        EXPECT_TRUE(shellPaths.empty());
        EXPECT_EQ(Form1->state.skin, nullptr);
        EXPECT_TRUE(Form1->isVisible());
    }
}

} // namespace
