// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "BmpFiles.h"
#include "FormFixture.h"
#include "support/Pixels.h"

#include <algorithm>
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

class SavedPaletteTest : public FormFixture {
protected:
    void save(const QString& name) {
        dialogAnswer = name;
        QTest::mouseClick(Form1->savenew, Qt::LeftButton);
    }
};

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
    const TColor key = clFuchsia, red = TColor::fromRgb(220, 20, 30), white = clWhite;
    writeBmp24(path("star.bmp"), 12, 9, [&](int x, int y) {
        if (x == 0 && y == 0) return key;
        const int dx = x - 6, dy = y - 4;
        if (dx * dx + dy * dy <= 4) return white;
        return dx * dx + dy * dy <= 16 ? red : key;
    });
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    clickLoadSkin(path("skin.bmp"));
    dialogAnswer = path("star.bmp");
    QTest::mouseClick(Form1->loadkill, Qt::LeftButton);
    QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, {10, 10});
    QTest::mouseMove(Form1->PaintBox1, {60, 40});
    QTest::mouseRelease(Form1->PaintBox1, Qt::LeftButton, {}, {60, 40});
    Form1->kills->setText(QStringLiteral("7"));
    QTest::mouseClick(Form1->paintkills, Qt::LeftButton);
    const TBitmap painted = *Form1->state.skin;
    ASSERT_NE(pixelsOf(painted), pixelsOf(*Form1->state.undoskin)) << "the run painted nothing";

    for (const char* name : {"first.bmp", "second.bmp"}) {
        save(path(name));
        ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
        TBitmap file;
        file.loadFromFile(path(name));
        int marks = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                if (const TColor c = painted.pixel(x, y); c == red || c == white) {
                    ++marks;
                    ASSERT_EQ(file.pixel(x, y), c) << name << " at " << x << "," << y;
                }
        EXPECT_EQ(marks, 7 * 49) << name; // 49 star pixels within distance 4 of the centre
    }

    // A skin that fails to load leaves the painted colours; one that loads starts afresh.
    clickLoadSkin(path("missing.bmp"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Form1->state.paintedcolors.size(), 2);
    clickLoadSkin(path("skin.bmp"));
    EXPECT_TRUE(Form1->state.paintedcolors.empty());
}

} // namespace
