// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "GeneratedSkins.h"
#include "imaging/ColorCensus.h"
#include "imaging/Workers.h"
#include "imaging/pal.h"

#include <benchmark/benchmark.h>

namespace {

// The census of a skin with its ranking, as the palette window takes it.
void BM_Census(benchmark::State& state, const TBitmap& (*skinOf)()) {
    const TBitmap& skin = skinOf();
    int colours = 0;
    for (auto _ : state) {
        const Tmakepalette census(skin, workersWithAllCores(skin));
        colours = census.Count();
        benchmark::DoNotOptimize(census.ranked.data());
    }
    state.counters["colours"] = colours;
}

// The ranking alone, its share of the above.
void BM_Rank(benchmark::State& state, const TBitmap& (*skinOf)()) {
    Tmakepalette census(skinOf(), 1);
    for (auto _ : state) {
        census.Rank();
        benchmark::DoNotOptimize(census.ranked.data());
    }
}

// The census alone with a given number of workers: how it scales with them.
void BM_CensusWorkers(benchmark::State& state, const TBitmap& (*skinOf)()) {
    const TBitmap& skin = skinOf();
    for (auto _ : state) {
        const std::vector<TColorCount> colors = colorCensus(skin, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(colors.data());
    }
}

BENCHMARK_CAPTURE(BM_CensusWorkers, 4096, skin4096With1MColours)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Census, 1024, skin1024With50kColours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Census, 4096, skin4096With1MColours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rank, 1024, skin1024With50kColours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rank, 4096, skin4096With1MColours)->Unit(benchmark::kMillisecond);

} // namespace
