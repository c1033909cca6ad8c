// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/census/ColorTable.h"
#include "platform/system/HugePages.h"

#include <cstdint>
#include <optional>
#include <vector>

// The big tables of the colour census and of the nearest copy, kept by a thread that works
// through one skin after another: their pages are faulted in by its first skins only, and each
// use leaves every table it touched all zero again, cleared entry by entry rather than freed. A
// table given back to the system costs its fresh pages again on the next skin, and in a
// process of many threads each release also interrupts every core that runs one of them.
//
// One thread's scratch is used by one census or copy at a time; the workers of that census or
// copy share it, each taking the parts of its own index.
class ColorScratch {
public:
    ColorScratch() = default;
    ColorScratch(const ColorScratch&) = delete;
    ColorScratch& operator=(const ColorScratch&) = delete;
    ~ColorScratch() { discard(); }

    // Gives every table back, for a use that ended part way (by an exception) and so may have
    // left entries set.
    void discard() {
        for (std::vector<std::uint64_t*>& chunks : listChunks_)
            for (std::uint64_t* chunk : chunks)
                releaseZeroedPages(chunk, kListChunkBytes);
        listChunks_.clear();
        highCounts_.clear();
        counts_.clear();
        nearest_.reset();
    }

    // The census's byte counts of every colour for worker w (or, shared by all workers, w = 0),
    // all zero, made when first asked for. Each count is read before it is written.
    ColorTable<std::uint8_t>& counts(int w) {
        return made(counts_[static_cast<std::size_t>(w)], Touch::ReadFirst);
    }
    // The nearest copy's entry found for each colour, all zero.
    ColorTable<std::uint8_t>& nearest() { return made(nearest_); }

    // Makes room for the parts of this many workers; called before they start.
    void prepare(int workers) {
        const auto size = static_cast<std::size_t>(workers);
        if (counts_.size() < size) counts_.resize(size);
        if (highCounts_.size() < size) highCounts_.resize(size);
        if (listChunks_.size() < size) listChunks_.resize(size);
    }
    // Worker w's counts of the 256s, all zero, made when first asked for.
    ColorTable<std::uint32_t>& highCounts(int w) {
        return made(highCounts_[static_cast<std::size_t>(w)]);
    }
    // Worker w's chunks of kListChunkBytes for its list of colours, from the system, in the
    // order the list fills them; a list overwrites what the last one left.
    std::vector<std::uint64_t*>& listChunks(int w) {
        return listChunks_[static_cast<std::size_t>(w)];
    }

    static constexpr std::size_t kListChunkBytes = kHugePageBytes;

private:
    template <class T>
    static ColorTable<T>& made(std::optional<ColorTable<T>>& table,
                               Touch touch = Touch::WriteFirst) {
        if (!table) table.emplace(touch);
        return *table;
    }

    std::optional<ColorTable<std::uint8_t>> nearest_;
    std::vector<std::optional<ColorTable<std::uint8_t>>> counts_;
    std::vector<std::optional<ColorTable<std::uint32_t>>> highCounts_;
    std::vector<std::vector<std::uint64_t*>> listChunks_;
};
