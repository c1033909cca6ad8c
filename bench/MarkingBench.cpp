// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "BenchDesktop.h"
#include "GeneratedSkins.h"
#include "imaging/marks/MarkBrightness.h"
#include "imaging/marks/PaintingRun.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSkinSide = 4096;
constexpr int kMarkSide = 32;
constexpr int kMarks = 10'000;

// A 32 x 32 mark: a disc of shaded colour on its key colour, as a roundel is drawn.
TBitmap roundel(TPixelFormat format = TPixelFormat::pf24bit, int side = kMarkSide) {
    TBitmap mark;
    mark.setPixelFormat(format);
    mark.setSize(side, side);
    const int r = side / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int d2 = (x - r) * (x - r) + (y - r) * (y - r);
            mark.setPixel(x, y,
                          d2 >= r * r ? clFuchsia
                                      : TColor::fromRgb(200 - d2 * 150 / (r * r), 40 + x, 30 + y));
        }
    return mark;
}

// 128 marks to a row of the 4096-wide selection, 79 rows: 10,000 marks over 2,500 skin rows,
// each flipped. From the top-left corner down, or reversed: from the bottom-right corner up,
// each turned half a turn.
PaintingRun run(bool panelLines, bool reverse) {
    PaintingRun run;
    run.startX = 0;
    run.startY = 0;
    run.endX = kSkinSide;
    run.endY = reverse ? kSkinSide : 40;
    run.count = kMarks;
    run.reverse = reverse;
    run.mirror = !reverse;
    run.panelLines = PanelLines{panelLines, TColor(0x606060)};
    return run;
}

// The pixel work of one painting run: every mark's layout and transfer, panel lines on or off.
void BM_PaintingRunPixels(benchmark::State& state) {
    TBitmap target = generatedSkin(kSkinSide, 6.0, 42);
    const TBitmap mark = roundel();
    const PaintingRun painting = run(state.range(0) != 0, state.range(1) != 0);
    for (auto _ : state) {
        paintMarks(target, mark, painting, nullptr);
        benchmark::DoNotOptimize(target.image().constBits());
    }
    state.SetItemsProcessed(state.iterations() * kMarks);
}

// The whole painting command as the button runs it: the checks, the undo copy of the 4096 skin,
// 10,000 transfers through peintlekill and the view's repaint.
void BM_PaintingCommand(benchmark::State& state) {
    BenchDesktop desktop;
    TForm1 form(desktop);
    form.state.skin = std::make_unique<TBitmap>(generatedSkin(kSkinSide, 6.0, 42));
    form.state.mark = std::make_unique<TBitmap>(roundel());
    form.state.markorig = std::make_unique<TBitmap>(*form.state.mark);
    form.state.selstart = QPoint(0, 0);
    form.state.selend = QPoint(kSkinSide, 40);
    form.kills->setText(QString::number(kMarks));
    form.ustruct->setChecked(state.range(0) != 0);
    for (auto _ : state) {
        form.paintkillsClick(form.paintkills);
        benchmark::DoNotOptimize(form.state.skin->image().constBits());
    }
    state.SetItemsProcessed(state.iterations() * kMarks);
}

// One brightness change of a 256 x 256 mark, at 24 bits and with an 8-bit palette.
void BM_BrightnessPixels(benchmark::State& state) {
    const auto format = state.range(0) == 8 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
    const TBitmap original = roundel(format, 256);
    TBitmap working(original);
    int position = 11;
    for (auto _ : state) {
        markAtBrightness(original, working, position);
        position = position == 11 ? 4 : 11;
        benchmark::DoNotOptimize(working.image().constBits());
    }
}

// The same change through the track bar's handler, with the preview's repaint.
void BM_BrightnessHandler(benchmark::State& state) {
    BenchDesktop desktop;
    TForm1 form(desktop);
    form.state.mark = std::make_unique<TBitmap>(roundel(TPixelFormat::pf24bit, 256));
    form.state.markorig = std::make_unique<TBitmap>(*form.state.mark);
    int position = 11;
    for (auto _ : state) {
        form.brightness->setValue(position); // runs brightnessChange
        position = position == 11 ? 4 : 11;
    }
}

BENCHMARK(BM_PaintingRunPixels)
    ->ArgNames({"panel_lines", "reverse"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintingCommand)
    ->ArgName("panel_lines")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrightnessPixels)->ArgName("bits")->Arg(24)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrightnessHandler)->Unit(benchmark::kMicrosecond);

} // namespace
