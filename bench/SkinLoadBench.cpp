// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/Bitmap.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A 4096 x 4096 skin with a different colour in nearly every pixel, saved once as a file.
const QString& bigSkinFile(TPixelFormat format) {
    static QTemporaryDir dir;
    static QString names[5];
    QString& name = names[static_cast<int>(format)];
    if (name.isEmpty()) {
        // The 8-bit skin takes its colours from its own palette, so the conversion is exact.
        const std::vector<TColor> palette = defaultPalette(TPixelFormat::pf8bit);
        const bool indexed = format == TPixelFormat::pf8bit;
        TBitmap skin;
        skin.setSize(4096, 4096);
        for (int y = 0; y < 4096; ++y)
            for (int x = 0; x < 4096; ++x)
                skin.setPixel(x, y,
                              indexed ? palette[(x ^ y) & 255]
                                      : TColor((x * 7919 + y * 104729) & 0xFFFFFF));
        skin.setPixelFormat(format);
        name = dir.filePath(QString("skin%1.bmp").arg(bitsPerPixel(format)));
        skin.saveToFile(name);
    }
    return name;
}

void loadAndConvert(benchmark::State& state, TPixelFormat format) {
    const QString& name = bigSkinFile(format);
    for (auto _ : state) {
        TBitmap skin;
        skin.loadFromFile(name);
        skin.setPixelFormat(TPixelFormat::pf24bit);
        benchmark::DoNotOptimize(skin.image().constBits());
    }
}

void BM_SkinLoad4096_24bit(benchmark::State& state) {
    loadAndConvert(state, TPixelFormat::pf24bit);
}
void BM_SkinLoad4096_8bit(benchmark::State& state) {
    loadAndConvert(state, TPixelFormat::pf8bit);
}

BENCHMARK(BM_SkinLoad4096_24bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinLoad4096_8bit)->Unit(benchmark::kMillisecond);

} // namespace
