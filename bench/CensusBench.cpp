// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "GeneratedSkins.h"
#include "imaging/pal.h"

#include <benchmark/benchmark.h>

namespace {

// The census of a skin with its ranking, as the palette window takes it.
void BM_Census(benchmark::State& state, const TBitmap& (*skinOf)()) {
    const TBitmap& skin = skinOf();
    int colours = 0;
    for (auto _ : state) {
        const Tmakepalette census(skin);
        colours = census.Count();
        benchmark::DoNotOptimize(census.ranked.data());
    }
    state.counters["colours"] = colours;
}

// The ranking alone, its share of the above.
void BM_Rank(benchmark::State& state, const TBitmap& (*skinOf)()) {
    Tmakepalette census(skinOf());
    for (auto _ : state) {
        census.Rank();
        benchmark::DoNotOptimize(census.ranked.data());
    }
}

BENCHMARK_CAPTURE(BM_Census, 1024, skin1024With50kColours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Census, 4096, skin4096With1MColours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rank, 1024, skin1024With50kColours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rank, 4096, skin4096With1MColours)->Unit(benchmark::kMillisecond);

} // namespace
