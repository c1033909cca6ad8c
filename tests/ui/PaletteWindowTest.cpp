// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "FormFixture.h"

namespace {

constexpr int kBoxWidth = 160, kBoxHeight = 273;

// Colour i of a skin made by skinOfColors; never black or white.
TColor colorNumber(int i) {
    return TColor((0x010203 + i * 2617) & 0xFFFFFF);
}

class PaletteWindowTest : public FormFixture {
protected:
    // A skin of `count` colours on one pixel each, so the ranking keeps the census order.
    static void useSkinOfColors(int count) {
        Form1->state.skin = std::make_unique<TBitmap>();
        Form1->state.skin->setSize(count, count > 0 ? 1 : 0);
        for (int i = 0; i < count; ++i)
            Form1->state.skin->setPixel(i, 0, colorNumber(i));
    }

    static TColor shown(int x, int y) { return showpal->couleurs->displayedPixel(x, y); }

    // The box shows the picture from its top-left corner, and the window's face below it.
    static void expectBoxShowsPicture() {
        const TBitmap& picture = *Form1->palpicture;
        for (int y = 0; y < kBoxHeight; ++y)
            for (int x = 0; x < kBoxWidth; ++x)
                ASSERT_EQ(shown(x, y),
                          y < picture.height() ? picture.pixel(x, y) : windowBackground())
                    << x << "," << y;
    }
};

struct SwatchCase {
    int colors;
    int height;
    int drawn;
};

TEST_F(PaletteWindowTest, SwatchesSixteenARowBelowOneAnother) {
    // The picture stops at 1638 rows, far below what the box shows.
    for (const SwatchCase c : {SwatchCase{0, 10, 0},
                               {16, 20, 16},
                               {17, 20, 17},
                               {500, 320, 500},
                               {30000, 16380, 26208}}) {
        SCOPED_TRACE(c.colors);
        useSkinOfColors(c.colors);
        showpal->hide();
        Form1->faitpalette();

        EXPECT_EQ(Form1->state.palmaker->Count(), c.colors);
        const TBitmap& picture = *Form1->palpicture;
        EXPECT_EQ(picture.pixelFormat(), TPixelFormat::pf24bit);
        EXPECT_EQ(std::pair(picture.width(), picture.height()), std::pair(160, c.height));
        if (picture.width() != 160 || picture.height() != c.height) continue;
        // The first wrong swatch of a case ends its swatch check, not the cases after it.
        [&] {
            for (int i = 0; i < c.drawn; ++i) {
                const int left = i % 16 * 10, top = i / 16 * 10;
                for (const auto& [dx, dy] :
                     {std::pair(0, 0), {9, 0}, {0, 9}, {9, 9}, {4, 0}, {9, 5}})
                    ASSERT_EQ(picture.pixel(left + dx, top + dy), clBlack) << i;
                for (const auto& [dx, dy] : {std::pair(1, 1), {8, 1}, {1, 8}, {8, 8}})
                    ASSERT_EQ(picture.pixel(left + dx, top + dy), colorNumber(i)) << i;
            }
        }();
        // The cell after the last swatch and the last cell of the picture, where they are empty.
        const int firstEmpty = c.drawn;
        if (firstEmpty / 16 * 10 < c.height) {
            EXPECT_EQ(picture.pixel(firstEmpty % 16 * 10 + 5, firstEmpty / 16 * 10 + 5), clWhite);
        }
        if (c.drawn < c.height / 10 * 16) {
            EXPECT_EQ(picture.pixel(159, c.height - 1), clWhite);
        }

        EXPECT_TRUE(showpal->isVisible());
        expectBoxShowsPicture();
    }
    // Row 27 begins at colour 432 and shows its top three lines only.
    EXPECT_EQ(shown(1, 271), colorNumber(432));
    EXPECT_EQ(shown(1, 273), clOutside);
}

TEST_F(PaletteWindowTest, AFewerColouredCensusWipesTheEarlierSwatches) {
    useSkinOfColors(500);
    Form1->faitpalette();
    useSkinOfColors(3);
    Form1->faitpalette();
    EXPECT_EQ(Form1->palpicture->height(), 10);
    expectBoxShowsPicture();
}

// The palette window outlives the main window it showed swatches for, and then shows none.
TEST_F(PaletteWindowTest, OutlivesTheMainWindowWithoutItsSwatches) {
    useSkinOfColors(40);
    Form1->faitpalette();
    delete Form1;
    ASSERT_EQ(Form1, nullptr);
    showpal->couleurs->repaintNow();
    EXPECT_EQ(shown(1, 1), windowBackground());
}

} // namespace
