// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "BenchDesktop.h"
#include "platform/desktop/Controls.h"
#include "ui/Unit1.h"

#include <benchmark/benchmark.h>

namespace {

// One redraw of the zoom box, as every mouse move over the view makes it, at the factor given:
// zoom 1 has the most cells (203 x 102), zoom 30 the fewest and largest.
void BM_ZoomPaint(benchmark::State& state) {
    BenchDesktop desktop;
    TForm1 form(desktop);
    auto big = std::make_unique<TBitmap>();
    big->setSize(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            big->setPixel(x, y, TColor((x * 7919 + y * 104729) & 0xFFFFFF));
    form.state.skin = std::move(big);
    form.PaintBox1->repaintNow();
    form.state.zoom = static_cast<int>(state.range(0));
    int x = 150;
    for (auto _ : state) {
        form.zoompaint(x, 180);
        x = x == 150 ? 151 : 150;
        benchmark::DoNotOptimize(form.zoombox->displayedPixel(100, 60));
    }
}

BENCHMARK(BM_ZoomPaint)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

} // namespace
