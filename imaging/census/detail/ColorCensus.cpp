// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/detail/ColorCensus.h"

#include "imaging/Workers.h"
#include "imaging/census/ColorBits.h"
#include "imaging/census/ColorRows.h"
#include "imaging/census/ColorScratch.h"
#include "imaging/census/ColorTable.h"
#include "imaging/census/detail/PixelsInRun.h"
#include "platform/image/PixelWord.h"
#include "platform/system/CpuDispatch.h"
#include "platform/system/HugePages.h"
#include "platform/system/ZeroedPages.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace {

// Where the scan met a colour first, and the colour, in one number: the position (pixels
// before it in the scan) above the 24 bits of the colour. Ordered by position.
using Fresh = std::uint64_t;
constexpr Fresh freshAt(std::uint64_t position, std::uint32_t color) {
    return position << 24 | color;
}
constexpr std::uint32_t colorOf(Fresh fresh) {
    return static_cast<std::uint32_t>(fresh & kColorBits);
}

// A list that grows a chunk at a time and never moves what it holds, so a list of millions
// never needs room for twice its size while it grows. The chunks are those of a scratch, which
// keeps them for the next list. A list that outgrows its first chunk is a long one: the later
// chunks are asked for in huge pages.
class FreshList {
public:
    explicit FreshList(std::vector<Fresh*>& chunks) : chunks_(chunks) {}

    void push(Fresh fresh) {
        if ((size_ & kChunkMask) == 0 && (size_ >> kChunkBits) == chunks_.size()) {
            chunks_.push_back(nullptr);
            chunks_.back() = static_cast<Fresh*>(allocateZeroedPages(kChunkBytes));
            if (chunks_.size() > 1) preferHugePages(chunks_.back(), kChunkBytes);
        }
        chunks_[size_ >> kChunkBits][size_ & kChunkMask] = fresh;
        ++size_;
    }
    // Room for the chunks of this many entries, made ahead on the calling thread.
    void reserve(std::uint64_t entries) { chunks_.reserve((entries + kChunk - 1) / kChunk); }
    std::size_t size() const { return size_; }
    Fresh operator[](std::size_t i) const { return chunks_[i >> kChunkBits][i & kChunkMask]; }

    // The number of entries before `fresh`: the list is in increasing order.
    std::size_t countBelow(Fresh fresh) const {
        std::size_t low = 0, high = size_;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if ((*this)[middle] < fresh)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

private:
    static constexpr std::size_t kChunkBytes = ColorScratch::kListChunkBytes;
    static constexpr std::size_t kChunk = kChunkBytes / sizeof(Fresh);
    static constexpr int kChunkBits = std::countr_zero(kChunk);
    static constexpr std::size_t kChunkMask = kChunk - 1;

    std::vector<Fresh*>& chunks_;
    std::size_t size_ = 0;
};

// The colour table is dealt out to the workers in runs of whole bins of 256 slots (a few cache
// lines of the byte table, so no two workers write the same line). A bin holds colours of
// equal high bits, the colours of one area of a skin: neighbouring pixels mostly fall to the
// same worker.
constexpr int kBinShift = 8;
constexpr std::uint32_t kBins = std::uint32_t(1) << (24 - kBinShift);
// The bins are weighed on every this-many-th row only: an even share needs no exact count.
constexpr int kWeighedRowStride = 8;

// Fewer bins than this met in the sample: few enough colours (a few hundred thousand at most)
// to be counted by bands of rows instead.
constexpr std::uint32_t kFewBins = 4096;

// The first bin of each worker's run, and kBins at the end: runs of about equally many pixels,
// weighed on a sample of the rows (each band of rows by a worker of its own). Nothing when the
// sample meets few bins, unless `evenIfFew`.
std::optional<std::vector<std::uint32_t>> binRuns(const TBitmap& bitmap, Workers workers,
                                                  bool evenIfFew) {
    std::vector<std::uint32_t> firstBin(static_cast<std::size_t>(workers.count) + 1, kBins);
    firstBin[0] = 0;
    if (workers.count == 1) return firstBin;
    // Buffers are made on this thread, here and below: the workers are new threads each time,
    // and what they allocate themselves stays with the allocator's arena of each thread.
    std::vector<std::vector<std::uint32_t>> weights(static_cast<std::size_t>(workers.count),
                                                    std::vector<std::uint32_t>(kBins));
    runWorkers(workers, [&](int w) {
        std::vector<std::uint32_t>& weight = weights[static_cast<std::size_t>(w)];
        int first = bandStart(bitmap, w, workers.count);
        first += (kWeighedRowStride - first % kWeighedRowStride) % kWeighedRowStride;
        const int end = bandStart(bitmap, w + 1, workers.count);
        for (int y = first; y < end; y += kWeighedRowStride)
            forEachColorRow(bitmap, y, y + 1, [&](int, const std::uint32_t* words, int width) {
                for (int x = 0; x < width; ++x)
                    ++weight[ColorTable<std::uint8_t>::slotOf(colorBits(words[x])) >> kBinShift];
            });
    });
    std::vector<std::uint64_t> total(kBins);
    std::uint64_t all = 0;
    std::uint32_t met = 0;
    for (std::uint32_t bin = 0; bin < kBins; ++bin) {
        for (const std::vector<std::uint32_t>& weight : weights)
            total[bin] += weight[bin];
        all += total[bin];
        met += total[bin] != 0 ? 1 : 0;
    }
    if (met < kFewBins && !evenIfFew) return std::nullopt;
    std::uint64_t before = 0;
    std::size_t next = 1;
    for (std::uint32_t bin = 0; bin < kBins && next < firstBin.size() - 1; ++bin) {
        while (next < firstBin.size() - 1 && before >= all * next / workers.count)
            firstBin[next++] = bin;
        before += total[bin];
    }
    return firstBin;
}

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

// A band lists at most this many colours in the order it meets them, 8 MiB. A band with more
// (a skin of millions of colours) drops its lists, and the colours are found in scan order by a
// second pass over the rows instead: lists of every colour of every band would take eight bytes
// a colour for each band that has it, gigabytes for a large skin of all colours.
constexpr std::size_t kMostListedPerBand = std::size_t(1) << 20;

// The census of one band of rows: the pixel count of each colour, a byte per colour so that the
// part of the table a skin touches stays in the caches, with a second table for the 256s that
// is only made, and only touched, for the colours that get that far. Beside it the colours in
// the order the band's scan meets them, split by the worker that merges them, unless there are
// too many.
class BandCensus {
public:
    // Band `b` of a census whose tables are those of `scratch`.
    BandCensus(ColorScratch& scratch, int b) : scratch_(scratch), b_(b), low_(scratch.counts(b)) {}

    // A band meeting more than `mostListed` colours drops its lists.
    void count(const TBitmap& bitmap, int firstRow, int endRow, int mergers,
               std::size_t mostListed) {
        fresh_.resize(static_cast<std::size_t>(mergers));
        const auto mergerMask = static_cast<std::uint32_t>(mergers - 1);
        std::size_t listed = 0;
        forEachColorRow(
            bitmap, firstRow, endRow, [&](int y, const std::uint32_t* words, int width) {
                const std::uint64_t rowStart = std::uint64_t(y) * static_cast<std::uint64_t>(width);
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t color = colorBits(words[x]);
                    const std::uint32_t slot = ColorTable<std::uint8_t>::slotOf(color);
                    std::uint8_t& low = low_.atSlot(slot);
                    if (low == 0 && (!high_ || high_->atSlot(slot) == 0) && !overflowed_) {
                        if (++listed <= mostListed)
                            fresh_[mergerOf(slot, mergerMask)].push_back(
                                freshAt(rowStart + x, color));
                        else
                            dropLists();
                    }
                    if (++low == 0) {
                        if (!high_) high_ = &scratch_.highCounts(b_);
                        ++high_->atSlot(slot);
                    }
                }
            });
    }

    // Puts back to zero the counts of the band's colours, in both tables (the table of the 256s
    // only where set): the colours it lists are all it met.
    void clear() {
        for (const std::vector<Fresh>& listed : fresh_)
            for (const Fresh fresh : listed) {
                const std::uint32_t slot = ColorTable<std::uint8_t>::slotOf(colorOf(fresh));
                low_.atSlot(slot) = 0;
                if (high_ && high_->atSlot(slot) != 0) high_->atSlot(slot) = 0;
            }
    }

    std::uint32_t countOf(std::uint32_t slot) {
        const std::uint32_t high = high_ ? high_->atSlot(slot) : 0;
        return high << 8 | low_.atSlot(slot);
    }

    bool overflowed() const { return overflowed_; }
    void dropLists() {
        overflowed_ = true;
        fresh_ = std::vector<std::vector<Fresh>>(fresh_.size());
    }
    const std::vector<Fresh>& freshFor(int merger) const { return fresh_[merger]; }

    // The merger of a colour: colours are dealt out by 64-slot line of the byte table.
    static std::size_t mergerOf(std::uint32_t slot, std::uint32_t mergerMask) {
        return (slot >> 6) & mergerMask;
    }

private:
    ColorScratch& scratch_;
    int b_;
    ColorTable<std::uint8_t>& low_;
    ColorTable<std::uint32_t>* high_ = nullptr;
    std::vector<std::vector<Fresh>> fresh_;
    bool overflowed_ = false;
};

// The count of a colour over all bands when band `b` is the first that has it; nothing when
// an earlier band has it too.
std::optional<std::uint32_t> countIfFirstIn(std::vector<BandCensus>& bands, std::size_t b,
                                            std::uint32_t slot) {
    for (std::size_t e = 0; e < b; ++e)
        if (bands[e].countOf(slot) != 0) return std::nullopt;
    std::uint32_t count = 0;
    for (std::size_t later = b; later < bands.size(); ++later)
        count += bands[later].countOf(slot);
    return count;
}

// The colours that band `b` is the first to have, in the order its scan meets them, each with
// its count over all bands: a second pass over the band's rows.
std::vector<TColorCount> colorsFirstIn(const TBitmap& bitmap, std::vector<BandCensus>& bands, int b,
                                       int firstRow, int endRow) {
    ColorBits met;
    std::vector<TColorCount> first;
    forEachColorRow(bitmap, firstRow, endRow, [&](int, const std::uint32_t* words, int width) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t color = colorBits(words[x]);
            const std::uint32_t slot = ColorTable<std::uint8_t>::slotOf(color);
            if (met.testAndSet(slot)) continue;
            if (const auto count = countIfFirstIn(bands, static_cast<std::size_t>(b), slot))
                first.push_back(
                    {TColor(static_cast<std::int32_t>(color)), static_cast<std::int32_t>(*count)});
        }
    });
    return first;
}

struct Merged {
    Fresh fresh;
    std::int32_t count;
};

// The colours of one merger, each with its count over all bands, in the order of the scan. A
// colour of band b is new unless an earlier band has it.
std::vector<Merged> mergeBands(std::vector<BandCensus>& bands, int merger) {
    std::vector<Merged> merged;
    for (std::size_t b = 0; b < bands.size(); ++b)
        for (const Fresh fresh : bands[b].freshFor(merger)) {
            const std::uint32_t slot = ColorTable<std::uint8_t>::slotOf(colorOf(fresh));
            if (const auto count = countIfFirstIn(bands, b, slot))
                merged.push_back({fresh, static_cast<std::int32_t>(*count)});
        }
    return merged;
}

// One list in scan order from lists in scan order (a power of two of them), merged two at a
// time, the pairs of each round at once.
std::vector<Merged> mergeByPosition(std::vector<std::vector<Merged>> lists, Workers workers) {
    while (lists.size() > 1) {
        std::vector<std::vector<Merged>> next(lists.size() / 2);
        runWorkers(workers.withCount(static_cast<int>(next.size())), [&](int pair) {
            const std::vector<Merged>& a = lists[2 * std::size_t(pair)];
            const std::vector<Merged>& b = lists[2 * std::size_t(pair) + 1];
            next[pair].resize(a.size() + b.size());
            std::merge(a.begin(), a.end(), b.begin(), b.end(), next[pair].begin(),
                       [](const Merged& x, const Merged& y) { return x.fresh < y.fresh; });
        });
        lists = std::move(next);
    }
    return std::move(lists.front());
}

// The rows are cut into one band per worker and each band is counted on its own; then each
// worker merges the bands' counts of the colours dealt to it. The mergers' lists, each in scan
// order, are merged last by position, so the result does not depend on the number of workers.
// When a band has too many colours to list, each band instead passes over its rows again for
// the colours it is the first to have, and the bands' results follow one another.
std::vector<TColorCount> bandCensus(const TBitmap& bitmap, Workers workers, ColorScratch& scratch,
                                    bool kept, std::size_t mostListed) {
    workers.count = static_cast<int>(
        std::bit_floor(static_cast<unsigned>(std::clamp(workers.count, 1, bitmap.height()))));
    scratch.prepare(workers.count);
    std::vector<BandCensus> bands;
    bands.reserve(static_cast<std::size_t>(workers.count));
    for (int b = 0; b < workers.count; ++b)
        bands.emplace_back(scratch, b);
    runWorkers(workers, [&](int w) {
        bands[w].count(bitmap, bandStart(bitmap, w, workers.count),
                       bandStart(bitmap, w + 1, workers.count), workers.count, mostListed);
    });
    if (std::any_of(bands.begin(), bands.end(),
                    [](const BandCensus& band) { return band.overflowed(); })) {
        std::vector<std::vector<TColorCount>> first(static_cast<std::size_t>(workers.count));
        runWorkers(workers, [&](int w) {
            bands[w].dropLists();
            first[w] = colorsFirstIn(bitmap, bands, w, bandStart(bitmap, w, workers.count),
                                     bandStart(bitmap, w + 1, workers.count));
        });
        bands.clear();
        // Without lists the colours each band met are not at hand: its tables go back instead.
        if (kept) scratch.discard();
        std::size_t total = 0;
        for (const std::vector<TColorCount>& part : first)
            total += part.size();
        std::vector<TColorCount> colors;
        colors.reserve(total);
        for (std::vector<TColorCount>& part : first) {
            colors.insert(colors.end(), part.begin(), part.end());
            part = {};
        }
        return colors;
    }
    std::vector<std::vector<Merged>> merged(static_cast<std::size_t>(workers.count));
    runWorkers(workers, [&](int w) { merged[w] = mergeBands(bands, w); });
    if (kept) runWorkers(workers, [&](int w) { bands[w].clear(); });
    bands.clear();

    const std::vector<Merged> all = mergeByPosition(std::move(merged), workers);
    std::vector<TColorCount> colors(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        colors[i] = {TColor(static_cast<std::int32_t>(colorOf(all[i].fresh))), all[i].count};
    return colors;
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

// Each worker takes a run of the colour table's slots and counts the pixels of those colours
// over the whole bitmap, so no colour is counted by two workers and no count needs merging.
// The runs' lists of colours, each in scan order, are merged by position last, each worker
// writing one stretch of positions, so the result does not depend on the number of workers.
// Every worker reads the whole bitmap, which only pays with many colours: a bitmap whose
// sample shows few is counted by bands.
std::vector<TColorCount> runCensus(const TBitmap& bitmap, Workers workers, ColorScratch* kept,
                                   CensusCounting counting) {
    workers.count = std::clamp(workers.count, 1, 64);
    std::optional<ColorScratch> own; // tables for this census alone, not worth clearing
    ColorScratch& scratch = kept ? *kept : own.emplace();
    if (counting == CensusCounting::byBands)
        return bandCensus(bitmap, workers, scratch, kept != nullptr, kMostListedPerBand);
    if (counting == CensusCounting::byBandsInASecondPass)
        return bandCensus(bitmap, workers, scratch, kept != nullptr, 0);
    const std::optional<std::vector<std::uint32_t>> colorRuns =
        binRuns(bitmap, workers, counting == CensusCounting::byColourRuns);
    if (!colorRuns)
        return bandCensus(bitmap, workers, scratch, kept != nullptr, kMostListedPerBand);
    const std::vector<std::uint32_t>& firstBin = *colorRuns;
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

} // namespace

std::vector<TColorCount> colorCensus(const TBitmap& bitmap, Workers workers, ColorScratch* kept,
                                     CensusCounting counting) {
    if (bitmap.empty()) return {};
    try {
        return runCensus(bitmap, workers, kept, counting);
    } catch (...) {
        if (kept) kept->discard(); // a census cut short leaves counts behind
        throw;
    }
}
