// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "FormFixture.h"
#include "imaging/palette/PerceptualColor.h"
#include "imaging/palette/RankedPalette.h"
#include "support/BmpFiles.h"
#include "support/Pixels.h"

#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <set>

namespace {

constexpr TColor kYellow{0x00FFFF};

// The colours of a test skin with how many pixels each has. Every count differs, so the rank
// order is the order of the counts and the test needs no ranking of its own beyond a sort.
struct CountedColor {
    TColor color;
    int pixels;
    bool painted;
};

// Skin colours have red 0, painted ones red 255, so the two sets never share a value.
TColor skinColor(int j) {
    return TColor(j << 8);
}
TColor paintedColor(int k) {
    return TColor((k << 8) | 0xFF);
}

struct PaletteCase {
    const char* name;
    int skinColors;
    int paintedColors;                 // extra colours, each rarer than every skin colour
    std::vector<int> paintedSkinRanks; // skin colours that a run painted too
    bool paintedButOverwritten;        // one painted colour that no pixel has any more
};

// What the save keeps, worked out from the colours and their counts alone: up to 256 colours
// all of them, then yellow; beyond that the first 128 painted colours the skin holds, in rank
// order, and the highest-ranked others up to 256 places, listed in rank order.
std::vector<TColor> expectedPalette(std::vector<CountedColor> colors) {
    std::sort(colors.begin(), colors.end(),
              [](const CountedColor& a, const CountedColor& b) { return a.pixels > b.pixels; });
    std::vector<TColor> palette;
    if (colors.size() <= 256) {
        for (const CountedColor& c : colors)
            palette.push_back(c.color);
        palette.resize(256, kYellow);
        return palette;
    }
    std::set<std::int32_t> kept;
    for (const CountedColor& c : colors)
        if (c.painted && kept.size() < 128) kept.insert(c.color.value());
    std::size_t others = 256 - kept.size();
    for (const CountedColor& c : colors) {
        if (kept.count(c.color.value()))
            palette.push_back(c.color);
        else if (others > 0) {
            palette.push_back(c.color);
            --others;
        }
    }
    return palette;
}

constexpr TColor kStarRed = TColor::fromRgb(220, 20, 30), kStarWhite = clWhite;

class SavedPaletteTest : public FormFixture {
protected:
    void save(const QString& name) {
        dialogAnswer = name;
        QTest::mouseClick(Form1->savenew, Qt::LeftButton);
    }

    // Loads the skin file and paints seven red and white stars on it through the window;
    // returns the painted skin.
    TBitmap paintStars(const QString& skin) {
        writeBmp24(path("star.bmp"), 12, 9, [&](int x, int y) {
            if (x == 0 && y == 0) return clFuchsia;
            const int dx = x - 6, dy = y - 4;
            if (dx * dx + dy * dy <= 4) return kStarWhite;
            return dx * dx + dy * dy <= 16 ? kStarRed : clFuchsia;
        });
        Form1->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form1));
        clickLoadSkin(skin);
        dialogAnswer = path("star.bmp");
        QTest::mouseClick(Form1->loadkill, Qt::LeftButton);
        QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, {10, 10});
        QTest::mouseMove(Form1->PaintBox1, {60, 40});
        QTest::mouseRelease(Form1->PaintBox1, Qt::LeftButton, {}, {60, 40});
        Form1->kills->setText(QStringLiteral("7"));
        QTest::mouseClick(Form1->paintkills, Qt::LeftButton);
        EXPECT_NE(pixelsOf(*Form1->state.skin), pixelsOf(*Form1->state.undoskin))
            << "the run painted nothing";
        return *Form1->state.skin;
    }

    // The number of star pixels of the painted skin, each checked to have its colour in the
    // file.
    static int starPixelsKept(const TBitmap& painted, const TBitmap& file) {
        int marks = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                if (const TColor c = painted.pixel(x, y); c == kStarRed || c == kStarWhite) {
                    ++marks;
                    EXPECT_EQ(file.pixel(x, y), c) << "at " << x << "," << y;
                }
        return marks;
    }

    // A 256 x 128 skin of soft gradients with grain: tens of thousands of colours.
    static void writeGrainySkin(const QString& name, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> grain(-6, 6);
        writeBmp24(name, 256, 128, [&](int x, int y) {
            return TColor::fromRgb(60 + x / 4 + grain(random), 90 + y / 2 + grain(random),
                                   50 + grain(random));
        });
    }

    // The texts panel 0 shows while `action` runs, each change once.
    static std::vector<QString> panelTextsDuring(const std::function<void()>& action) {
        std::vector<QString> texts;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (texts.empty() || texts.back() != Form1->sb->panelText(0))
                texts.push_back(Form1->sb->panelText(0));
        });
        ticker.start(0);
        action();
        return texts;
    }
};

// The texts of a save after a skin load, as they have always been.
const std::vector<QString> kSaveTexts = {QStringLiteral("file loaded"),
                                         QStringLiteral("detecting all colors..."),
                                         QStringLiteral("creating new palette..."),
                                         QStringLiteral("creating new 256 colors bitmap..."),
                                         QStringLiteral("new 256 color palette.."),
                                         QStringLiteral("file saved")};

// A count with a comma between thousands.
QString grouped(int n) {
    return n < 1000 ? QString::number(n)
                    : QStringLiteral("%1,%2").arg(n / 1000).arg(n % 1000, 3, 10, QLatin1Char('0'));
}

// Each case sets the skin and the painted colours as painting runs leave them, saves, and checks
// the saved file's colour table and every pixel.
TEST_F(SavedPaletteTest, KeepsThePaintedColoursThenTheMostFrequent) {
    const PaletteCase cases[] = {
        {"3 colours", 3, 0, {}, false},
        {"exactly 256", 256, 0, {}, false},
        {"300 unpainted", 300, 0, {}, false},
        {"256 plus 4 painted", 256, 4, {}, true},
        {"256 plus 200 painted, 128 kept", 256, 200, {}, false},
        {"painted among the first 256", 300, 0, {10, 11, 12, 13}, false},
        {"3 colours, 2 of them painted", 3, 0, {0, 2}, false},
    };
    for (const PaletteCase& c : cases) {
        std::vector<CountedColor> colors;
        for (int j = 0; j < c.skinColors; ++j) {
            const bool painted = std::find(c.paintedSkinRanks.begin(), c.paintedSkinRanks.end(),
                                           j) != c.paintedSkinRanks.end();
            colors.push_back({skinColor(j), c.paintedColors + c.skinColors - j + 1, painted});
        }
        for (int k = 0; k < c.paintedColors; ++k)
            colors.push_back({paintedColor(k), c.paintedColors - k, true});

        int total = 0;
        for (const CountedColor& color : colors)
            total += color.pixels;
        const int width = 256, height = (total + width - 1) / width;
        colors[0].pixels += width * height - total; // the most frequent colour fills up
        Form1->state.skin = std::make_unique<TBitmap>();
        Form1->state.skin->setSize(width, height);
        Form1->state.paintedcolors.clear();
        int p = 0;
        for (const CountedColor& color : colors) {
            for (int n = 0; n < color.pixels; ++n, ++p)
                Form1->state.skin->setPixel(p % width, p / width, color.color);
            if (color.painted) Form1->state.paintedcolors.add(color.color);
        }
        if (c.paintedButOverwritten) Form1->state.paintedcolors.add(TColor(0x0000FE));
        const TBitmap painted = *Form1->state.skin;
        const std::vector<TColor> expected = expectedPalette(colors);

        save(path("saved.bmp"));
        ASSERT_TRUE(messages.empty()) << c.name << ": " << messages[0].text.toStdString();
        TBitmap file;
        file.loadFromFile(path("saved.bmp"));
        ASSERT_EQ(file.pixelFormat(), TPixelFormat::pf8bit) << c.name;
        EXPECT_EQ(file.palette(), expected) << c.name;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(file.pixel(x, y), nearestEntry(expected, painted.pixel(x, y)))
                    << c.name << " at " << x << "," << y;
    }
}

// A skin that already has 256 colours, as 8-bit skins do: seven stars painted through the
// window keep their colours in the saved file, and a second save keeps them too.
TEST_F(SavedPaletteTest, MarksPaintedThroughTheWindowKeepTheirColours) {
    std::vector<TColor> skinTable;
    for (int i = 0; i < 256; ++i)
        skinTable.push_back(TColor::fromRgb(60 + i % 16 * 4, 90 + i / 16 * 4, 50));
    writeBmp8(path("skin.bmp"), 256, 128, skinTable,
              [](int x, int y) { return (x + y * 3) % 256; });
    const TBitmap painted = paintStars(path("skin.bmp"));

    for (const char* name : {"first.bmp", "second.bmp"}) {
        SCOPED_TRACE(name);
        save(path(name));
        ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
        TBitmap file;
        file.loadFromFile(path(name));
        EXPECT_EQ(starPixelsKept(painted, file), 7 * 49); // within distance 4 of the centre
    }

    // A skin that fails to load leaves the painted colours; one that loads starts afresh.
    clickLoadSkin(path("missing.bmp"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Form1->state.paintedcolors.size(), 2);
    clickLoadSkin(path("skin.bmp"));
    EXPECT_TRUE(Form1->state.paintedcolors.empty());
}

// The File menu's perceptual save of a grainy 24-bit skin runs the steps of the save, writes an
// 8-bit file with every star pixel exact and the rest closer to the painting than the frequency
// palette keeps it, and the skin is what the file holds.
TEST_F(SavedPaletteTest, ThePerceptualMenuItemKeepsTheMarksExact) {
    writeGrainySkin(path("skin.bmp"), 7);
    const TBitmap painted = paintStars(path("skin.bmp"));

    dialogAnswer = path("perceptual.bmp");
    const std::vector<QString> texts = panelTextsDuring([] { Form1->Saveperceptual1->trigger(); });
    ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
    EXPECT_EQ(texts, kSaveTexts);
    TBitmap file;
    file.loadFromFile(path("perceptual.bmp"));
    ASSERT_EQ(file.pixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(starPixelsKept(painted, file), 7 * 49);
    EXPECT_EQ(pixelsOf(*Form1->state.skin), pixelsOf(file));
    EXPECT_EQ(Form1->state.palmaker->colors, Tmakepalette(file, 1).colors);

    // The same painted skin saved with the frequency palette, for comparison.
    Form1->state.skin = std::make_unique<TBitmap>(painted);
    save(path("frequent.bmp"));
    TBitmap frequent;
    frequent.loadFromFile(path("frequent.bmp"));
    auto error = [&](const TBitmap& saved) {
        std::int64_t sum = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x) {
                const PerceptualColor p = perceptualOf(painted.pixel(x, y)),
                                      q = perceptualOf(saved.pixel(x, y));
                const std::int64_t dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
                sum += dl * dl + da * da + db * db;
            }
        return sum;
    };
    EXPECT_LT(2 * error(file), error(frequent));
}

// The save dialog offers the palette the command names, with the other one to choose, and tells
// how many colours the painted skin has and what share of its pixels the frequency palette
// keeps exactly, suggesting the perceptual palette below 80 %. The save runs its usual steps with
// the palette chosen.
TEST_F(SavedPaletteTest, TheDialogOffersThePaletteAndTellsTheFrequencyPalettesExactShare) {
    writeGrainySkin(path("grainy.bmp"), 11);
    // One colour but for 480 specks of colours of their own.
    writeBmp24(path("specks.bmp"), 256, 128, [](int x, int y) {
        return x % 8 == 3 && y % 8 == 5 && y < 125 ? TColor(0x204060 + x * 128 + y)
                                                   : TColor(0x405060);
    });
    const auto button = [] { QTest::mouseClick(Form1->savenew, Qt::LeftButton); };
    const auto ctrlS = [] { QTest::keyClick(Form1, Qt::Key_S, Qt::ControlModifier); };
    const auto menuItem = [] { Form1->Saveperceptual1->trigger(); };
    const struct {
        const char* name;
        const char* skin;
        std::function<void()> open;
        int offered;                   // 0 frequent, 1 perceptual
        std::optional<int> choiceMade; // the option the user picks, if another
        bool advises;
        const char* saved;
    } cases[] = {
        {"the button, a grainy skin", "grainy.bmp", button, 0, {}, true, "frequent.bmp"},
        {"Ctrl+S, a skin of one colour and specks",
         "specks.bmp",
         ctrlS,
         0,
         {},
         false,
         "specks.bmp"},
        {"the menu item", "grainy.bmp", menuItem, 1, {}, true, "perceptual.bmp"},
        {"the button, perceptual chosen", "grainy.bmp", button, 0, 1, true, "chosen.bmp"},
        {"the menu item, frequent chosen", "grainy.bmp", menuItem, 1, 0, true, "chosen2.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap painted = paintStars(path(c.skin));
        Form1->activateWindow(); // the palette window was raised by the last save
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        desktop.dialogChoices.clear();
        desktop.laterNotes.clear();
        desktop.choiceAnswer = c.choiceMade;
        dialogAnswer = path(c.saved);
        EXPECT_EQ(panelTextsDuring(c.open), kSaveTexts);
        ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();

        ASSERT_EQ(desktop.dialogChoices.size(), 1u);
        const std::optional<TDialogChoice>& offered = desktop.dialogChoices[0];
        ASSERT_TRUE(offered);
        EXPECT_EQ(offered->caption, QStringLiteral("Palette"));
        EXPECT_EQ(offered->options,
                  (QStringList{QStringLiteral("frequent"), QStringLiteral("perceptual")}));
        EXPECT_EQ(offered->chosen, c.offered);
        EXPECT_EQ(offered->note, QStringLiteral("counting the skin's colours..."));

        // The figures counted pixel by pixel: the frequency palette holds the stars' colours
        // and the skin's most frequent ones.
        std::set<std::int32_t> colors;
        for (const TColor color : pixelsOf(painted))
            colors.insert(color.value());
        const std::vector<TColor> frequency =
            rankedPalette(Tmakepalette(painted, 1), Form1->state.paintedcolors);
        std::int64_t exact = 0;
        for (const TColor color : pixelsOf(painted))
            exact += std::ranges::find(frequency, color) != frequency.end();
        const int percent = static_cast<int>(exact * 100 / (256 * 128));
        EXPECT_EQ(percent < 80, c.advises) << percent;
        ASSERT_EQ(desktop.laterNotes.size(), 1u);
        EXPECT_EQ(
            desktop.laterNotes[0],
            QStringLiteral("%1 colours: the frequency palette keeps %2 % of the pixels exact%3")
                .arg(grouped(static_cast<int>(colors.size())))
                .arg(percent)
                .arg(c.advises ? "; the perceptual palette keeps the picture closer" : ""));
    }
    desktop.choiceAnswer.reset();
    // What was chosen is what was written; the dialog offers the command's palette again.
    EXPECT_EQ(fileBytes(path("chosen.bmp")), fileBytes(path("perceptual.bmp")));
    EXPECT_EQ(fileBytes(path("chosen2.bmp")), fileBytes(path("frequent.bmp")));
    EXPECT_NE(fileBytes(path("perceptual.bmp")), fileBytes(path("frequent.bmp")));
}

// The save shows, and builds its palette from, the census the dialog took: it counts the skin's
// colours no more often than it did before the dialog told anything.
TEST_F(SavedPaletteTest, TheSaveTakesTheCensusTheDialogTook) {
    // Two pixels of each colour.
    writeBmp24(path("skin.bmp"), 40, 30, [](int x, int y) { return TColor(x / 2 * 0x10101 + y); });
    clickLoadSkin(path("skin.bmp"));
    const std::int32_t colors = Tmakepalette(*Form1->state.skin, 1).Count();
    std::vector<std::int32_t> shown; // the colours of each census the palette window is given
    const TBitmap* lastSwatches = nullptr;
    showpal->couleurs->setOnPaint([&] {
        if (showpal->swatches() != lastSwatches) shown.push_back(Form1->state.palmaker->Count());
        lastSwatches = showpal->swatches();
        showpal->couleursPaint(showpal->couleurs);
    });
    // A colour the dialog's census cannot have seen, put in while the dialog is open.
    desktop.whileOpen = [] { Form1->state.skin->setPixel(0, 0, TColor(0xABCDEF)); };
    save(path("out.bmp"));
    desktop.whileOpen = nullptr;
    ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], colors);
}

} // namespace
