// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/detail/BandCensus.h"

#include "imaging/Workers.h"
#include "imaging/census/ColorBits.h"
#include "imaging/census/ColorRows.h"
#include "imaging/census/ColorScratch.h"
#include "imaging/census/ColorTable.h"
#include "imaging/census/detail/FreshList.h"
#include "platform/image/PixelWord.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace colorcount {
namespace {

// The pixels at the start of a row that tell whether it is mostly runs of one colour.
constexpr int kPixelsWeighed = 64;

// The census of one band of rows: the pixel count of each colour, a byte per colour so that the
// part of the table a skin touches stays in the caches, with a second table for the 256s that
// is only made, and only touched, for the colours that get that far. Beside it the colours in
// the order the band's scan meets them, split by the worker that merges them, unless there are
// too many.
class BandCensus {
public:
    // How a band's colours are listed as it meets them.
    struct Lists {
        std::uint32_t mergerMask; // the mergers, a power of two, less one
        std::size_t mostListed;
        std::size_t listed = 0;
    };

    // Band `b` of a census whose tables are those of `scratch`.
    BandCensus(ColorScratch& scratch, int b) : scratch_(scratch), b_(b), low_(scratch.counts(b)) {}

    // A band meeting more than `mostListed` colours drops its lists.
    void count(const TBitmap& bitmap, int firstRow, int endRow, int mergers,
               std::size_t mostListed) {
        fresh_.resize(static_cast<std::size_t>(mergers));
        Lists lists{static_cast<std::uint32_t>(mergers - 1), mostListed};
        forEachColorRow(
            bitmap, firstRow, endRow, [&](int y, const std::uint32_t* words, int width) {
                const std::uint64_t rowStart = std::uint64_t(y) * static_cast<std::uint64_t>(width);
                // A row made mostly of runs of one colour is counted a run at a time: one by
                // one, each count of a run would wait for the one before it. A grainy row is
                // counted pixel by pixel, where the end of each run would be a guess missed.
                // Which a row is, its first pixels tell (read next anyway, unlike a sample
                // spread over the row, whose every read would wait for memory).
                const int weighed = std::min(width, kPixelsWeighed);
                int repeats = 0;
                for (int x = 1; x < weighed; ++x)
                    repeats += colorBits(words[x]) == colorBits(words[x - 1]) ? 1 : 0;
                if (2 * repeats < weighed) {
                    for (int x = 0; x < width; ++x) {
                        const std::uint32_t color = colorBits(words[x]);
                        const std::uint32_t slot = ColorTable<std::uint8_t>::slotOf(color);
                        std::uint8_t& low = low_.atSlot(slot);
                        if (low == 0) listIfFirst(slot, freshAt(rowStart + x, color), lists);
                        if (++low == 0) {
                            if (!high_) high_ = &scratch_.highCounts(b_);
                            ++high_->atSlot(slot);
                        }
                    }
                    return;
                }
                countRuns(words, width, rowStart, lists);
            });
    }

    // Counts a row a run of one colour at a time, apart from the pixel by pixel loop above so
    // that this one takes none of its registers.
    __attribute__((noinline)) void countRuns(const std::uint32_t* words, int width,
                                             std::uint64_t rowStart, Lists& lists) {
        for (int x = 0; x < width;) {
            const std::uint32_t color = colorBits(words[x]);
            int end = x + 1;
            while (end < width && colorBits(words[end]) == color)
                ++end;
            const std::uint32_t slot = ColorTable<std::uint8_t>::slotOf(color);
            std::uint8_t& low = low_.atSlot(slot);
            if (low == 0)
                listIfFirst(slot, freshAt(rowStart + static_cast<std::uint64_t>(x), color), lists);
            add(slot, low, static_cast<std::uint32_t>(end - x));
            x = end;
        }
    }

    // Lists the colour of `slot`, met first at `fresh`, where its byte count is zero and it has
    // no count of 256s either: the band had not met it before.
    __attribute__((always_inline)) void listIfFirst(std::uint32_t slot, Fresh fresh, Lists& lists) {
        if ((high_ && high_->atSlot(slot) != 0) || overflowed_) return;
        if (++lists.listed <= lists.mostListed)
            fresh_[mergerOf(slot, lists.mergerMask)].push_back(fresh);
        else
            dropLists();
    }

    // Adds `pixels` to the count of the colour of `slot`, whose byte count is `low`.
    void add(std::uint32_t slot, std::uint8_t& low, std::uint32_t pixels) {
        const std::uint32_t sum = low + pixels;
        low = static_cast<std::uint8_t>(sum);
        if (sum <= 0xFF) return;
        if (!high_) high_ = &scratch_.highCounts(b_);
        high_->atSlot(slot) += sum >> 8;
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

} // namespace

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

} // namespace colorcount
