// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "GeneratedSkins.h"
#include "imaging/Workers.h"
#include "imaging/census/ColorScratch.h"
#include "imaging/census/detail/ColorCensus.h"
#include "imaging/census/pal.h"

#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

// The census of a skin with the first ranks a save reads, with all cores (0) or the workers
// given; with a second argument of 1 in the tables a batch job thread keeps from skin to skin.
void censusOf(benchmark::State& state, const TBitmap& skin) {
    WorkerSet set;
    const Workers workers(
        state.range(0) == 0 ? workersWithAllCores(skin) : static_cast<int>(state.range(0)), set);
    std::optional<ColorScratch> kept;
    if (state.range(1) != 0) kept.emplace();
    int colours = 0;
    for (auto _ : state) {
        const Tmakepalette census(skin, workers, kept ? &*kept : nullptr);
        colours = census.Count();
        benchmark::DoNotOptimize(census.ranked.first(std::min(colours, 256)).data());
    }
    state.counters["colours"] = colours;
}

void BM_Census(benchmark::State& state, const TBitmap& (*skinOf)()) {
    censusOf(state, skinOf());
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
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Census, 4096, skin4096With1MColours)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({2, 1})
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

// The skins of the folder GORVIK_PEER_SKINS names (bench/gen_skins.py), each as it is loaded:
// BM_CensusOfFile/NAME with the arguments of BM_Census.
void BM_CensusOfFile(benchmark::State& state, const QString& file) {
    censusOf(state, peerSkinAt24Bits(file));
}

const bool skinFilesRegistered = [] {
    for (const QString& file : peerSkinFiles())
        benchmark::RegisterBenchmark(
            ("BM_CensusOfFile/" + QFileInfo(file).fileName()).toStdString().c_str(),
            BM_CensusOfFile, file)
            ->Args({0, 0})
            ->Args({2, 0})
            ->Args({0, 1})
            ->Args({2, 1})
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
