// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/pal.h"

#include "imaging/Workers.h"
#include "imaging/census/detail/ColorCensus.h"
#include "imaging/census/detail/SelectionRanking.h"
#include "platform/system/HugePages.h"

#include <algorithm>
#include <memory>

namespace {

// The first arrangement gives at least this many entries their places: a save's palette.
constexpr std::size_t kFirstArranged = 256;
// From this many entries on, the copy counts their counts for the arrangements.
constexpr std::size_t kCountedFrom = std::size_t{1} << 14;

} // namespace

RankedColors& RankedColors::operator=(const RankedColors& other) {
    if (this == &other) return *this;
    const std::scoped_lock lock(arranging_, other.arranging_);
    allocate(other.size_);
    std::uninitialized_copy_n(other.entries_.get(), other.size_, entries_.get());
    arranged_.store(other.arranged_.load());
    arrangers_ = other.arrangers_;
    remaining_ = other.remaining_;
    return *this;
}

void RankedColors::allocate(std::size_t size) {
    entries_.reset();
    size_ = 0;
    if (size == 0) return;
    const std::size_t bytes = size * sizeof(TColorCount);
    entries_.reset(static_cast<TColorCount*>(::operator new(bytes)));
    preferHugePages(entries_.get(), bytes);
    size_ = size;
}

void RankedColors::assign(const std::vector<TColorCount>& census, Workers workers) {
    const std::scoped_lock lock(arranging_);
    allocate(census.size());
    // Each worker copies a stretch of whole huge pages, so that no two fault in the same one.
    const std::size_t perPage = kHugePageBytes / sizeof(TColorCount);
    const std::size_t pages = (census.size() + perPage - 1) / perPage;
    const int copiers =
        static_cast<int>(std::clamp<std::size_t>(pages, 1, std::max(workers.count, 1)));
    // The copiers count the counts as well, for a census whose first read leaves much to
    // arrange later.
    const bool counting = census.size() > kCountedFrom;
    std::vector<CountsOfCounts> counted(counting ? static_cast<std::size_t>(copiers) : 0);
    runWorkers(workers.withCount(copiers), [&](int w) {
        const std::size_t first = std::min(census.size(), pages * w / copiers * perPage);
        const std::size_t end = std::min(census.size(), pages * (w + 1) / copiers * perPage);
        std::uninitialized_copy(census.begin() + static_cast<std::ptrdiff_t>(first),
                                census.begin() + static_cast<std::ptrdiff_t>(end),
                                entries_.get() + first);
        if (!counting) return;
        CountsOfCounts mine; // made and faulted in by the copier's own thread
        for (std::size_t e = first; e < end; ++e)
            mine.add(census[e].count);
        counted[static_cast<std::size_t>(w)] = std::move(mine);
    });
    remaining_.reset();
    if (counting) {
        remaining_.emplace(std::move(counted.front()));
        for (std::size_t w = 1; w < counted.size(); ++w)
            remaining_->add(counted[w]);
    }
    arranged_.store(0);
    arrangers_ = std::max(workers.count, 1);
}

// Each further arrangement goes at least twice as far as the last, so reading the entries one
// after another arranges them in a few steps; one that would go far goes all the way.
void RankedColors::arrangeThrough(std::size_t wanted) const {
    if (wanted <= arranged_.load(std::memory_order_acquire)) return;
    const std::scoped_lock lock(arranging_);
    const std::size_t done = arranged_.load(std::memory_order_relaxed);
    if (wanted <= done) return;
    const std::size_t size = size_;
    std::size_t target = std::max({wanted, 2 * done, kFirstArranged});
    if (target >= size / 2) target = size;
    arrangeFirst(entries().subspan(done), target - done, arrangers_,
                 remaining_ ? &*remaining_ : nullptr);
    if (remaining_) {
        if (target == size)
            remaining_.reset();
        else
            remaining_->dropGreatest(target - done);
    }
    arranged_.store(target, std::memory_order_release);
}

Tmakepalette::Tmakepalette(const TBitmap& bitmap, Workers workers, ColorScratch* scratch) {
    Census(bitmap, workers, scratch);
    ranked.assign(colors, workers);
}

void Tmakepalette::Census(const TBitmap& bitmap, Workers workers, ColorScratch* scratch) {
    colors = colorCensus(bitmap, workers, scratch);
    workers_ = workers.count;
}

void Tmakepalette::Rank() {
    ranked.assign(colors, workers_);
}

std::vector<std::size_t> positionsWhenTheirCountComes(const Tmakepalette& census,
                                                      std::span<const std::size_t> followed,
                                                      const Workers& workers) {
    return positionsWhenTheirCountComes(std::span<const TColorCount>(census.colors), followed,
                                        workers);
}
