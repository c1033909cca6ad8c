// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "BatchProgram.h"
#include "support/BmpFiles.h"
#include "support/Pixels.h"
#include "ui/FormFixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <optional>

// gorvik-batch writes, byte for byte, the file the window's save writes after the same steps
// through the real widgets.

namespace {

constexpr TColor kKey{0x00FF00FF};

// A 14 x 9 mark without symmetry, its key colour at the top-left and in a few places inside.
TColor markColor(int x, int y) {
    if ((x == 0 && y == 0) || (x == 5 && y == 4) || x + y == 18) return kKey;
    return TColor::fromRgb(17 * x, 250 - 25 * y, 60 + 10 * ((x + y) % 3));
}

// Where the panel-line colour is picked in the view: a skin pixel away from the selection.
constexpr QPoint kPickPoint{3, 84};

struct WindowSteps {
    const char* name;
    QPoint from, to; // the drag, in view coordinates with the view not scrolled
    const char* count;
    bool staggered = false;
    bool reverse = false;
    bool mirror = false;
    int brightness = 10;
    bool panelLine = false; // picked at kPickPoint
    bool paletteMark = false;
    bool paletteSkin = false; // an 8-bit skin of 200 colours, so the palette is filled up
    bool perceptual = false;  // saved with the perceptual palette
    QPoint scrolled = {};     // the bars' positions before the drag
};

const WindowSteps kCases[] = {
    {"aligned", {6, 5}, {100, 40}, "7"},
    {"staggered reverse", {4, 3}, {112, 80}, "9", true, true},
    {"mirror, brighter", {10, 20}, {90, 70}, "5", false, false, true, 14},
    {"darker, panel line", {2, 2}, {118, 60}, "11", false, false, false, 3, true},
    // The drag ends outside the skin, beyond its right and bottom edges.
    {"rows past the skin's edges", {60, 50}, {170, 130}, " 40", true, false, true, 19},
    {"reverse mirror panel line, palette mark",
     {0, 30},
     {119, 89},
     "$C",
     true,
     true,
     true,
     8,
     true,
     true},
    {"perceptual palette",
     {6, 5},
     {100, 40},
     "7",
     false,
     false,
     false,
     10,
     false,
     false,
     false,
     true},
    {"perceptual palette, staggered, panel line",
     {4, 3},
     {112, 80},
     "9",
     true,
     false,
     true,
     13,
     true,
     true,
     false,
     true},
    {.name = "scrolled view, reverse",
     .from = {4, 3},
     .to = {80, 60},
     .count = "6",
     .reverse = true,
     .brightness = 12,
     .scrolled = {20, 10}},
};

class EquivalenceTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        writeBmp24(path("skin.bmp"), 120, 90, patternColor); // 10,800 colours
        std::vector<TColor> skinPalette;
        for (int i = 0; i < 200; ++i)
            skinPalette.push_back(TColor::fromRgb(i, (3 * i) % 256, 255 - i));
        writeBmp8(path("skin8.bmp"), 120, 90, skinPalette,
                  [](int x, int y) { return (x * y + x) % 200; });
        writeBmp24(path("mark.bmp"), 14, 9, markColor);
        // An 8-bit mark whose palette holds its colours and their neighbours, so brightening
        // picks entries other than the pixels' own.
        std::vector<TColor> palette{kKey};
        for (int i = 1; i < 200; ++i)
            palette.push_back(TColor::fromRgb(i, 255 - i, (7 * i) % 256));
        writeBmp8(path("mark8.bmp"), 13, 10, palette,
                  [](int x, int y) { return x == 0 && y == 0 ? 0 : 1 + (11 * x + 17 * y) % 199; });
    }

    static QString skinFile(const WindowSteps& steps) {
        return steps.paletteSkin ? QStringLiteral("skin8.bmp") : QStringLiteral("skin.bmp");
    }
    static QString markFile(const WindowSteps& steps) {
        return steps.paletteMark ? QStringLiteral("mark8.bmp") : QStringLiteral("mark.bmp");
    }

    struct WindowRun {
        std::vector<TColor> painted; // the painted skin as it stood before the save
        QString copiedCommand;       // Edit, "Copy as gorvik-batch command" after painting
    };

    // The window made anew, the steps taken through its widgets and the skin saved as `saved`.
    WindowRun saveThroughWindow(const WindowSteps& steps, const QString& saved) {
        // The palette window goes first and is known to be gone, as in the fixture's tear-down:
        // the main window's destructor lets go of the palette window's swatches.
        delete showpal;
        showpal = nullptr;
        delete Form1;
        makeWindows();
        Form1->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form1));

        clickLoadSkin(path(skinFile(steps)));
        dialogAnswer = path(markFile(steps));
        QTest::mouseClick(Form1->loadkill, Qt::LeftButton);
        Form1->brightness->setFocus();
        const Qt::Key key = steps.brightness > 10 ? Qt::Key_Right : Qt::Key_Left;
        for (int i = 0; i < std::abs(steps.brightness - 10); ++i)
            QTest::keyClick(Form1->brightness, key);
        EXPECT_EQ(Form1->brightness->value(), steps.brightness);
        if (steps.staggered) QTest::mouseClick(Form1->st1, Qt::LeftButton);
        if (steps.reverse) QTest::mouseClick(Form1->reverse, Qt::LeftButton);
        if (steps.mirror) QTest::mouseClick(Form1->mirror, Qt::LeftButton);
        if (steps.panelLine) {
            QTest::mouseClick(Form1->stucture, Qt::LeftButton);
            QTest::mouseClick(Form1->PaintBox1, Qt::LeftButton, {}, kPickPoint);
            EXPECT_TRUE(Form1->ustruct->isChecked());
        }
        Form1->sb1->setValue(steps.scrolled.x());
        Form1->sb2->setValue(steps.scrolled.y());
        QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, steps.from);
        QTest::mouseMove(Form1->PaintBox1, steps.to);
        QTest::mouseRelease(Form1->PaintBox1, Qt::LeftButton, {}, steps.to);
        Form1->kills->clear();
        QTest::keyClicks(Form1->kills, QLatin1String(steps.count));
        QTest::mouseClick(Form1->paintkills, Qt::LeftButton);
        EXPECT_EQ(Form1->sb->panelText(1), QString());
        const std::vector<TColor> painted = pixelsOf(*Form1->state.skin);
        Form1->Edit1->popup(Form1->mapToGlobal(QPoint()));
        Form1->Copybatch1->trigger();
        Form1->Edit1->hide();
        EXPECT_EQ(desktop.clipboard.size(), 1u);
        const QString copied = desktop.clipboard.empty() ? QString() : desktop.clipboard.back();
        desktop.clipboard.clear();

        dialogAnswer = saved;
        if (steps.perceptual)
            Form1->Saveperceptual1->trigger();
        else
            QTest::mouseClick(Form1->savenew, Qt::LeftButton);
        EXPECT_TRUE(messages.empty()) << messages.at(0).text.toStdString();
        return {painted, copied};
    }

    // The panel-line colour the pick takes from the 24-bit skin, as RRGGBB.
    static QString pickedColor() {
        const TColor c = patternColor(kPickPoint.x(), kPickPoint.y());
        return QStringLiteral("%1%2%3")
            .arg(c.red(), 2, 16, QLatin1Char('0'))
            .arg(c.green(), 2, 16, QLatin1Char('0'))
            .arg(c.blue(), 2, 16, QLatin1Char('0'));
    }

    // A corner of the drag in skin pixels.
    static QString corner(const WindowSteps& steps, QPoint p) {
        const QPoint skin = p + steps.scrolled;
        return QStringLiteral("%1,%2").arg(skin.x()).arg(skin.y());
    }

    static QStringList commandLine(const WindowSteps& steps) {
        QStringList arguments{QStringLiteral("--mark"),       markFile(steps),
                              QStringLiteral("--from"),       corner(steps, steps.from),
                              QStringLiteral("--to"),         corner(steps, steps.to),
                              QStringLiteral("--count"),      QLatin1String(steps.count),
                              QStringLiteral("--brightness"), QString::number(steps.brightness)};
        if (steps.staggered) arguments << QStringLiteral("--style") << QStringLiteral("staggered");
        if (steps.reverse) arguments << QStringLiteral("--reverse");
        if (steps.mirror) arguments << QStringLiteral("--mirror");
        if (steps.panelLine) arguments << QStringLiteral("--panel-line") << pickedColor();
        if (steps.perceptual) arguments << QStringLiteral("--palette=perceptual");
        return arguments;
    }

    // The steps as a line of a jobs file in the folder below the files, every value in its own
    // column.
    static QString csvLine(const WindowSteps& steps, const QString& output) {
        return QStringLiteral("../%11,\"%1\",%2,../%3,\"%4\",\"%5\",%6,%7,%8,%9,%10,%12\n")
            .arg(QLatin1String(steps.count), output, markFile(steps), corner(steps, steps.from),
                 corner(steps, steps.to),
                 steps.staggered ? QStringLiteral("staggered") : QStringLiteral("aligned"),
                 steps.reverse ? QStringLiteral("Yes") : QStringLiteral("0"),
                 steps.mirror ? QStringLiteral("TRUE") : QStringLiteral("no"))
            .arg(steps.brightness)
            .arg(steps.panelLine ? pickedColor() : QString(), skinFile(steps),
                 steps.perceptual ? QStringLiteral("perceptual") : QStringLiteral("frequent"));
    }
};

TEST_F(EquivalenceTest, TheBatchWritesTheFileTheWindowSaves) {
    QString csv = QStringLiteral(
        "skin,count,output,mark,from,to,style,reverse,mirror,brightness,panel_line,palette\n");
    std::vector<std::vector<TColor>> paintedSkins;
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const WindowSteps& steps = kCases[i];
        SCOPED_TRACE(steps.name);
        const QString window = path(QStringLiteral("window%1.bmp").arg(i));
        const WindowRun run = saveThroughWindow(steps, window);
        paintedSkins.push_back(run.painted);
        ASSERT_FALSE(fileBytes(window).isEmpty());

        // The command the window copied, pasted at a shell prompt with the output and the
        // palette the window's save chose.
        QString pasted = run.copiedCommand + QStringLiteral(" --output copied%1.bmp").arg(i);
        if (steps.perceptual) pasted += QStringLiteral(" --palette perceptual");
        const BatchRun copied = runShellLine(pasted, dir.path());
        EXPECT_EQ(copied.status, 0) << pasted.toStdString() << copied.errors.toStdString();
        EXPECT_EQ(fileBytes(path(QStringLiteral("copied%1.bmp").arg(i))), fileBytes(window))
            << pasted.toStdString();

        const BatchRun single =
            runBatchProgram(commandLine(steps) << skinFile(steps) << QStringLiteral("--output")
                                               << QStringLiteral("single%1.bmp").arg(i),
                            dir.path());
        EXPECT_EQ(single.status, 0) << single.errors.toStdString();
        EXPECT_EQ(fileBytes(path(QStringLiteral("single%1.bmp").arg(i))), fileBytes(window));
        csv += csvLine(steps, QStringLiteral("file%1.bmp").arg(i));
    }

    // The first perceptual case takes the steps of the first case: only the palette differs.
    EXPECT_NE(fileBytes(path(QStringLiteral("window6.bmp"))),
              fileBytes(path(QStringLiteral("window0.bmp"))));

    // The jobs file in a folder of its own, its paths taken from there; the command line's
    // settings, good ones as they are checked too, are all overridden.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("jobs")));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("jobs/squadron.csv")), csv.toUtf8()));
    writeBmp24(path("other.bmp"), 5, 4, [](int, int) { return TColor::fromRgb(1, 2, 3); });
    const BatchRun file = runBatchProgram(
        {QStringLiteral("--jobs"), QStringLiteral("jobs/squadron.csv"), QStringLiteral("--mark"),
         QStringLiteral("other.bmp"), QStringLiteral("--from"), QStringLiteral("1,1"),
         QStringLiteral("--to"), QStringLiteral("7,6"), QStringLiteral("--reverse"),
         QStringLiteral("--style"), QStringLiteral("staggered")},
        dir.path());
    EXPECT_EQ(file.status, 0) << file.errors.toStdString();
    for (std::size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(fileBytes(path(QStringLiteral("jobs/file%1.bmp").arg(i))),
                  fileBytes(path(QStringLiteral("window%1.bmp").arg(i))))
            << kCases[i].name;

    // At 24 bits the file holds the painted skin itself.
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(kCases[i].name);
        const QString name = QStringLiteral("deep%1.bmp").arg(i);
        const BatchRun deep = runBatchProgram(
            commandLine(kCases[i]) << QStringLiteral("--bits") << QStringLiteral("24")
                                   << QStringLiteral("--output") << name << skinFile(kCases[i]),
            dir.path());
        EXPECT_EQ(deep.status, 0) << deep.errors.toStdString();
        TBitmap written;
        written.loadFromFile(path(name));
        EXPECT_EQ(written.pixelFormat(), TPixelFormat::pf24bit);
        EXPECT_EQ(pixelsOf(written), paintedSkins[i]);
    }
}

} // namespace
