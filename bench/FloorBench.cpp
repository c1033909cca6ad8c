// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// The floors the census and the nearest copy are measured against (BM_Census, BM_NearestCopy):
// the least work on the same threads that counts every colour, or maps every pixel through a
// table, without the order and the searches that the program's results need.
#include "GeneratedSkins.h"
#include "imaging/Workers.h"
#include "imaging/census/ColorTable.h"
#include "imaging/census/pal.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kColors = std::uint32_t{1} << 24;

// The rows of worker w's band of `workers` bands.
int bandRow(const TBitmap& skin, int w, int workers) {
    return static_cast<int>(std::int64_t{skin.height()} * w / workers);
}

// The bare parallel census: each worker counts a band of rows in a table of its own (by the
// census's slots, which keep a skin's neighbouring colours on few pages) and lists each colour
// the first time it meets it, dealt out by slot to the merger that will sum it;
// each merger then sums its colours over every worker's table, setting those counts back to
// zero as it goes. No scan order and no ranking.
// Above the complexity bound: a floor is one loop nest, with no calls.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void BM_CensusFloor(benchmark::State& state) {
    const TBitmap& skin = skin4096With1MColours();
    WorkerSet set;
    const Workers workers(workersWithAllCores(skin), set);
    const auto count = static_cast<std::size_t>(workers.count);
    std::vector<std::unique_ptr<std::uint32_t[]>> tables(count);
    for (auto& table : tables)
        table = std::make_unique<std::uint32_t[]>(kColors); // all zero, every page faulted in
    std::vector<std::vector<std::vector<std::uint32_t>>> met(
        count, std::vector<std::vector<std::uint32_t>>(count));
    std::vector<std::vector<TColorCount>> merged(count);
    std::size_t colours = 0;
    for (auto _ : state) {
        runWorkers(workers, [&](int w) {
            std::uint32_t* const table = tables[static_cast<std::size_t>(w)].get();
            auto& lists = met[static_cast<std::size_t>(w)];
            for (auto& list : lists)
                list.clear();
            for (int y = bandRow(skin, w, workers.count); y < bandRow(skin, w + 1, workers.count);
                 ++y) {
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(skin.image().constScanLine(y));
                for (int x = 0; x < skin.width(); ++x) {
                    const std::uint32_t slot =
                        ColorTable<std::uint8_t>::slotOf(row[x] & 0x00FFFFFFu);
                    if (table[slot]++ == 0) lists[slot * count >> 24].push_back(slot);
                }
            }
        });
        runWorkers(workers, [&](int m) {
            std::vector<TColorCount>& out = merged[static_cast<std::size_t>(m)];
            out.clear();
            for (std::size_t w = 0; w < count; ++w)
                for (const std::uint32_t color : met[w][static_cast<std::size_t>(m)]) {
                    if (tables[w][color] == 0) continue; // summed with an earlier worker's
                    std::uint32_t sum = 0;
                    for (std::size_t v = w; v < count; ++v) {
                        sum += tables[v][color];
                        tables[v][color] = 0;
                    }
                    out.push_back(
                        {TColor(static_cast<std::int32_t>(color)), static_cast<std::int32_t>(sum)});
                }
        });
        colours = 0;
        for (const auto& out : merged)
            colours += out.size();
        benchmark::DoNotOptimize(merged.data());
    }
    state.counters["colours"] = static_cast<double>(colours);
}

// The copy at its floor: every pixel's index read from a table of 2^24 bytes, by bands of rows.
void BM_LookupCopyFloor(benchmark::State& state) {
    const TBitmap& skin = skin4096With1MColours();
    WorkerSet set;
    const Workers workers(workersWithAllCores(skin), set);
    std::vector<std::uint8_t> table(kColors);
    for (std::uint32_t color = 0; color < kColors; ++color)
        table[color] = static_cast<std::uint8_t>(color * 31 >> 5);
    TBitmap indexed;
    indexed.setPixelFormat(TPixelFormat::pf8bit);
    indexed.setSize(skin.width(), skin.height());
    QImage& out = indexed.ownPixels();
    for (auto _ : state) {
        runWorkers(workers, [&](int w) {
            for (int y = bandRow(skin, w, workers.count); y < bandRow(skin, w + 1, workers.count);
                 ++y) {
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(skin.image().constScanLine(y));
                uchar* indices = out.scanLine(y);
                for (int x = 0; x < skin.width(); ++x)
                    indices[x] = table[row[x] & 0x00FFFFFFu];
            }
        });
        benchmark::DoNotOptimize(out.constBits());
    }
}

BENCHMARK(BM_CensusFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupCopyFloor)->Unit(benchmark::kMillisecond);

} // namespace
