// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Desktop.h"

#include "platform/desktop/Application.h"
#include "platform/desktop/StandardPlaces.h"
#include "platform/desktop/UserDesktop.h"
#include "platform/image/Bitmap.h"
#include "platform/image/BmpHeaders.h"
#include "platform/system/Errors.h"
#include "support/BmpBuilder.h"
#include "support/ScriptedDesktop.h"
#include "support/ScriptedFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <tuple>
#include <vector>

namespace {

// Runs `look` on the modal widget of kind W once its exec() loop runs; `look` must close it.
template <class W, class Look> void whenModalOpens(Look look) {
    QTimer::singleShot(0, [look] {
        auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
        ASSERT_NE(modal, nullptr);
        look(*modal);
    });
}

TEST(PictureDialog, TheDesktopAnswersAndTheDialogRemembersTheFileChosen) {
    ScriptedDesktop desktop;
    TPictureDialog dialog(TDialogKind::OpenPicture);
    desktop.dialogAnswer = QStringLiteral("/skins/a.bmp");
    EXPECT_TRUE(dialog.execute(desktop, nullptr));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("/skins/a.bmp"));
    desktop.dialogAnswer = std::nullopt;
    EXPECT_FALSE(dialog.execute(desktop, nullptr));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("/skins/a.bmp"));
    EXPECT_EQ(desktop.dialogOffers,
              (std::vector<QString>{QString(), QStringLiteral("/skins/a.bmp")}));
}

TEST(PictureDialog, RealDialogOffersBitmapsAndOpensAtTheLastFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString last = folder.filePath(QStringLiteral("last.bmp"));
    const QString typed = folder.filePath(QStringLiteral("typed.bmp"));
    TUserDesktop desktop;
    for (const TDialogKind kind : {TDialogKind::OpenPicture, TDialogKind::SavePicture}) {
        TPictureDialog dialog(kind);
        dialog.setFileName(last);
        bool looked = false;
        whenModalOpens<QFileDialog>([&](QFileDialog& shown) {
            looked = true;
            EXPECT_TRUE(shown.testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_EQ(shown.nameFilters(), QStringList{QStringLiteral("Bitmaps (*.bmp)")});
            EXPECT_EQ(shown.fileMode(), QFileDialog::AnyFile);
            EXPECT_EQ(shown.defaultSuffix(), QString());
            const bool open = kind == TDialogKind::OpenPicture;
            EXPECT_EQ(shown.acceptMode(), open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
            EXPECT_EQ(shown.testOption(QFileDialog::DontConfirmOverwrite), !open);
            EXPECT_EQ(QDir(shown.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
            EXPECT_EQ(shown.selectedFiles(), QStringList{last});
            shown.selectFile(typed);               // a name that need not exist
            static_cast<QDialog&>(shown).accept(); // QFileDialog's own accept, as OK does
        });
        EXPECT_TRUE(dialog.execute(desktop, nullptr));
        EXPECT_TRUE(looked);
        EXPECT_EQ(dialog.fileName(), typed);
    }
}

// The home folder, on Linux, moved for the guard's life to a folder with the subfolders given:
// the system's folders of the user are looked up there (with no settings of their own). Windows
// takes them from the system, not the environment: there the guard leaves them alone.
class ScopedHome {
public:
    explicit ScopedHome(const QStringList& folders) {
#ifdef Q_OS_LINUX
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            saved_.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
        qputenv("HOME", home_.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral(".config")).toLocal8Bit());
        for (const QString& folder : folders)
            QDir(home_.path()).mkpath(folder);
#else
        Q_UNUSED(folders);
#endif
    }
    ~ScopedHome() {
        for (const auto& [name, value, set] : saved_)
            set ? qputenv(name, value) : qunsetenv(name);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    // The path of a folder of the home given, with the system's spelling of the home.
    QString folder(const QString& name) const {
        return QDir(home_.path()).filePath(name);
    }

private:
    QTemporaryDir home_;
    std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

#ifdef Q_OS_LINUX
// Before any file is chosen a dialog starts in the Pictures folder, or the home folder without
// one; the sidebar lists those of Desktop, Documents, Pictures and Downloads that exist, then the
// root.
TEST(PictureDialog, TheStandardPlacesAreThoseThatExist) {
    const struct {
        const char* name;
        QStringList folders;
        const char* first; // in the home folder; "" for the home itself
        QStringList listed;
    } cases[] = {
        {"all four",
         {"Desktop", "Documents", "Pictures", "Downloads"},
         "Pictures",
         {"Desktop", "Documents", "Pictures", "Downloads"}},
        {"Pictures alone", {"Pictures"}, "Pictures", {"Pictures"}},
        {"none", {}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedHome home(c.folders);
        EXPECT_EQ(firstPictureFolder(), QDir::cleanPath(home.folder(QLatin1String(c.first))));
        QList<QUrl> listed;
        for (const QString& folder : c.listed)
            listed.append(QUrl::fromLocalFile(home.folder(folder)));
        listed.append(QUrl::fromLocalFile(QStringLiteral("/")));
        EXPECT_EQ(standardPlaces(), listed);
    }
}
#endif

// The real dialog lists the standard places in its sidebar; the first one shown starts in the
// Pictures folder, and one whose own file is not chosen yet where the last file chosen in any
// dialog lies.
TEST(PictureDialog, RealDialogStartsInPicturesThenWhereTheLastFileWas) {
    const ScopedHome home({QStringLiteral("Pictures"), QStringLiteral("Documents")});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString chosen = folder.filePath(QStringLiteral("skin.bmp"));
    TUserDesktop desktop;
    TPictureDialog skins(TDialogKind::OpenPicture), saves(TDialogKind::SavePicture);
    const std::pair<TPictureDialog*, QString> steps[] = {{&skins, firstPictureFolder()},
                                                         {&saves, folder.path()}};
    for (const auto& [dialog, start] : steps) {
        const QString& startFolder = start; // clang captures no structured binding
        bool looked = false;
        whenModalOpens<QFileDialog>([&](QFileDialog& shown) {
            looked = true;
            EXPECT_EQ(QDir(shown.directory()).canonicalPath(), QDir(startFolder).canonicalPath());
            EXPECT_EQ(shown.sidebarUrls(), standardPlaces());
            shown.selectFile(chosen);
            static_cast<QDialog&>(shown).accept();
        });
        EXPECT_TRUE(dialog->execute(desktop, nullptr));
        EXPECT_TRUE(looked);
    }
#ifdef Q_OS_LINUX
    EXPECT_EQ(firstPictureFolder(), home.folder(QStringLiteral("Pictures")));
    EXPECT_TRUE(standardPlaces().contains(QUrl::fromLocalFile(home.folder("Documents"))));
#endif
}

// A choice below the file type: its options with the one offered chosen, the note at first and
// its later text once the dialog has been drawn; the option picked comes back with the file, and
// a cancel leaves the choice as offered.
TEST(PictureDialog, RealDialogOffersTheChoiceAndWorksOutTheNoteOnceShown) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TUserDesktop desktop;
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        TPictureDialog dialog(TDialogKind::SavePicture);
        dialog.setFileName(folder.filePath(QStringLiteral("out.bmp")));
        int worked = 0;
        QString shownMeanwhile; // the note on the screen while the later text is worked out
        dialog.setChoice(TDialogChoice{QStringLiteral("Palette"),
                                       {QStringLiteral("one"), QStringLiteral("two")},
                                       0,
                                       QStringLiteral("counting..."),
                                       [&] {
                                           ++worked;
                                           auto* open = QApplication::activeModalWidget();
                                           auto* note = open ? open->findChild<QLabel*>(
                                                                   QStringLiteral("choiceNote"))
                                                             : nullptr;
                                           if (note && note->isVisible())
                                               shownMeanwhile = note->text();
                                           return QStringLiteral("counted");
                                       }});
        bool looked = false;
        whenModalOpens<QFileDialog>([&](QFileDialog& shown) {
            looked = true;
            auto* options = shown.findChild<QComboBox*>(QStringLiteral("choice"));
            auto* note = shown.findChild<QLabel*>(QStringLiteral("choiceNote"));
            ASSERT_NE(options, nullptr);
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(options->count(), 2);
            EXPECT_EQ(options->itemText(1), QStringLiteral("two"));
            EXPECT_EQ(options->currentIndex(), 0);
            const QList<QLabel*> labels = shown.findChildren<QLabel*>();
            const auto caption = std::find_if(labels.begin(), labels.end(), [&](QLabel* label) {
                return label->buddy() == options;
            });
            ASSERT_NE(caption, labels.end());
            EXPECT_EQ((*caption)->text(), QStringLiteral("Palette:"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return worked == 1; }));
            EXPECT_EQ(shownMeanwhile, QStringLiteral("counting..."));
            EXPECT_EQ(note->text(), QStringLiteral("counted"));
            options->setCurrentIndex(1);
            if (accept)
                static_cast<QDialog&>(shown).accept();
            else
                shown.reject();
        });
        EXPECT_EQ(dialog.execute(desktop, nullptr), accept);
        EXPECT_TRUE(looked);
        EXPECT_EQ(worked, 1);
        ASSERT_TRUE(dialog.choice());
        EXPECT_EQ(dialog.choice()->chosen, accept ? 1 : 0);
    }
}

// The preview beside the file list shows a small picture, and quietly nothing for a file whose
// read runs out of memory or a folder; of a picture too large to decode for a small box it reads
// the headers only and says so. A remembered file that cannot be previewed keeps no dialog shut.
TEST(PictureDialog, PreviewShowsSmallPicturesAndGivesUpQuietlyOnAnythingElse) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString small = folder.filePath(QStringLiteral("small.bmp"));
    TBitmap picture;
    picture.setSize(40, 20);
    picture.saveToFile(small);
    // Just over 4 megapixels of black, the rows left to the file system as a hole.
    const QString large = folder.filePath(QStringLiteral("large.bmp"));
    {
        BmpFields fields;
        fields.width = 2049;
        fields.height = 2048;
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(buildBmp(fields));
        ASSERT_TRUE(file.resize(54 + qint64{2052 * 3} * 2048));
    }
    const QString subfolder = folder.filePath(QStringLiteral("folder.bmp"));
    ASSERT_TRUE(QDir().mkdir(subfolder));

    // Any box the preview's error boundary opened is noted and closed.
    std::vector<QString> boxes;
    QTimer boxWatch;
    QObject::connect(&boxWatch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back(box->text());
            box->reject();
        }
    });
    boxWatch.start(0);
    std::map<QString, qint64> bytesRead;
    ScriptedFiles reads;
    reads.onRead = [](const QString&, qint64) { throw std::bad_alloc(); };
    TUserDesktop desktop(&reads);
    TPictureDialog dialog(TDialogKind::OpenPicture);
    dialog.setFileName(small);
    bool looked = false;
    whenModalOpens<QFileDialog>([&](QFileDialog& shown) {
        looked = true;
        auto* preview = shown.findChild<QLabel*>(QStringLiteral("preview"));
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->pixmap().isNull()) << "memory ran short";
        EXPECT_EQ(preview->text(), QString());
        reads.onRead = [&](const QString& name, qint64 read) {
            bytesRead[name] = std::max(bytesRead[name], read);
        };
        const struct {
            QString file;
            bool picture;
            QString text;
        } cases[] = {
            {small, true, {}},
            {large, false, QStringLiteral("too large to preview (2049 \u00D7 2048)")},
            {subfolder, false, {}},
            {small, true, {}},
        };
        for (const auto& c : cases) {
            emit shown.currentChanged(c.file);
            EXPECT_EQ(!preview->pixmap().isNull(), c.picture) << c.file.toStdString();
            EXPECT_EQ(preview->text(), c.text) << c.file.toStdString();
        }
        static_cast<QDialog&>(shown).reject();
    });
    EXPECT_FALSE(dialog.execute(desktop, nullptr));
    boxWatch.stop();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(boxes.empty());
    EXPECT_LE(bytesRead[large], bmp::kMaxHeadBytes);
    EXPECT_EQ(bytesRead.count(subfolder), 0u);
}

// A handler's error reaches the desktop the handler was run for, and no other.
TEST(MessageBox, AnErrorBoxGoesToTheDesktopGivenOnly) {
    ScriptedDesktop given, other;
    const QString previousTitle = applicationTitle();
    setApplicationTitle(QStringLiteral("Caption"));
    runHandler(given, [] { throw EPlatformError(QStringLiteral("Text")); });
    setApplicationTitle(previousTitle);
    EXPECT_TRUE(other.messages.empty());
    ASSERT_EQ(given.messages.size(), 1u);
    EXPECT_EQ(given.messages[0].text, QStringLiteral("Text."));
    EXPECT_EQ(given.messages[0].caption, QStringLiteral("Caption"));
    EXPECT_EQ(given.messages[0].icon, TMessageIcon::Error);
}

TEST(MessageBox, RealBoxIsModalWithOneOkButtonAndTheIcon) {
    const std::pair<TMessageIcon, QMessageBox::Icon> cases[] = {
        {TMessageIcon::Error, QMessageBox::Critical},
        {TMessageIcon::None, QMessageBox::NoIcon},
    };
    for (const auto& [icon, shownIcon] : cases) {
        bool looked = false;
        whenModalOpens<QMessageBox>([&, shownIcon = shownIcon](QMessageBox& box) {
            looked = true;
            EXPECT_EQ(box.icon(), shownIcon);
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Caption"));
            EXPECT_EQ(box.text(), QStringLiteral("Text"));
            EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
            EXPECT_TRUE(box.isModal());
            box.button(QMessageBox::Ok)->click();
        });
        TUserDesktop desktop;
        desktop.showMessage({QStringLiteral("Text"), QStringLiteral("Caption"), icon});
        EXPECT_TRUE(looked);
    }
}

TEST(Shell, AMissingFileCannotBeOpened) {
    QObject owner;
    int failures = 0;
    TUserDesktop desktop;
    QTemporaryDir folder;
    desktop.openDocument(&owner, folder.filePath(QStringLiteral("missing.html")),
                         [&] { ++failures; });
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(owner.children().isEmpty()); // no launcher was started for a missing file
}

// A launcher still running when its owner goes is stopped there and reports no failure.
TEST(Shell, ALauncherStillRunningWhenItsOwnerGoesReportsNothing) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows opens documents through the shell's call, which starts no launcher";
#endif
    QTemporaryDir folder;
    const QString launcher = folder.filePath(QStringLiteral("slow-launcher"));
    QFile script(launcher);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TUserDesktop desktop;
    desktop.setDocumentLauncher(launcher);
    bool failed = false;
    {
        QObject owner;
        desktop.openDocument(&owner, folder.path(), [&] { failed = true; });
        QProcess* running = owner.findChild<QProcess*>();
        ASSERT_NE(running, nullptr);
        ASSERT_TRUE(running->waitForStarted(10000));
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(failed);
}

TEST(ScreenCursor, OverridesTheApplicationCursor) {
    TUserDesktop desktop;
    EXPECT_EQ(desktop.screenCursor(), crDefault);
    desktop.setScreenCursor(crHourGlass);
    EXPECT_EQ(desktop.screenCursor(), crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    desktop.setScreenCursor(crCross);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    EXPECT_EQ(desktop.screenCursor(), crCross);
    desktop.setScreenCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(desktop.screenCursor(), crDefault);
}

} // namespace
