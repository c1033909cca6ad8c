// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The colour census (Tmakepalette): a bitmap's distinct colours, their pixel counts and their
// ranking, which the saves' palettes and the palette window are made from. It holds no window:
// the palette window that shows the census as swatches is ui/palette.h.

#include "imaging/Workers.h"
#include "imaging/census/detail/CountsOfCounts.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Color.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <vector>

class ColorScratch;

// One distinct colour of a bitmap and the number of its pixels that have it.
struct TColorCount {
    TColor color;
    std::int32_t count = 0;

    bool operator==(const TColorCount&) const = default;
};

// The entries of a census in the arrangement that a selection sort on the count gives (greatest
// first, the chosen entry swapped into place), read like a constant array. The arrangement is
// made only as far as it is read: a save reads the first 256 of a million colours. Each read
// sees the complete arrangement's entry; reading from several threads at once is safe.
class RankedColors {
public:
    using value_type = TColorCount;
    using const_iterator = const TColorCount*;
    using iterator = const_iterator;
    using size_type = std::size_t;

    RankedColors() = default;
    RankedColors(const RankedColors& other) { *this = other; }
    RankedColors& operator=(const RankedColors& other);

    // Starts the arrangement afresh from these entries in census order, copied by `workers`
    // threads.
    void assign(const std::vector<TColorCount>& census, Workers workers = {});

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const TColorCount& operator[](std::size_t i) const {
        if (i >= arranged_.load(std::memory_order_acquire)) arrangeThrough(i + 1);
        return entries_.get()[i];
    }
    // The first n entries.
    std::span<const TColorCount> first(std::size_t n) const {
        arrangeThrough(n);
        return entries().first(n);
    }
    // All of them.
    std::span<const TColorCount> all() const {
        arrangeThrough(size_);
        return entries();
    }
    const TColorCount* data() const { return all().data(); }
    const TColorCount* begin() const { return data(); }
    const TColorCount* end() const { return data() + size(); }

    friend bool operator==(const RankedColors& ranked, const std::vector<TColorCount>& entries) {
        return std::ranges::equal(ranked.all(), entries);
    }

private:
    // Gives at least the first `wanted` entries their final places.
    void arrangeThrough(std::size_t wanted) const;

    std::span<TColorCount> entries() const { return {entries_.get(), size_}; }
    // Makes room for `size` entries, not yet made.
    void allocate(std::size_t size);

    // The entries live in memory of their own rather than in a vector, which would set each to
    // zero on one thread before the copy: for millions of colours the copy is shared out, and
    // with it the first touch of the fresh pages.
    struct Free {
        void operator()(TColorCount* entries) const { ::operator delete(entries); }
    };
    std::unique_ptr<TColorCount, Free> entries_;
    std::size_t size_ = 0;
    mutable std::atomic<std::size_t> arranged_ = 0; // entries in their final places
    mutable std::mutex arranging_;
    // The threads the arrangement's passes over all the entries are shared out to, on threads
    // of their own: those of the copy, whose set may be gone by then.
    int arrangers_ = 1;
    // The counts of the entries not yet in their places, counted by the copy, for a census of
    // many colours: the arrangement then needs no pass of its own to find its last count.
    mutable std::optional<CountsOfCounts> remaining_;
};

// The colour census of a bitmap: its distinct colours with their pixel counts, and the same
// entries ranked by count, most frequent first. Built in one step, then only read.
class Tmakepalette {
public:
    // Takes the census of the bitmap with `workers` threads (in the tables of `scratch`, when
    // given), then ranks it. The bitmap is only read.
    Tmakepalette(const TBitmap& bitmap, Workers workers, ColorScratch* scratch = nullptr);

    // One entry per distinct colour, in the order the scan first meets it: rows from the top,
    // each row from the left.
    std::vector<TColorCount> colors;
    // The entries of `colors` in the arrangement that a selection sort on the count (greatest
    // first, swapping the chosen entry into place) gives, made as far as it is read; see Rank().
    RankedColors ranked;

    // Replaces `colors` by the census of the bitmap; leaves `ranked` alone.
    void Census(const TBitmap& bitmap, Workers workers, ColorScratch* scratch = nullptr);
    // Replaces `ranked` by the ranked copy of `colors`.
    void Rank();

    // The colour of rank i, 0 <= i < Count().
    TColor ColorAt(std::int32_t i) const { return ranked[static_cast<std::size_t>(i)].color; }
    std::int32_t Count() const { return static_cast<std::int32_t>(colors.size()); }

private:
    // The census's number of workers, which a later Rank() shares out to on threads of its own:
    // the census's set of threads may be gone by then.
    int workers_ = 1;
};

// Where each of the census's colours `followed` (indices into `colors`) stands in the ranking's
// arrangement when it comes to the colour's count, that is once every colour of a greater count
// has its place: the colours of one count rank in the order of these positions. Found without
// arranging the ranking; the passes over all the colours are shared out to `workers`.
std::vector<std::size_t> positionsWhenTheirCountComes(const Tmakepalette& census,
                                                      std::span<const std::size_t> followed,
                                                      const Workers& workers);
