// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/pal.h"

#include "imaging/ColorCensus.h"
#include "imaging/SelectionRanking.h"
#include "platform/image/HugePages.h"

#include <algorithm>

namespace {

// The first arrangement gives at least this many entries their places: a save's palette.
constexpr std::size_t kFirstArranged = 256;

} // namespace

RankedColors& RankedColors::operator=(const RankedColors& other) {
    if (this == &other) return *this;
    const std::scoped_lock lock(arranging_, other.arranging_);
    entries_ = other.entries_;
    arranged_.store(other.arranged_.load());
    return *this;
}

void RankedColors::assign(const std::vector<TColorCount>& census) {
    const std::scoped_lock lock(arranging_);
    entries_.clear();
    reserveInHugePages(entries_, census.size());
    entries_.assign(census.begin(), census.end());
    arranged_.store(0);
}

// Each further arrangement goes at least twice as far as the last, so reading the entries one
// after another arranges them in a few steps; one that would go far goes all the way.
void RankedColors::arrangeThrough(std::size_t wanted) const {
    if (wanted <= arranged_.load(std::memory_order_acquire)) return;
    const std::scoped_lock lock(arranging_);
    const std::size_t done = arranged_.load(std::memory_order_relaxed);
    if (wanted <= done) return;
    const std::size_t size = entries_.size();
    std::size_t target = std::max({wanted, 2 * done, kFirstArranged});
    if (target >= size / 8) target = size;
    arrangeFirst(std::span(entries_).subspan(done), target - done);
    arranged_.store(target, std::memory_order_release);
}

Tmakepalette::Tmakepalette(const TBitmap& bitmap, int workers, ColorScratch* scratch) {
    Census(bitmap, workers, scratch);
    Rank();
}

void Tmakepalette::Census(const TBitmap& bitmap, int workers, ColorScratch* scratch) {
    colors = colorCensus(bitmap, workers, scratch);
}

void Tmakepalette::Rank() {
    ranked.assign(colors);
}
