// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The main window on the screen with work in progress that a failed load must leave as it was:
// a painted and scrolled skin with its undo copy, a brightened mark, a selection, the palette
// window open.

#include "FormFixture.h"
#include "support/BmpFiles.h"
#include "support/Pixels.h"

#include <ostream>

inline TColor markColor(int x, int y) {
    return x == 0 && y == 0 ? TColor(0x00FF00FF) : TColor::fromRgb(30 * x, 200 - 20 * y, 90);
}

// What the window holds of the user's work.
struct Work {
    const TBitmap* skinImage;
    TPixelFormat skinFormat;
    QSize skinSize;
    std::vector<TColor> skinPixels, undoPixels;
    const TBitmap* markImage;
    const TBitmap* markOrigImage;
    std::vector<TColor> markPixels, markOrigPixels;
    int brightness;
    QPoint bars, barMaxima, offset;
    QPoint start, end;
    bool fixed;

    bool operator==(const Work&) const = default;
};

inline void PrintTo(const Work& w, std::ostream* out) {
    *out << "skin " << w.skinImage << " " << w.skinSize.width() << "x" << w.skinSize.height()
         << " format " << static_cast<int>(w.skinFormat) << ", " << w.skinPixels.size()
         << " pixels, undo " << w.undoPixels.size() << ", mark " << w.markImage << "/"
         << w.markOrigImage << " " << w.markPixels.size() << " pixels, brightness " << w.brightness
         << ", bars " << w.bars.x() << "," << w.bars.y() << " of " << w.barMaxima.x() << ","
         << w.barMaxima.y() << ", selection " << w.start.x() << "," << w.start.y() << " to "
         << w.end.x() << "," << w.end.y() << " fixed " << w.fixed;
}

class WorkFixture : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        writeBmp24(path("skin.bmp"), 64, 48, patternColor);
        writeBmp24(path("mark.bmp"), 10, 6, markColor);
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    // A skin painted with three marks and scrolled, a mark made brighter, the palette window
    // open: each part of it a load could wrongly replace.
    void startWork() {
        clickLoadSkin(path("skin.bmp"));
        clickLoadMark(path("mark.bmp"));
        QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, {4, 6});
        QTest::mouseMove(Form1->PaintBox1, {45, 30});
        QTest::mouseRelease(Form1->PaintBox1, Qt::LeftButton, {}, {45, 30});
        Form1->kills->setText(QStringLiteral("3"));
        QTest::mouseClick(Form1->paintkills, Qt::LeftButton);
        Form1->brightness->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(Form1->brightness, Qt::Key_Right);
        Form1->sb1->setValue(7);
        Form1->sb2->setValue(5);
        showpal->show();
        ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
        ASSERT_FALSE(Form1->state.undoskin->empty());
    }

    void clickLoadMark(const QString& file) {
        dialogAnswer = file;
        QTest::mouseClick(Form1->loadkill, Qt::LeftButton);
    }

    static Work work() {
        return {Form1->state.skin.get(),
                Form1->state.skin->pixelFormat(),
                QSize(Form1->state.skin->width(), Form1->state.skin->height()),
                pixelsOf(*Form1->state.skin),
                pixelsOf(*Form1->state.undoskin),
                Form1->state.mark.get(),
                Form1->state.markorig.get(),
                pixelsOf(*Form1->state.mark),
                pixelsOf(*Form1->state.markorig),
                Form1->brightness->value(),
                {Form1->sb1->value(), Form1->sb2->value()},
                {Form1->sb1->maximum(), Form1->sb2->maximum()},
                Form1->state.viewpos,
                Form1->state.selstart,
                Form1->state.selend,
                Form1->state.selfixed};
    }

    // One error box with `text`, the application's error box.
    ::testing::AssertionResult refusedWith(const QString& text) {
        if (messages.size() != 1)
            return ::testing::AssertionFailure() << messages.size() << " boxes";
        const MessageBoxCall call = messages[0];
        messages.clear();
        if (call.text != text || call.caption != QStringLiteral("gorvik") ||
            call.icon != TMessageIcon::Error)
            return ::testing::AssertionFailure() << "box \"" << call.text.toStdString() << "\"";
        return ::testing::AssertionSuccess();
    }
};
