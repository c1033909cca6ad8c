// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// The floors the census and the nearest copy are measured against (BM_Census, BM_NearestCopy):
// the least work on the same threads that counts every colour, or maps every pixel through a
// table, without the order and the searches that the program's results need.
#include "GeneratedSkins.h"
#include "imaging/Workers.h"
#include "imaging/census/ColorTable.h"
#include "imaging/census/detail/PixelsInRun.h"
#include "imaging/census/pal.h"
#include "platform/system/HugePages.h"
#include "platform/system/ZeroedPages.h"

#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kColors = std::uint32_t{1} << 24;

// The rows of worker w's band of `workers` bands.
int bandRow(const TBitmap& skin, int w, int workers) {
    return static_cast<int>(std::int64_t{skin.height()} * w / workers);
}

// A table of 2^24 counts for the floor, in huge pages where the system has them, every page
// faulted in before the timing starts: the floor pays no fresh pages.
template <class T> struct FloorTable {
    static constexpr std::size_t kBytes = std::size_t{kColors} * sizeof(T);
    FloorTable() : counts(static_cast<T*>(allocateZeroedPages(kBytes))) {
        preferHugePages(counts, kBytes);
        std::memset(counts, 0, kBytes);
    }
    FloorTable(const FloorTable&) = delete;
    FloorTable& operator=(const FloorTable&) = delete;
    ~FloorTable() { releaseZeroedPages(counts, kBytes); }
    T* counts;
};

// The workers of a floor: all cores for 0, else the number given.
int floorWorkers(const benchmark::State& state, const TBitmap& skin) {
    return state.range(0) == 0 ? workersWithAllCores(skin) : static_cast<int>(state.range(0));
}

std::size_t coloursOf(const std::vector<std::vector<TColorCount>>& lists) {
    std::size_t colours = 0;
    for (const auto& list : lists)
        colours += list.size();
    return colours;
}

// A band's count for the floor by bands: the rows firstRow to endRow - 1 counted in `table`,
// each colour met first listed in lists[m] for its merger m (runs of slots, one per list).
void countBand(const TBitmap& skin, int firstRow, int endRow, std::uint32_t* table,
               std::vector<std::vector<std::uint32_t>>& lists) {
    const std::size_t mergers = lists.size();
    const int runShift = std::countr_zero(std::bit_ceil(mergers));
    for (auto& list : lists)
        list.clear();
    const int width = skin.width();
    const auto add = [&](std::uint32_t slot, std::uint32_t pixels) {
        if (table[slot] == 0) lists[(slot << runShift >> 24) % mergers].push_back(slot);
        table[slot] += pixels;
    };
    for (int y = firstRow; y < endRow; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(skin.image().constScanLine(y));
        const auto slotAt = [row](int x) {
            return ColorTable<std::uint8_t>::slotOf(row[x] & 0x00FFFFFFu);
        };
        const int weighed = std::min(width, 64);
        int repeats = 0;
        for (int x = 1; x < weighed; ++x)
            repeats += slotAt(x) == slotAt(x - 1) ? 1 : 0;
        if (2 * repeats >= weighed) {
            for (int x = 0, end = 0; x < width; x = end) {
                for (end = x + 1; end < width && slotAt(end) == slotAt(x);)
                    ++end;
                add(slotAt(x), static_cast<std::uint32_t>(end - x));
            }
            continue;
        }
        constexpr int kAhead = 16; // the table is read at random places
        for (int x = 0; x < width; ++x) {
            if (x + kAhead < width) __builtin_prefetch(table + slotAt(x + kAhead), 1);
            add(slotAt(x), 1);
        }
    }
}

// Merger m's part of the floor by bands: the counts of its colours added up band by band in
// `sum`, each colour listed in `out` where its sum was still zero; every table left zero.
void mergeRun(const std::vector<std::unique_ptr<FloorTable<std::uint32_t>>>& tables,
              const std::vector<std::vector<std::vector<std::uint32_t>>>& met, std::size_t m,
              std::uint32_t* sum, std::vector<TColorCount>& out) {
    out.clear();
    constexpr std::size_t kAhead = 16; // the tables are read at random places
    for (std::size_t w = 0; w < tables.size(); ++w) {
        std::uint32_t* const table = tables[w]->counts;
        const std::vector<std::uint32_t>& listed = met[w][m];
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (i + kAhead < listed.size()) {
                __builtin_prefetch(table + listed[i + kAhead], 1);
                __builtin_prefetch(sum + listed[i + kAhead], 1);
            }
            const std::uint32_t slot = listed[i];
            if (sum[slot] == 0) out.push_back({TColor(static_cast<std::int32_t>(slot)), 0});
            sum[slot] += std::exchange(table[slot], 0);
        }
    }
    for (TColorCount& entry : out) {
        const auto slot = static_cast<std::uint32_t>(entry.color.value());
        entry.count = static_cast<std::int32_t>(std::exchange(sum[slot], 0));
    }
}

// The bare parallel census by bands: each worker counts a band of rows in a table of its own
// (by the census's slots, which keep a skin's neighbouring colours on few pages; a row of runs
// of one colour a run at a time), listing each colour the first time it meets it, dealt out by
// its run of slots to the worker that merges them. Each merger then adds up the counts of its
// colours band by band in a table of sums (its own run of slots of a shared table) and lists a
// colour where its sum was still zero; every table is left all zero. No scan order and no
// ranking: the counts of every colour, in any order.
void censusFloorByBands(benchmark::State& state, const TBitmap& skin) {
    WorkerSet set;
    const Workers workers(floorWorkers(state, skin), set);
    const auto count = static_cast<std::size_t>(workers.count);
    std::vector<std::unique_ptr<FloorTable<std::uint32_t>>> tables(count);
    for (auto& table : tables)
        table = std::make_unique<FloorTable<std::uint32_t>>();
    const FloorTable<std::uint32_t> sums;
    // met[w][m]: the colours band w met first, of merger m's run.
    std::vector<std::vector<std::vector<std::uint32_t>>> met(
        count, std::vector<std::vector<std::uint32_t>>(count));
    std::vector<std::vector<TColorCount>> merged(count);
    for (auto _ : state) {
        runWorkers(workers, [&](int w) {
            countBand(skin, bandRow(skin, w, workers.count), bandRow(skin, w + 1, workers.count),
                      tables[static_cast<std::size_t>(w)]->counts,
                      met[static_cast<std::size_t>(w)]);
        });
        runWorkers(workers, [&](int m) {
            mergeRun(tables, met, static_cast<std::size_t>(m), sums.counts,
                     merged[static_cast<std::size_t>(m)]);
        });
        benchmark::DoNotOptimize(merged.data());
    }
    state.counters["colours"] = static_cast<double>(coloursOf(merged));
}

// The first slot of each worker's run of slots, and 2^24 at the end: runs of equally many
// pixels, weighed on every pixel (before the timing: the floor is given the split).
std::vector<std::uint32_t> evenRuns(const TBitmap& skin, int workers) {
    std::vector<std::uint64_t> weight(std::size_t{1} << 16);
    for (int y = 0; y < skin.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(skin.image().constScanLine(y));
        for (int x = 0; x < skin.width(); ++x)
            ++weight[ColorTable<std::uint8_t>::slotOf(row[x] & 0x00FFFFFFu) >> 8];
    }
    const std::uint64_t all = std::uint64_t(skin.width()) * std::uint64_t(skin.height());
    std::vector<std::uint32_t> first(static_cast<std::size_t>(workers) + 1, kColors);
    first[0] = 0;
    std::uint64_t before = 0;
    std::size_t next = 1;
    for (std::uint32_t bin = 0; bin < weight.size(); ++bin) {
        while (next < first.size() - 1 &&
               before >= all * next / static_cast<std::uint64_t>(workers))
            first[next++] = bin << 8;
        before += weight[bin];
    }
    return first;
}

// A worker's count for the floor by colour runs: the pixels of every row whose slots lie in
// firstSlot to endSlot - 1 counted in the shared tables (bytes, and the 256s), each colour met
// first listed.
void countColourRun(const TBitmap& skin, std::uint32_t firstSlot, std::uint32_t endSlot,
                    PixelsInRun pixelsInRun, std::uint32_t* xs, std::uint32_t* picked,
                    std::uint8_t* bytes, std::uint32_t* high, std::vector<std::uint32_t>& listed) {
    listed.clear();
    for (int y = 0; y < skin.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(skin.image().constScanLine(y));
        const std::size_t n = pixelsInRun(row, static_cast<std::uint32_t>(skin.width()), firstSlot,
                                          endSlot - firstSlot, xs, picked);
        constexpr std::size_t kAhead = 16; // the table is read at random places
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(bytes + picked[i + kAhead], 1);
            const std::uint32_t slot = picked[i];
            if (bytes[slot] == 0 && high[slot] == 0) listed.push_back(slot);
            if (++bytes[slot] == 0) ++high[slot];
        }
    }
}

// The bare parallel census by colour runs: each worker reads every row and counts the pixels
// of its own run of slots (runs of equally many pixels) in one byte table shared by all, which
// the caches hold where a table for each worker would not, with a table of the 256s beside it;
// it lists each colour the first time it meets it and clears its counts as it reads them out.
// No merge, no scan order and no ranking.
void censusFloorByColourRuns(benchmark::State& state, const TBitmap& skin) {
    WorkerSet set;
    const Workers workers(floorWorkers(state, skin), set);
    const auto count = static_cast<std::size_t>(workers.count);
    const std::vector<std::uint32_t> first = evenRuns(skin, workers.count);
    const FloorTable<std::uint8_t> low;
    const FloorTable<std::uint32_t> high;
    const PixelsInRun pixelsInRun = pixelsInRunHere();
    std::vector<std::vector<std::uint32_t>> met(count);
    std::vector<std::vector<std::uint32_t>> places(
        2 * count, std::vector<std::uint32_t>(skin.width() + kPixelsInRunSpare));
    std::vector<std::vector<TColorCount>> counted(count);
    for (auto _ : state) {
        runWorkers(workers, [&](int w) {
            const auto own = static_cast<std::size_t>(w);
            countColourRun(skin, first[own], first[own + 1], pixelsInRun, places[2 * own].data(),
                           places[2 * own + 1].data(), low.counts, high.counts, met[own]);
            std::vector<TColorCount>& out = counted[own];
            out.clear();
            for (const std::uint32_t slot : met[own])
                out.push_back({TColor(static_cast<std::int32_t>(slot)),
                               static_cast<std::int32_t>(std::exchange(high.counts[slot], 0) << 8 |
                                                         std::exchange(low.counts[slot], 0))});
        });
        benchmark::DoNotOptimize(counted.data());
    }
    state.counters["colours"] = static_cast<double>(coloursOf(counted));
}

// The floor of a skin is the faster of the two: by bands for few colours, by colour runs for
// many, as the census itself chooses.
void BM_CensusFloorByBands(benchmark::State& state, const TBitmap& (*skinOf)()) {
    censusFloorByBands(state, skinOf());
}
void BM_CensusFloorByColourRuns(benchmark::State& state, const TBitmap& (*skinOf)()) {
    censusFloorByColourRuns(state, skinOf());
}

using Floor = void (*)(benchmark::State&, const TBitmap&);
constexpr std::pair<Floor, const char*> kFloors[] = {
    {censusFloorByBands, "BM_CensusFloorByBands/"},
    {censusFloorByColourRuns, "BM_CensusFloorByColourRuns/"},
};

// The skins of the folder GORVIK_PEER_SKINS names (bench/gen_skins.py), as BM_CensusOfFile
// reads them.
const bool skinFilesRegistered = [] {
    for (const QString& file : peerSkinFiles())
        for (const auto& [censusFloor, named] : kFloors)
            benchmark::RegisterBenchmark((named + QFileInfo(file).fileName()).toStdString().c_str(),
                                         [floor = censusFloor, file](benchmark::State& state) {
                                             floor(state, peerSkinAt24Bits(file));
                                         })
                ->Arg(0)
                ->Arg(2)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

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

BENCHMARK_CAPTURE(BM_CensusFloorByBands, 4096, skin4096With1MColours)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CensusFloorByColourRuns, 4096, skin4096With1MColours)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupCopyFloor)->Unit(benchmark::kMillisecond);

} // namespace
