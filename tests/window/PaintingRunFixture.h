// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// One typical painting run of the program in a real X window, driven by X input alone: the
// skin, the mark and the painted skin worked out from the layout rules, the form's layout, and a
// fixture that answers the program's dialogs and compares what the view shows. The Linux
// program (PaintingRunTest.cpp) and the Windows one under wine (WineProgramTest.cpp) go
// through it alike.

#include "platform/image/Bitmap.h"
#include "support/BmpFiles.h"
#include "window/XSession.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>

namespace painting_run {

inline const QString kMainName = QStringLiteral("paint your own victories");
inline const QString kPaletteName = QStringLiteral("Palette");
inline const QString kMainTitle = QLatin1Char('^') + kMainName + QLatin1Char('$');
inline const QString kOpenTitle = QStringLiteral("^Open$");
inline const QString kSaveTitle = QStringLiteral("^Save As$");

// The form's layout, in client coordinates (the client area lies below the menu bar). The
// controls are placed at fixed positions by the form's code; these are their rectangles.
constexpr int kClientWidth = 693;
constexpr int kClientHeight = 581;
constexpr QPoint kGroupBox2{464, 328};
constexpr QPoint kGroupBox4 = kGroupBox2 + QPoint(152, 120);
inline const QRect kView{8, 64, 425, 369};
inline const QRect kSkinLoad{8, 8, 105, 25};
inline const QRect kSave{120, 8, 121, 25};
inline const QRect kUndo{480, 8, 75, 25};
inline const QRect kMarkLoad = QRect(14, 136, 131, 25).translated(kGroupBox2);
inline const QRect kCount = QRect(72, 180, 33, 21).translated(kGroupBox2);
inline const QRect kPaint = QRect(8, 208, 137, 25).translated(kGroupBox2);
inline const QRect kStaggeredStyle = QRect(8, 16, 49, 41).translated(kGroupBox4);
// Panel1's empty stretch between the save and undo buttons, where no control shows a hint.
constexpr QPoint kRestingPoint{360, 20};

constexpr int kSkinWidth = 300, kSkinHeight = 200;
constexpr int kMarkWidth = 30, kMarkHeight = 15;
constexpr int kCountValue = 7;
// The drag, in view coordinates: 131 pixels across hold four marks a row.
constexpr QPoint kDragFrom{21, 17};
constexpr QPoint kDragTo{152, 96};
inline const QRgb kKey = qRgb(255, 0, 255);
inline const QRgb kFrame = qRgb(0, 255, 0); // a drag towards the bottom right draws a lime frame

// 143 colours, every pixel unlike its neighbours, so a shift by one shows.
inline QImage makeSkin() {
    QImage skin(kSkinWidth, kSkinHeight, QImage::Format_RGB32);
    for (int y = 0; y < kSkinHeight; ++y)
        for (int x = 0; x < kSkinWidth; ++x)
            skin.setPixel(x, y, qRgb(40 + 15 * (x % 13), 30 + 20 * (y % 11), 128));
    return skin;
}

// A red oval with a dark rim on the key colour, which the mark's top-left pixel carries.
inline QImage makeMark() {
    QImage mark(kMarkWidth, kMarkHeight, QImage::Format_RGB32);
    for (int y = 0; y < kMarkHeight; ++y)
        for (int x = 0; x < kMarkWidth; ++x) {
            const double dx = (x - 14.5) / 13.0, dy = (y - 7.0) / 6.0;
            const double r = dx * dx + dy * dy;
            mark.setPixel(x, y, r > 1.0 ? kKey : r > 0.45 ? qRgb(20, 20, 20) : qRgb(220, 20, 20));
        }
    return mark;
}

// A 24-bit file of the picture, written byte by byte by the tests' own writer.
inline void writeFile(const QImage& image, const QString& path) {
    writeBmp24(path, image.width(), image.height(), [&image](int x, int y) {
        const QRgb pixel = image.pixel(x, y);
        return TColor::fromRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
    });
}

// The painted skin by the layout rules: full rows of (selection width / mark width) marks from
// the drag's start, odd rows of the staggered style moved right by half a mark; each mark pixel
// that is not the key colour replaces the skin pixel under it.
inline QImage paintedSkin(const QImage& skin, const QImage& mark) {
    QImage painted = skin;
    const int perRow = (kDragTo.x() - kDragFrom.x()) / mark.width();
    const QRgb key = mark.pixel(0, 0);
    for (int n = 0; n < kCountValue; ++n) {
        const int row = n / perRow, column = n % perRow;
        const int left =
            kDragFrom.x() + column * mark.width() + (row % 2 == 1 ? mark.width() / 2 : 0);
        const int top = kDragFrom.y() + row * mark.height();
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x)
                if (mark.pixel(x, y) != key) painted.setPixel(left + x, top + y, mark.pixel(x, y));
    }
    return painted;
}

// What the view shows of a skin at its top-left corner: the skin with the selection frame, one
// pixel wide, inside the dragged rectangle.
inline QImage viewOf(const QImage& skin) {
    QImage shown = skin;
    for (int x = kDragFrom.x(); x < kDragTo.x(); ++x) {
        shown.setPixel(x, kDragFrom.y(), kFrame);
        shown.setPixel(x, kDragTo.y() - 1, kFrame);
    }
    for (int y = kDragFrom.y(); y < kDragTo.y(); ++y) {
        shown.setPixel(kDragFrom.x(), y, kFrame);
        shown.setPixel(kDragTo.x() - 1, y, kFrame);
    }
    return shown;
}

// The pixels where two pictures of one size differ: how many, the first in scan order and the
// rectangle round them all.
struct Difference {
    int count = 0;
    QPoint first;
    QRect box;
};

inline Difference differenceOf(const QImage& a, const QImage& b) {
    Difference difference;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if ((a.pixel(x, y) & 0xFFFFFF) == (b.pixel(x, y) & 0xFFFFFF)) continue;
            if (difference.count++ == 0) difference.first = QPoint(x, y);
            difference.box |= QRect(x, y, 1, 1);
        }
    return difference;
}

inline std::string hex(QRgb colour) {
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toStdString();
}

class PaintingRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = missingXTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs these X tools installed: " << missing.toStdString();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(x_.start(path("xvfb.log")));
    }

    void TearDown() override {
        program_.stop();
        if (HasFailure()) {
            dir_.setAutoRemove(false);
            std::cout << "screenshots and logs kept in " << dir_.path().toStdString() << '\n';
        }
    }

    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Starts `program` with `arguments` on the session's server and finds the main window.
    ::testing::AssertionResult startProgram(const QString& program, const QStringList& arguments,
                                            const QProcessEnvironment& environment) {
        QProcess& process = program_.process();
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir_.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(path("program.log"));
        process.start(program, arguments);
        if (!process.waitForStarted(10000))
            return ::testing::AssertionFailure() << "the program did not start";
        const std::optional<QString> window = x_.waitForWindow(kMainTitle, 60000);
        if (!window) return ::testing::AssertionFailure() << "no main window appeared";
        window_ = *window;
        const std::optional<QRect> frame = x_.geometry(window_);
        if (!frame) return ::testing::AssertionFailure() << "no geometry for the main window";
        // The client area is fixed in size and lies below the menu bar, so the bar takes
        // whatever height the window has over the client's.
        if (frame->width() != kClientWidth || frame->height() <= kClientHeight)
            return ::testing::AssertionFailure()
                   << "main window is " << frame->width() << "x" << frame->height() << ", expected "
                   << kClientWidth << " wide and taller than " << kClientHeight;
        clientOrigin_ = QPoint(0, frame->height() - kClientHeight);
        return ::testing::AssertionSuccess();
    }

    QPoint centre(const QRect& control) const { return clientOrigin_ + control.center(); }
    QPoint inView(QPoint at) const { return clientOrigin_ + kView.topLeft() + at; }

    ::testing::AssertionResult click(const QRect& control) const {
        return x_.click(window_, centre(control));
    }

    // Answers the file dialog that `opener` brings up with `file`.
    ::testing::AssertionResult answerDialog(const QRect& opener, const QString& title,
                                            const QString& file) {
        if (auto typed = typeIntoDialog(opener, title, file); !typed) return typed;
        return onlyMainWindowsAfter(title);
    }

    // Answers the dialog with a file the program refuses: an error box comes up, and Return
    // closes it.
    ::testing::AssertionResult refusedInDialog(const QRect& opener, const QString& title,
                                               const QString& file) {
        if (auto typed = typeIntoDialog(opener, title, file); !typed) return typed;
        const QString boxTitle = QStringLiteral("^gorvik$");
        const std::optional<QString> box = x_.waitForWindow(boxTitle, 15000);
        if (!box)
            return ::testing::AssertionFailure()
                   << "no error box for " << file.toStdString()
                   << "; windows: " << x_.viewableWindowNames().toStdString();
        if (auto closed = x_.typeLine(*box, QString()); !closed) return closed;
        if (!x_.waitForNoWindow(boxTitle, 15000))
            return ::testing::AssertionFailure() << "the error box stayed open";
        return onlyMainWindowsAfter(title);
    }

    ::testing::AssertionResult typeIntoDialog(const QRect& opener, const QString& title,
                                              const QString& file) {
        if (auto clicked = click(opener); !clicked) return clicked;
        return answerOpenedDialog(title, file);
    }

    // Answers the file dialog titled `title`, once it shows, with `file`.
    ::testing::AssertionResult answerOpenedDialog(const QString& title, const QString& file) {
        const std::optional<QString> dialog = x_.waitForWindow(title, 15000);
        if (!dialog)
            return ::testing::AssertionFailure()
                   << "no dialog " << title.toStdString()
                   << "; windows: " << x_.viewableWindowNames().toStdString();
        if (auto typed = x_.typeLine(*dialog, file); !typed) return typed;
        const QPoint resting = clientOrigin_ + kRestingPoint;
        if (auto moved =
                x_.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window_,
                            QString::number(resting.x()), QString::number(resting.y())});
            !moved.ok())
            return ::testing::AssertionFailure() << "pointer move failed";
        if (!x_.waitForNoWindow(title, 15000)) {
            x_.grab(*dialog).save(dir_.filePath(QStringLiteral("dialog.png")));
            return ::testing::AssertionFailure()
                   << "dialog " << title.toStdString() << " still open after typing "
                   << file.toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult onlyMainWindowsAfter(const QString& title) const {
        // The dialog's completion list can outlive the dialog for a moment, and would take the
        // next click.
        if (!x_.waitForOnlyWindows({kMainName, kPaletteName}, 15000))
            return ::testing::AssertionFailure()
                   << "windows left after dialog " << title.toStdString() << ": "
                   << x_.viewableWindowNames().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Waits for the view to show `expected` at its top-left corner; on a timeout the last
    // screenshot and the expected picture are kept under `name`.
    ::testing::AssertionResult viewShows(const QImage& expected, const char* name) {
        const QRect area(inView(QPoint(0, 0)), expected.size());
        const QDeadlineTimer deadline(15000);
        QImage screen;
        std::optional<Difference> difference;
        do {
            screen = x_.grab(window_);
            if (!screen.isNull() && screen.rect().contains(area)) {
                difference = differenceOf(screen.copy(area), expected);
                if (difference->count == 0) return ::testing::AssertionSuccess();
            }
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        const QString stem = dir_.filePath(QString::fromLatin1(name));
        screen.save(stem + QStringLiteral("-screen.png"));
        expected.save(stem + QStringLiteral("-expected.png"));
        auto failure = ::testing::AssertionFailure() << "view at " << name << ": ";
        if (!difference) return failure << "no screenshot of the main window";
        const QPoint first = difference->first;
        const QRect box = difference->box;
        return failure << difference->count << " pixels differ within view (" << box.left() << ","
                       << box.top() << ")-(" << box.right() << "," << box.bottom()
                       << "), first at (" << first.x() << "," << first.y() << "): screen "
                       << hex(screen.pixel(area.topLeft() + first)) << ", expected "
                       << hex(expected.pixel(first))
                       << "; windows: " << x_.viewableWindowNames().toStdString();
    }

    // True once the file is there and its size has stayed the same for a few polls. The
    // program writes under a temporary name and renames, so this is a second safeguard.
    bool fileSettles(const QString& file, int timeoutMs) const {
        const QDeadlineTimer deadline(timeoutMs);
        qint64 last = -1;
        int steady = 0;
        while (!deadline.hasExpired()) {
            const QFileInfo info(file);
            const qint64 size = info.exists() ? info.size() : -1;
            steady = size > 0 && size == last ? steady + 1 : 0;
            if (steady >= 4) return true;
            last = size;
            QThread::msleep(50);
        }
        return false;
    }

    // With GORVIK_SCREENSHOT naming a PNG file, the window as it stands is kept there, in 256
    // colours at most, so that the file stays small.
    void keepScreenshotIfAsked() const {
        const QString file = qEnvironmentVariable("GORVIK_SCREENSHOT");
        if (file.isEmpty()) return;
        const QImage shot = x_.grab(window_);
        ASSERT_FALSE(shot.isNull()) << "no screenshot of the main window";
        EXPECT_TRUE(shot.convertToFormat(QImage::Format_Indexed8).save(file, "PNG"))
            << "screenshot not written to " << file.toStdString();
    }

    // With the skin shown: drags the selection, loads the mark named `markFile`, chooses the
    // staggered style, types the count and paints with Enter in the count box, each step seen on
    // the screen.
    ::testing::AssertionResult selectAndPaint(const QImage& skin, const QString& markFile,
                                              const QImage& painted) {
        if (auto dragged = x_.drag(window_, inView(kDragFrom), inView(kDragTo)); !dragged)
            return dragged;
        if (auto selected = viewShows(viewOf(skin), "selected"); !selected) return selected;
        if (auto loaded = answerDialog(kMarkLoad, kOpenTitle, markFile); !loaded) return loaded;
        if (auto styled = click(kStaggeredStyle); !styled) return styled;
        if (auto counted = click(kCount); !counted) return counted;
        if (auto typed = x_.typeLine(window_, QString::number(kCountValue)); !typed) return typed;
        return viewShows(viewOf(painted), "painted");
    }

    // The saved file is an 8-bit BMP whose pixels are those of `painted`.
    static void expectEightBitFileOf(const QString& savedFile, const QImage& painted) {
        QFile saved(savedFile);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray header = saved.read(30);
        ASSERT_EQ(header.size(), 30);
        EXPECT_EQ(header.left(2).toStdString(), "BM");
        EXPECT_EQ(static_cast<uchar>(header[28]) | static_cast<uchar>(header[29]) << 8, 8)
            << "bits per pixel of the saved file";
        // The headers, 256 colours and the rows, each padded to four bytes.
        EXPECT_EQ(saved.size(), 14 + 40 + 256 * 4 + (kSkinWidth + 3) / 4 * 4 * kSkinHeight);
        TBitmap reread;
        reread.loadFromFile(savedFile);
        ASSERT_EQ(reread.width(), kSkinWidth);
        ASSERT_EQ(reread.height(), kSkinHeight);
        int differing = 0;
        for (int y = 0; y < kSkinHeight; ++y)
            for (int x = 0; x < kSkinWidth; ++x) {
                const QRgb want = painted.pixel(x, y);
                differing +=
                    reread.pixel(x, y) != TColor::fromRgb(qRed(want), qGreen(want), qBlue(want));
            }
        EXPECT_EQ(differing, 0) << "pixels of the saved file unlike the painted skin";
    }

    QTemporaryDir dir_;
    XSession x_;
    ChildProcess program_;
    QString window_;
    QPoint clientOrigin_;
};

} // namespace painting_run
