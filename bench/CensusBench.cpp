// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "GeneratedSkins.h"
#include "imaging/Workers.h"
#include "imaging/census/detail/ColorCensus.h"
#include "imaging/census/pal.h"

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// The census of a skin with the first ranks a save reads, with all cores or with one.
void BM_Census(benchmark::State& state, const TBitmap& (*skinOf)()) {
    const TBitmap& skin = skinOf();
    WorkerSet set;
    const Workers workers(state.range(0) == 0 ? workersWithAllCores(skin) : 1, set);
    int colours = 0;
    for (auto _ : state) {
        const Tmakepalette census(skin, workers);
        colours = census.Count();
        benchmark::DoNotOptimize(census.ranked.first(std::min(colours, 256)).data());
    }
    state.counters["colours"] = colours;
}

// The ranking alone, its share of the above: the first `range(0)` ranks, or all for 0.
void BM_Rank(benchmark::State& state, const TBitmap& (*skinOf)()) {
    Tmakepalette census(skinOf(), 1);
    const auto ranks = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        census.Rank();
        benchmark::DoNotOptimize(
            census.ranked.first(ranks == 0 ? census.ranked.size() : ranks).data());
    }
}

// The census alone with a given number of workers: how it scales with them.
void BM_CensusWorkers(benchmark::State& state, const TBitmap& (*skinOf)()) {
    const TBitmap& skin = skinOf();
    WorkerSet set;
    for (auto _ : state) {
        const std::vector<TColorCount> colors =
            colorCensus(skin, Workers(static_cast<int>(state.range(0)), set));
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
BENCHMARK_CAPTURE(BM_Census, 1024, skin1024With50kColours)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Census, 4096, skin4096With1MColours)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rank, 1024, skin1024With50kColours)
    ->Arg(256)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rank, 4096, skin4096With1MColours)
    ->Arg(256)
    ->Arg(26208)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

} // namespace
