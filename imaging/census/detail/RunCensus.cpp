// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/detail/RunCensus.h"

#include "imaging/Workers.h"
#include "imaging/census/ColorBits.h"
#include "imaging/census/ColorRows.h"
#include "imaging/census/ColorScratch.h"
#include "imaging/census/ColorTable.h"
#include "imaging/census/detail/FreshList.h"
#include "imaging/census/detail/PixelsInRun.h"
#include "platform/image/PixelWord.h"
#include "platform/system/HugePages.h"

#include <algorithm>
#include <optional>

namespace colorcount {
namespace {

// The census of the colours of one run of bins: every pixel of the bitmap is looked at, in scan
// order, and those of the run counted. The pixel count of each colour takes a byte of the table
// the workers share, so that the part of it a skin touches stays in the caches, with a second
// table for the 256s that is only made, and only touched, for the colours that get that far.
// Beside it the run's colours in the order the scan meets them.
class RunCensus {
public:
    // Run `w` of a census whose tables are those of `scratch`.
    RunCensus(ColorScratch& scratch, int w)
        : scratch_(scratch), w_(w), fresh_(scratch.listChunks(w)) {}

    // `places` and `pickedSlots` have room for a row and kPixelsInRunSpare more.
    void count(const TBitmap& bitmap, ColorTable<std::uint8_t>& low, std::uint32_t firstBin,
               std::uint32_t endBin, std::vector<std::uint32_t>& places,
               std::vector<std::uint32_t>& pickedSlots) {
        const std::uint32_t firstSlot = firstBin << kBinShift;
        const std::uint32_t runSlots = (endBin - firstBin) << kBinShift;
        // The byte table is reached at random places: each count fetches ahead the byte of the
        // pixel this many picked pixels on, so the fetches overlap.
        constexpr std::size_t kAhead = 16;
        const PixelsInRun pixelsInRun = pixelsInRunHere();
        forEachColorRow(
            bitmap, 0, bitmap.height(), [&](int y, const std::uint32_t* words, int width) {
                const std::uint64_t rowStart = std::uint64_t(y) * static_cast<std::uint64_t>(width);
                // The run's pixels of the row picked out first, then counted.
                const std::size_t picked =
                    pixelsInRun(words, static_cast<std::uint32_t>(width), firstSlot, runSlots,
                                places.data(), pickedSlots.data());
                // Raw pointers: a byte written could be anything the compiler would otherwise
                // have to read again after every count.
                const std::uint32_t* const slotOfPicked = pickedSlots.data();
                const std::uint32_t* const xs = places.data();
                std::uint8_t* const counts = &low.atSlot(0);
                for (std::size_t i = 0; i < picked; ++i) {
                    if (i + kAhead < picked) __builtin_prefetch(counts + slotOfPicked[i + kAhead]);
                    const std::uint32_t slot = slotOfPicked[i];
                    std::uint8_t& count = counts[slot];
                    // A slot's slot is its colour.
                    if (count == 0 && (!high_ || high_->atSlot(slot) == 0))
                        fresh_.push(
                            freshAt(rowStart + xs[i], ColorTable<std::uint8_t>::slotOf(slot)));
                    if (++count == 0) {
                        if (!high_) high_ = &scratch_.highCounts(w_);
                        ++high_->atSlot(slot);
                    }
                }
            });
    }

    // Puts back to zero the counts of the run's colours, in both tables; the table of the 256s
    // only where set, as a write would make a page of that large table for every colour.
    // The run's slots are `firstSlot` to `endSlot` - 1; where its colours fill a quarter of
    // them, its byte counts are cleared in one sweep.
    void clear(ColorTable<std::uint8_t>& low, std::uint32_t firstSlot, std::uint32_t endSlot) {
        const bool sweep = fresh_.size() >= (endSlot - firstSlot) / 4;
        if (sweep) low.zeroSlots(firstSlot, endSlot);
        if (sweep && !high_) return;
        for (std::size_t i = 0; i < fresh_.size(); ++i) {
            const std::uint32_t slot = ColorTable<std::uint8_t>::slotOf(colorOf(fresh_[i]));
            low.atSlot(slot) = 0;
            if (high_ && high_->atSlot(slot) != 0) high_->atSlot(slot) = 0;
        }
    }

    std::int32_t countOf(const ColorTable<std::uint8_t>& low, std::uint32_t slot) const {
        const std::uint32_t high = high_ ? high_->atSlot(slot) : 0;
        return static_cast<std::int32_t>(high << 8 | low.atSlot(slot));
    }

    const FreshList& fresh() const { return fresh_; }
    void reserve(std::uint64_t pixels) { fresh_.reserve(pixels); }

private:
    ColorScratch& scratch_;
    int w_;
    ColorTable<std::uint32_t>* high_ = nullptr;
    FreshList fresh_;
};

// The number of entries of all runs met before position `position`.
std::size_t colorsBefore(const std::vector<RunCensus>& runs, std::uint64_t position) {
    std::size_t before = 0;
    for (const RunCensus& run : runs)
        before += run.fresh().countBelow(freshAt(position, 0));
    return before;
}

// The least position before which the scan meets at least `wanted` colours of all runs.
std::uint64_t positionWithColorsBefore(const std::vector<RunCensus>& runs, std::size_t wanted,
                                       std::uint64_t pixels) {
    std::uint64_t low = 0, high = pixels;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (colorsBefore(runs, middle) < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Writes the entries of the colours the scan met first at positions `from` to `to` - 1, the
// first of them at colors[first]: each colour's place is the number of those met before it,
// told by a bit for each position, set for the positions where a colour was met first.
// `marks` is all clear, with a word for each 64 positions, and `before` as long.
void placeInScanOrder(const std::vector<RunCensus>& runs, const ColorTable<std::uint8_t>& low,
                      std::uint64_t from, std::uint64_t to, std::size_t first,
                      std::vector<std::uint64_t>& marks, std::vector<std::uint32_t>& before,
                      std::vector<TColorCount>& colors) {
    if (from == to) return;
    if (runs.size() == 1) { // already in scan order
        const FreshList& fresh = runs.front().fresh();
        for (std::size_t i = 0; i < fresh.size(); ++i)
            colors[first + i] = {
                TColor(static_cast<std::int32_t>(colorOf(fresh[i]))),
                runs.front().countOf(low, ColorTable<std::uint8_t>::slotOf(colorOf(fresh[i])))};
        return;
    }
    // Runs visit(run, its list, i, end) for the entries i of each run's list met from `from` on,
    // up to the entry `end` met at `to` or later.
    const Fresh firstMet = freshAt(from, 0), endMet = freshAt(to, 0);
    auto forEachMet = [&](auto&& visit) {
        for (const RunCensus& run : runs) {
            const FreshList& fresh = run.fresh();
            const std::size_t end = fresh.countBelow(endMet);
            for (std::size_t i = fresh.countBelow(firstMet); i < end; ++i)
                visit(run, fresh, i, end);
        }
    };
    forEachMet([&](const RunCensus&, const FreshList& fresh, std::size_t i, std::size_t) {
        const std::uint64_t at = (fresh[i] >> 24) - from;
        marks[at / 64] |= std::uint64_t(1) << (at % 64);
    });
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        before[k] = sum;
        sum += static_cast<std::uint32_t>(std::popcount(marks[k]));
    }
    // The counts lie at random places of the table: each is fetched ahead this many entries on.
    constexpr std::size_t kAhead = 16;
    forEachMet([&](const RunCensus& run, const FreshList& fresh, std::size_t i, std::size_t end) {
        if (i + kAhead < end)
            __builtin_prefetch(
                &low.atSlot(ColorTable<std::uint8_t>::slotOf(colorOf(fresh[i + kAhead]))));
        const std::uint64_t at = (fresh[i] >> 24) - from;
        const std::uint64_t below = marks[at / 64] & ((std::uint64_t(1) << (at % 64)) - 1);
        const std::uint32_t color = colorOf(fresh[i]);
        colors[first + before[at / 64] + static_cast<std::size_t>(std::popcount(below))] = {
            TColor(static_cast<std::int32_t>(color)),
            run.countOf(low, ColorTable<std::uint8_t>::slotOf(color))};
    });
}

} // namespace

// Each worker takes a run of the colour table's slots and counts the pixels of those colours
// over the whole bitmap, so no colour is counted by two workers and no count needs merging.
// The runs' lists of colours, each in scan order, are merged by position last, each worker
// writing one stretch of positions, so the result does not depend on the number of workers.
// Every worker reads the whole bitmap, which only pays with many colours: a bitmap whose
// sample shows few is counted by bands.
std::vector<TColorCount> colourRunCensus(const TBitmap& bitmap, Workers workers,
                                         ColorScratch& scratch, bool kept,
                                         const std::vector<std::uint32_t>& firstBin) {
    scratch.prepare(workers.count);
    ColorTable<std::uint8_t>& low = scratch.counts(0);
    const std::uint64_t pixels = std::uint64_t(bitmap.width()) * std::uint64_t(bitmap.height());
    std::vector<RunCensus> runs;
    runs.reserve(static_cast<std::size_t>(workers.count));
    for (int w = 0; w < workers.count; ++w)
        runs.emplace_back(scratch, w);
    // Each worker's places and slots of a row's picked pixels.
    std::vector<std::vector<std::uint32_t>> rows(
        static_cast<std::size_t>(2 * workers.count),
        std::vector<std::uint32_t>(bitmap.width() + kPixelsInRunSpare));
    for (RunCensus& run : runs)
        run.reserve(pixels);
    runWorkers(workers, [&](int w) {
        if (firstBin[w] < firstBin[w + 1])
            runs[w].count(bitmap, low, firstBin[w], firstBin[w + 1], rows[2 * std::size_t(w)],
                          rows[2 * std::size_t(w) + 1]);
    });
    rows.clear();

    std::size_t total = 0;
    for (const RunCensus& run : runs)
        total += run.fresh().size();
    std::vector<TColorCount> colors;
    reserveInHugePages(colors, total);
    colors.resize(total);
    // Worker w writes the entries total * w / workers and on, whose colours the scan met first
    // from position from[w] on; its marks have a bit for each position of its stretch.
    std::vector<std::uint64_t> from(static_cast<std::size_t>(workers.count) + 1);
    std::vector<std::vector<std::uint64_t>> marks(static_cast<std::size_t>(workers.count));
    std::vector<std::vector<std::uint32_t>> marksBefore(static_cast<std::size_t>(workers.count));
    for (int w = 0; w <= workers.count; ++w)
        from[w] = positionWithColorsBefore(
            runs, total * static_cast<std::size_t>(w) / workers.count, pixels);
    for (int w = 0; w < workers.count && workers.count > 1; ++w) {
        marks[w].resize((from[w + 1] - from[w]) / 64 + 1);
        marksBefore[w].resize(marks[w].size());
    }
    runWorkers(workers, [&](int w) {
        placeInScanOrder(runs, low, from[w], from[w + 1],
                         total * static_cast<std::size_t>(w) / workers.count, marks[w],
                         marksBefore[w], colors);
    });
    if (kept)
        runWorkers(workers, [&](int w) {
            runs[w].clear(low, firstBin[w] << kBinShift, firstBin[w + 1] << kBinShift);
        });
    return colors;
}

} // namespace colorcount
