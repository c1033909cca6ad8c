// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/detail/MarkTransfer.h"

#include "support/Pixels.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

const TColor A{0x00FF00FF}, B{0x000000B0}, C{0x0000C000}, D{0x00D00000}, E{0x00E0E0E0},
    F{0x000F0F0F};
const TColor kSkin{0x00123456};

TBitmap picture(const std::vector<std::vector<TColor>>& rows,
                TPixelFormat format = TPixelFormat::pf24bit) {
    TBitmap bitmap;
    bitmap.setPixelFormat(format);
    bitmap.setSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, rows[y][x]);
    return bitmap;
}

TBitmap plainSkin(int width, int height, TColor color = kSkin) {
    TBitmap skin;
    skin.setSize(width, height);
    skin.canvas().fillRect(0, 0, width, height, color);
    return skin;
}

std::vector<std::vector<TColor>> rowsOf(const TBitmap& bitmap) {
    std::vector<std::vector<TColor>> rows(bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            rows[y].push_back(bitmap.pixel(x, y));
    return rows;
}

// The 3 x 2 mark A B C / D E F has no symmetry, so every flip and turn shows; A is its key.
TEST(MarkTransfer, FourOrientationsOfTheThreeByTwoMark) {
    const TBitmap mark = picture({{A, B, C}, {D, E, F}});
    const TColor s = kSkin;
    struct Case {
        bool reverse, mirror;
        std::vector<std::vector<TColor>> painted; // A shows as the skin beneath
    } cases[] = {
        {false, false, {{s, B, C}, {D, E, F}}},
        {true, false, {{F, E, D}, {C, B, s}}},
        {false, true, {{C, B, s}, {F, E, D}}},
        {true, true, {{D, E, F}, {s, B, C}}},
    };
    for (const Case& c : cases) {
        TBitmap skin = plainSkin(3, 2);
        transferMark(skin, 0, 0, mark, markOrientation(c.reverse, c.mirror), PanelLines{});
        EXPECT_EQ(rowsOf(skin), c.painted) << "reverse " << c.reverse << " mirror " << c.mirror;
    }
}

TEST(MarkTransfer, KeyColourSkippedInsideThePictureAndFromAPaletteMark) {
    for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf8bit}) {
        TBitmap mark;
        mark.setPixelFormat(format);
        if (format == TPixelFormat::pf8bit) mark.setPalette({E, D, C, B, A});
        mark.setSize(3, 2);
        const TColor rows[2][3] = {{A, B, A}, {C, A, D}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                mark.setPixel(x, y, rows[y][x]);
        TBitmap skin = plainSkin(5, 4);
        transferMark(skin, 1, 1, mark, MarkOrientation::Normal, PanelLines{});
        const TColor s = kSkin;
        EXPECT_EQ(rowsOf(skin),
                  (std::vector<std::vector<TColor>>{
                      {s, s, s, s, s}, {s, s, B, s, s}, {s, C, s, D, s}, {s, s, s, s, s}}))
            << bitsPerPixel(format);
    }
}

// The steps as they stand: column by column, each target pixel read, tested and written alone.
// The colour values the skin holds where a mark pixel was written go into `written`.
// Above the complexity bound: the reference keeps every step inline.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void referenceTransfer(TBitmap& skin, int x, int y, const TBitmap& mark, bool reverse, bool mirror,
                       PanelLines panelLines, std::set<std::int32_t>* written = nullptr) {
    const int w = mark.width(), h = mark.height();
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            int sx = i, sy = j;
            if (reverse && !mirror) sx = w - 1 - i, sy = h - 1 - j;
            if (!reverse && mirror) sx = w - 1 - i;
            if (reverse && mirror) sy = h - 1 - j;
            const TColor p = mark.pixel(sx, sy);
            if (p == mark.pixel(0, 0)) continue;
            const TColor s = skin.pixel(x + i, y + j);
            TColor v = p;
            if (s.value() <= panelLines.color.value() && panelLines.detect)
                v = TColor(p.value() / 2);
            skin.canvas().pen().color = v;
            skin.canvas().moveTo(x + i, y + j);
            skin.canvas().lineTo(x + i + 1, y + j);
            // What the skin holds now: the value itself, or on an 8-bit skin its nearest entry.
            if (written && s != clOutside) written->insert(skin.pixel(x + i, y + j).value());
        }
}

// Random marks at random places around and across the skin's edges, every orientation, with
// and without panel lines: the same pixels as the steps taken one by one, and exactly the colours
// those steps wrote recorded as painted. The skin is 24-bit, and in every third round 8-bit, as
// it stays when its conversion runs out of memory.
TEST(MarkTransfer, SameAsThePixelByPixelStepsAtAndAcrossTheEdges) {
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + static_cast<int>(random() % 9), h = 1 + static_cast<int>(random() % 7);
        std::vector<std::vector<TColor>> rows(h, std::vector<TColor>(w));
        for (auto& row : rows)
            for (TColor& color : row)
                color =
                    random() % 3 == 0 ? A : TColor(static_cast<std::int32_t>(random() % 0x1000000));
        rows[0][0] = A;
        const TBitmap mark =
            picture(rows, random() % 2 ? TPixelFormat::pf24bit : TPixelFormat::pf32bit);
        TBitmap skin = plainSkin(13, 11);
        for (int y = 0; y < skin.height(); ++y)
            for (int x = 0; x < skin.width(); ++x)
                skin.setPixel(x, y, TColor(static_cast<std::int32_t>(random() % 0x1000000)));
        if (round % 3 == 0) skin.setPixelFormat(TPixelFormat::pf8bit);
        const int x = static_cast<int>(random() % 31) - 15,
                  y = static_cast<int>(random() % 27) - 13;
        const bool reverse = random() % 2, mirror = random() % 2;
        const PanelLines lines{random() % 2 == 1,
                               TColor(static_cast<std::int32_t>(random() % 0x1000000))};

        TBitmap expected(skin);
        std::set<std::int32_t> written;
        referenceTransfer(expected, x, y, mark, reverse, mirror, lines, &written);
        PaintedColors painted;
        transferMark(skin, x, y, mark, markOrientation(reverse, mirror), lines, &painted);
        ASSERT_EQ(rowsOf(skin), rowsOf(expected)) << "round " << round;
        ASSERT_EQ(painted.size(), static_cast<int>(written.size())) << "round " << round;
        for (std::int32_t value : written)
            ASSERT_TRUE(painted.contains(TColor(value))) << "round " << round;
    }
}

std::set<std::int32_t> contentOf(const PaintedColors& painted,
                                 const std::set<std::int32_t>& among) {
    std::set<std::int32_t> found;
    for (std::int32_t value : among)
        if (painted.contains(TColor(value))) found.insert(value);
    return found;
}

// Repeated transfers of one mark record its colours once; a mark whose pixels change, halving
// over panel lines and a cleared record are each recorded afresh.
TEST(MarkTransfer, PaintedColoursFollowTheMarkAsItStands) {
    const TColor G{0x00123123};
    const std::set<std::int32_t> all = {A.value(),     B.value(),     C.value(),     D.value(),
                                        E.value(),     F.value(),     G.value(),     B.value() / 2,
                                        C.value() / 2, D.value() / 2, E.value() / 2, F.value() / 2};
    TBitmap mark = picture({{A, B, C}, {D, E, F}});
    TBitmap skin = plainSkin(12, 8);
    PaintedColors painted;
    for (int x : {0, 3, 6})
        transferMark(skin, x, 0, mark, MarkOrientation::Normal, {}, &painted);
    EXPECT_EQ(contentOf(painted, all),
              (std::set{B.value(), C.value(), D.value(), E.value(), F.value()}));

    mark.setPixel(1, 0, G); // B gives way to G
    transferMark(skin, 0, 3, mark, MarkOrientation::Mirror, {}, &painted);
    EXPECT_TRUE(painted.contains(G));
    EXPECT_EQ(painted.size(), 6);

    transferMark(skin, 6, 3, mark, MarkOrientation::Normal, {true, clWhite}, &painted);
    EXPECT_EQ(painted.size(), 11); // the five halves join
    EXPECT_TRUE(painted.contains(TColor(G.value() / 2)));

    painted.clear();
    transferMark(skin, 3, 6, mark, MarkOrientation::Reverse, {}, &painted);
    EXPECT_EQ(contentOf(painted, all),
              (std::set{G.value(), C.value(), D.value(), E.value(), F.value()}));
}

TEST(MarkTransfer, WhollyOutsideOrFarOffChangesNothing) {
    const TBitmap mark = picture({{A, B, C}, {D, E, F}});
    const QPoint places[] = {
        {-3, 0},        {0, -2},        {6, 0},         {0, 4},
        {INT32_MIN, 0}, {0, INT32_MIN}, {INT32_MAX, 0}, {INT32_MAX - 1, INT32_MAX}};
    for (QPoint at : places) {
        TBitmap skin = plainSkin(6, 4);
        transferMark(skin, at.x(), at.y(), mark, MarkOrientation::Reverse,
                     PanelLines{true, clWhite});
        EXPECT_EQ(rowsOf(skin), rowsOf(plainSkin(6, 4))) << at.x() << "," << at.y();
    }
}

struct PanelLineCase {
    std::string name;
    bool detect;
    TColor lineColor, skinColor, markColor, painted;
};

// The test and the halving work on whole values: blue weighs most, and halving carries each
// channel's lowest bit into the top of the one below it.
TEST(MarkTransfer, PanelLinesCompareAndHalveWholeColourValues) {
    const PanelLineCase cases[] = {
        {"detection off", false, clWhite, TColor(0x000000), B, B},
        {"equal counts as line", true, TColor(0x404040), TColor(0x404040), B, TColor(0x58)},
        {"one more does not", true, TColor(0x404040), TColor(0x404041), B, B},
        {"green 1 lies above pure red", true, TColor(0x0000FF), TColor(0x000100), E, E},
        {"white line: everything", true, clWhite, clWhite, E, TColor(0x707070)},
        {"green's low bit into red", true, clWhite, kSkin, TColor(0x00FF00), TColor(0x007F80)},
        {"blue's low bit into green", true, clWhite, kSkin, TColor(0xFF0000), TColor(0x7F8000)},
        {"red", true, clWhite, kSkin, TColor(0x0000FF), TColor(0x00007F)},
        {"white mark", true, clWhite, kSkin, clWhite, TColor(0x7FFFFF)},
        {"grey", true, clWhite, kSkin, TColor(0x808080), TColor(0x404040)},
    };
    for (const PanelLineCase& c : cases) {
        const TBitmap mark = picture({{A, c.markColor}});
        TBitmap skin = plainSkin(2, 1, c.skinColor);
        transferMark(skin, 0, 0, mark, MarkOrientation::Normal, PanelLines{c.detect, c.lineColor});
        EXPECT_EQ(skin.pixel(1, 0), c.painted) << c.name;
        EXPECT_EQ(skin.pixel(0, 0), c.skinColor) << c.name;
    }
}

} // namespace
