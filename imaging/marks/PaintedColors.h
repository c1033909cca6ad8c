// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/census/ColorBits.h"
#include "platform/image/Color.h"
#include "platform/image/PixelWord.h"

#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <vector>

// The set of colour values that painting runs have written into a skin. The save keeps these
// colours in the palette of the file it writes, so the marks keep their own colours on a skin
// whose own colours fill the palette. One bit per colour value; the 2 MiB of bits are only
// taken at the first colour added, and kept by clear() where few were set.
class PaintedColors {
public:
    void add(TColor color) {
        if (!bits_) bits_.emplace();
        const std::uint32_t value = static_cast<std::uint32_t>(color.value()) & kColorBits;
        if (bits_->set(value)) return;
        ++count_;
        if (added_.size() < kMostListed) added_.push_back(value);
    }

    bool contains(TColor color) const {
        const auto value = static_cast<std::uint32_t>(color.value());
        return bits_ && value <= kColorBits && bits_->test(value);
    }

    // The number of distinct colours added.
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Every colour of a mark is in the set: the mark's pixels as they stood when their content
    // had the key `content` (QImage::cacheKey(), which changes with every write to the pixels).
    void noteEveryColorOf(qint64 content) { wholeMark_ = content; }
    bool holdsEveryColorOf(qint64 content) const {
        return wholeMark_ != 0 && wholeMark_ == content;
    }

    // Forgets every colour. Where few were added their bits are cleared one by one and the
    // bits' pages kept: a painting after the next load (a batch tool's job thread after its
    // last skin) then faults in none of them again, and nothing is given back to the system,
    // which in a process of many threads interrupts every core that runs one of them.
    void clear() {
        if (bits_ && count_ <= static_cast<int>(kMostListed))
            for (const std::uint32_t value : added_)
                bits_->reset(value);
        else
            bits_.reset();
        added_.clear();
        count_ = 0;
        wholeMark_ = 0;
    }

private:
    // The colours listed to be cleared one by one: far more than any mark has.
    static constexpr std::size_t kMostListed = 4096;

    std::optional<ColorBits> bits_;
    std::vector<std::uint32_t> added_; // the first kMostListed colours added
    int count_ = 0;
    qint64 wholeMark_ = 0;
};
