// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// libFuzzer target: the bytes as a skin file, taken through what the program does with a skin
// from loading to the 8-bit save and its read back. The read-back skin must have at most 256
// colours: exactly the painted pixels where the painted skin had no more than 256, otherwise
// every pixel of a colour the marks wrote exactly and (checked on a sample of pixels) the
// palette entry nearest each other colour. The perceptual palette's 8-bit copy is checked too:
// the skin's own colours where it has no more than 256, otherwise 256 distinct entries, the
// painted pixels exact and (on the sample) each pixel at an entry nearest it perceptually.
#include "imaging/EightBitSkin.h"
#include "imaging/census/pal.h"
#include "imaging/marks/PaintingRun.h"
#include "imaging/palette/PerceptualColor.h"
#include "imaging/palette/RankedPalette.h"
#include "platform/image/Bitmap.h"
#include "platform/system/Errors.h"

#include <QBuffer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Decoded skins larger than this are left out so that every run stays fast; the reader target
// covers the large sizes.
constexpr std::int64_t kMaxSkinPixels = 512 * 512;
// How many pixels of a skin of more than 256 colours the nearest-entry check looks at, spread
// over the skin.
constexpr std::int64_t kCheckedPixels = 1024;

void check(bool condition) {
    if (!condition) std::abort();
}

// A 5 x 3 mark: the key colour in the corner, a pixel of it inside, a dark one that falls under
// the panel-line colour and a few others.
TBitmap makeMark() {
    constexpr TColor key = clFuchsia;
    const TColor rows[3][5] = {
        {key, clRed, clWhite, clRed, key},
        {TColor(0x202020), key, TColor(0x123456), clYellow, TColor(0x202020)},
        {key, clBlue, clWhite, clBlue, clBlack},
    };
    TBitmap mark;
    mark.setSize(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            mark.setPixel(x, y, rows[y][x]);
    return mark;
}

// One painting run over a fixed selection of three marks across, seven marks in all. The
// options come from the input's length, so each input always takes the same ones and a
// mutation that changes the length tries the others.
PaintingRun fixedRun(const TBitmap& mark, std::size_t inputSize) {
    PaintingRun run;
    run.startX = 1;
    run.startY = 1;
    run.endX = 1 + 3 * mark.width() + 2;
    run.endY = 1 + 3 * mark.height() + 1;
    run.count = 7;
    run.reverse = inputSize & 1;
    run.mirror = inputSize & 2;
    run.staggered = inputSize & 4;
    run.panelLines = PanelLines{(inputSize & 8) != 0, TColor(0x404040)};
    return run;
}

// Counted apart from the census, by sorting the pixels' colours.
std::size_t distinctColors(const TBitmap& bitmap) {
    std::vector<std::int32_t> colors;
    colors.reserve(static_cast<std::size_t>(bitmap.width()) * bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            colors.push_back(bitmap.pixel(x, y).value());
    std::sort(colors.begin(), colors.end());
    return static_cast<std::size_t>(std::unique(colors.begin(), colors.end()) - colors.begin());
}

int squaredDistance(TColor a, TColor b) {
    const int dr = a.red() - b.red(), dg = a.green() - b.green(), db = a.blue() - b.blue();
    return dr * dr + dg * dg + db * db;
}

// The read-back colour of a pixel is a palette entry, and none is nearer the painted colour.
void checkNearest(TColor painted, TColor readBack, const std::vector<TColor>& palette) {
    int least = std::numeric_limits<int>::max();
    bool inPalette = false;
    for (TColor entry : palette) {
        least = std::min(least, squaredDistance(painted, entry));
        inPalette = inPalette || entry == readBack;
    }
    check(inPalette);
    check(squaredDistance(painted, readBack) == least);
}

std::int64_t perceptualDistance(TColor a, TColor b) {
    const PerceptualColor p = perceptualOf(a), q = perceptualOf(b);
    const std::int64_t dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

void checkPerceptualCopy(const TBitmap& skin, const Tmakepalette& census,
                         const PaintedColors& painted) {
    const TBitmap indexed =
        eightBitSkin(skin, census, painted, 2, nullptr, {}, PaletteKind::Perceptual);
    std::vector<TColor> palette = indexed.palette();
    check(palette.size() == std::size_t{kRankedPaletteSize});
    if (census.Count() <= kRankedPaletteSize) {
        check(palette == rankedPalette(census, painted));
        for (int y = 0; y < skin.height(); ++y)
            for (int x = 0; x < skin.width(); ++x)
                check(indexed.pixel(x, y) == skin.pixel(x, y));
        return;
    }
    for (int y = 0; y < skin.height(); ++y)
        for (int x = 0; x < skin.width(); ++x)
            if (painted.contains(skin.pixel(x, y))) check(indexed.pixel(x, y) == skin.pixel(x, y));
    const std::int64_t pixels = std::int64_t{skin.width()} * skin.height();
    const std::int64_t step = std::max<std::int64_t>(1, pixels / kCheckedPixels);
    for (std::int64_t p = 0; p < pixels; p += step) {
        const int x = static_cast<int>(p % skin.width());
        const int y = static_cast<int>(p / skin.width());
        std::int64_t least = std::numeric_limits<std::int64_t>::max();
        for (TColor entry : palette)
            least = std::min(least, perceptualDistance(skin.pixel(x, y), entry));
        check(perceptualDistance(skin.pixel(x, y), indexed.pixel(x, y)) == least);
    }
    std::sort(palette.begin(), palette.end(),
              [](TColor a, TColor b) { return a.value() < b.value(); });
    check(std::adjacent_find(palette.begin(), palette.end()) == palette.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TBitmap mark = makeMark();

    // The skin is read as the skin load reads a file, then made 24-bit.
    TBitmap skin;
    {
        QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        try {
            skin.loadFromStream(file);
        } catch (const EPlatformError& error) {
            check(!error.message().isEmpty());
            return 0;
        }
    }
    const std::int64_t pixels = std::int64_t{skin.width()} * skin.height();
    if (pixels > kMaxSkinPixels) return 0;
    skin.setPixelFormat(TPixelFormat::pf24bit);

    PaintedColors painted;
    const PaintingRun run = fixedRun(mark, size);
    check(markFitsSelection(mark, run));
    paintMarks(skin, mark, run, &painted);
    // The mark has few colours, so the painted ones are far fewer than the palette keeps.
    check(painted.size() <= 2 * 8);

    // The save: census, ranked palette, nearest entries into an 8-bit bitmap, written out.
    const Tmakepalette census(skin, 2);
    const std::size_t paintedColors = distinctColors(skin);
    check(static_cast<std::size_t>(census.Count()) == paintedColors);
    const std::vector<TColor> palette = rankedPalette(census, painted);
    check(palette.size() == std::size_t{kRankedPaletteSize});
    checkPerceptualCopy(skin, census, painted);

    QByteArray saved;
    {
        const TBitmap indexed = eightBitSkin(skin, census, painted, 2);
        check(indexed.palette() == palette);
        QBuffer file(&saved);
        file.open(QIODevice::WriteOnly);
        indexed.saveToStream(file);
    }

    // The read back, as the save does it: loaded, then made 24-bit again.
    TBitmap readBack;
    {
        QBuffer file(&saved);
        file.open(QIODevice::ReadOnly);
        readBack.loadFromStream(file);
    }
    readBack.setPixelFormat(TPixelFormat::pf24bit);

    check(readBack.width() == skin.width() && readBack.height() == skin.height());
    check(distinctColors(readBack) <= std::size_t{kRankedPaletteSize});
    if (paintedColors <= std::size_t{kRankedPaletteSize}) {
        for (int y = 0; y < skin.height(); ++y)
            for (int x = 0; x < skin.width(); ++x)
                check(readBack.pixel(x, y) == skin.pixel(x, y));
        return 0;
    }
    for (int y = 0; y < skin.height(); ++y)
        for (int x = 0; x < skin.width(); ++x)
            if (painted.contains(skin.pixel(x, y))) check(readBack.pixel(x, y) == skin.pixel(x, y));
    const std::int64_t step = std::max<std::int64_t>(1, pixels / kCheckedPixels);
    for (std::int64_t p = 0; p < pixels; p += step) {
        const int x = static_cast<int>(p % skin.width());
        const int y = static_cast<int>(p / skin.width());
        checkNearest(skin.pixel(x, y), readBack.pixel(x, y), palette);
    }
    return 0;
}
