// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/MarkBrightness.h"

#include "support/BmpBuilder.h"
#include "support/Pixels.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <random>

namespace {

TColor rgb(int r, int g, int b) {
    return TColor::fromRgb(r, g, b);
}

TEST(MarkBrightness, OffsetsOfEveryPosition) {
    const int expected[19] = {-160, -144, -128, -112, -96, -80, -64, -48, -32, 0,
                              16,   32,   48,   64,   80,  96,  112, 128, 144};
    for (int position = 1; position <= 19; ++position)
        EXPECT_EQ(brightnessOffset(position), expected[position - 1]) << position;
}

struct WorkedPixel {
    int position;
    TColor before, after;
};

// Each row notes the tests that change it, in order; later tests see what earlier ones left.
TEST(MarkBrightness, WorkedPixels) {
    const WorkedPixel cases[] = {
        {10, rgb(12, 200, 7), rgb(12, 200, 7)},       // all add 0
        {11, rgb(100, 100, 100), rgb(100, 116, 116)}, // 4 only: 5 and 6 no longer hold
        {9, rgb(100, 100, 100), rgb(100, 68, 68)},    // 4
        {11, rgb(200, 50, 50), rgb(216, 66, 66)},     // 2, then 4
        {11, rgb(50, 200, 200), rgb(50, 216, 216)},   // 4
        {11, rgb(100, 84, 100), rgb(116, 84, 116)},   // 6
        {11, rgb(100, 100, 50), rgb(116, 116, 50)},   // 5
        {11, rgb(250, 10, 20), rgb(255, 10, 20)},     // 2, then the clamp
        {9, rgb(100, 50, 120), rgb(68, 50, 88)},      // 1, then 2
        {1, rgb(100, 50, 120), rgb(0, 0, 0)},         // 1, 2, 3, then the clamp
        {9, rgb(50, 60, 92), rgb(50, 28, 28)},        // 1, then 4
        {9, rgb(1, 33, 33), rgb(0, 0, 1)},            // 4, then 5, which turns 6 off
        {19, rgb(0, 0, 0), rgb(0, 144, 144)},         // 4
        {1, rgb(255, 255, 255), rgb(255, 95, 95)},    // 4
        {19, rgb(255, 255, 255), rgb(255, 255, 255)}, // 4, then the clamp
    };
    for (const WorkedPixel& c : cases)
        EXPECT_EQ(adjustedBrightness(c.before, brightnessOffset(c.position)), c.after)
            << "position " << c.position << " before 0x" << std::hex << c.before.value();
}

// A 24-bit mark whose key colour (top-left) also stands inside it, among random colours that
// repeat in runs, as marks do.
TBitmap directMark(TPixelFormat format) {
    const TColor key = rgb(255, 0, 255);
    TBitmap mark;
    mark.setPixelFormat(format);
    mark.setSize(23, 9);
    std::mt19937 random(7);
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            mark.setPixel(
                x, y,
                random() % 4 == 0 ? key : TColor(static_cast<std::int32_t>(random() % 0x1000000)));
    mark.setPixel(0, 0, key);
    mark.setPixel(11, 4, key);
    return mark;
}

// A mark outlined in black: black is the first colour met after the key, so the first pixels
// adjusted are black ones.
TBitmap outlinedMark() {
    const TColor key = rgb(255, 0, 255), k = clBlack, red = rgb(200, 30, 30);
    const TColor rows[3][4] = {{key, k, k, key}, {k, red, red, k}, {key, k, k, key}};
    TBitmap mark;
    mark.setSize(4, 3);
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            mark.setPixel(x, y, rows[y][x]);
    return mark;
}

// An 8-bit mark whose palette holds a few greys and reds; every pixel uses one of them.
TBitmap paletteMark() {
    TBitmap mark;
    mark.setPixelFormat(TPixelFormat::pf8bit);
    std::vector<TColor> palette = {rgb(0, 255, 0)}; // the key
    for (int v = 0; v < 256; v += 24) {
        palette.push_back(rgb(v, v, v));
        palette.push_back(rgb(v, 20, 20));
    }
    mark.setPalette(palette);
    mark.setSize(17, 6);
    std::mt19937 random(11);
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            mark.setPixel(x, y, palette[random() % palette.size()]);
    mark.setPixel(0, 0, palette[0]);
    mark.setPixel(8, 3, palette[0]);
    return mark;
}

// What the change must give, pixel by pixel: key pixels keep the key, the others are adjusted
// and written with a plain pixel write (so a palette mark takes its nearest palette colour).
TBitmap expectedMark(const TBitmap& original, int offset) {
    TBitmap expected(original);
    const TColor key = original.pixel(0, 0);
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            if (original.pixel(x, y) != key)
                expected.setPixel(x, y, adjustedBrightness(original.pixel(x, y), offset));
    return expected;
}

void expectSamePixels(const TBitmap& actual, const TBitmap& expected, const std::string& where) {
    ASSERT_EQ(actual.width(), expected.width());
    ASSERT_EQ(actual.height(), expected.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << where << " at " << x << "," << y;
}

TEST(MarkBrightness, EveryPositionFromTheOriginalKeyLeftAlone) {
    // The empty mark, as a 0-byte file reads, is left as it is.
    const TBitmap originals[] = {directMark(TPixelFormat::pf24bit),
                                 directMark(TPixelFormat::pf32bit), outlinedMark(), paletteMark(),
                                 TBitmap()};
    for (const TBitmap& original : originals) {
        TBitmap mark(original);
        // Positions in a jumbled order: each result may depend only on the position itself.
        for (int position : {19, 3, 11, 1, 10, 9, 16, 10}) {
            applyBrightness(original, mark, brightnessOffset(position));
            expectSamePixels(mark, expectedMark(original, brightnessOffset(position)),
                             "bits " + std::to_string(bitsPerPixel(original.pixelFormat())) +
                                 " position " + std::to_string(position));
            EXPECT_EQ(mark.pixel(0, 0), original.pixel(0, 0));
        }
        // Back at the middle, the mark is as read, palette marks included.
        expectSamePixels(mark, original, "back at 10");
    }
}

TEST(MarkBrightness, PaletteMarkStoresColoursOfItsOwnPalette) {
    const TBitmap original = paletteMark();
    TBitmap mark(original);
    applyBrightness(original, mark, brightnessOffset(12));
    const std::vector<TColor> palette = original.palette();
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            EXPECT_NE(std::find(palette.begin(), palette.end(), mark.pixel(x, y)), palette.end());
    EXPECT_EQ(mark.pixelFormat(), TPixelFormat::pf8bit);
}

struct ShortTableCase {
    int bits; // 8 or 4
    std::vector<TColor> entries;
    int position;
};

// A mark file with `entries.size()` colours in its table, fewer than its depth holds. Its pixels
// use every entry, one index past the table (which reads as black), and the key at the start.
TBitmap shortTableMark(const ShortTableCase& c) {
    const int width = 6, height = 2;
    const int indices[height][width] = {{0, 1, 1, int(c.entries.size()), 0, 1},
                                        {1, int(c.entries.size()) - 1, 0, 1, 1, 0}};
    BmpFields fields;
    fields.width = width;
    fields.height = height;
    fields.bitsPerPixel = static_cast<quint16>(c.bits);
    fields.colorsUsed = static_cast<quint32>(c.entries.size());
    for (TColor entry : c.entries)
        fields.palette.push_back(qRgb(entry.red(), entry.green(), entry.blue()));
    for (int y = height - 1; y >= 0; --y) { // bottom row first
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            if (c.bits == 8)
                row.append(char(indices[y][x]));
            else if (x % 2 == 0)
                row.append(char(indices[y][x] << 4));
            else
                row.back() = char(row.back() | indices[y][x]);
        }
        while (row.size() % 4 != 0)
            row.append('\0');
        fields.pixels += row;
    }
    QByteArray bytes = buildBmp(fields);
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    TBitmap mark;
    mark.loadFromStream(file);
    return mark;
}

// A mark keeps exactly its file's colour table, and a brightness change writes the nearest of
// those colours, never the black that fills the table up to the depth's size.
TEST(MarkBrightness, ShortColourTablesKeepTheFilesOwnColours) {
    const TColor white = rgb(255, 255, 255), grey = rgb(100, 100, 100);
    const ShortTableCase cases[] = {
        {8, {white, grey}, 1},
        {8, {white, grey}, 19},
        {8, {white, grey, rgb(180, 40, 40)}, 6},
        {4, {white, grey}, 3},
        {4, {white, grey, rgb(60, 60, 60), rgb(20, 200, 20)}, 15},
        {4, {rgb(255, 0, 255), rgb(200, 200, 200), rgb(140, 140, 140)}, 5},
    };
    for (const ShortTableCase& c : cases) {
        const TBitmap original = shortTableMark(c);
        const std::string where = std::to_string(c.bits) + " bits, " +
                                  std::to_string(c.entries.size()) + " entries, position " +
                                  std::to_string(c.position);
        ASSERT_EQ(original.palette(), c.entries) << where;
        EXPECT_EQ(original.pixel(3, 0), clBlack) << where << ": index past the table";
        TBitmap mark(original);
        applyBrightness(original, mark, brightnessOffset(c.position));
        const TColor key = original.pixel(0, 0);
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x) {
                const TColor before = original.pixel(x, y);
                const TColor expected =
                    before == key
                        ? key
                        : nearestEntry(c.entries,
                                       adjustedBrightness(before, brightnessOffset(c.position)));
                EXPECT_EQ(mark.pixel(x, y), expected) << where << " at " << x << "," << y;
            }
    }
}

} // namespace
