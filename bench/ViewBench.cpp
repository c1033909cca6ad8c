// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "BenchDesktop.h"
#include "platform/desktop/Controls.h"
#include "ui/Unit1.h"

#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

// One repaint of the view with a 4096 x 4096 skin scrolled to its middle: the skin rows that
// fall into the view are copied, the selection outline drawn over them.
void BM_ViewRepaint4096(benchmark::State& state) {
    BenchDesktop desktop;
    TForm1 form(desktop);
    auto big = std::make_unique<TBitmap>();
    big->setSize(4096, 4096);
    form.state.skin = std::move(big);
    form.sb1->setMaximum(4096);
    form.sb2->setMaximum(4096);
    form.sb1->setValue(2000);
    form.sb2->setValue(2000);
    form.state.selstart = QPoint(10, 20);
    form.state.selend = QPoint(300, 200);
    for (auto _ : state) {
        form.PaintBox1->repaintNow();
        benchmark::DoNotOptimize(form.PaintBox1->displayedPixel(100, 100));
    }
}

BENCHMARK(BM_ViewRepaint4096)->Unit(benchmark::kMicrosecond);

} // namespace
