// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/census/ColorBits.h"
#include "platform/image/Color.h"
#include "platform/image/PixelWord.h"

#include <QtGlobal>
#include <cstdint>
#include <optional>

// The set of colour values that painting runs have written into a skin. The save keeps these
// colours in the palette of the file it writes, so the marks keep their own colours on a skin
// whose own colours fill the palette. One bit per colour value; the 2 MiB of bits are only
// taken at the first colour added.
class PaintedColors {
public:
    void add(TColor color) {
        if (!bits_) bits_.emplace();
        if (!bits_->set(static_cast<std::uint32_t>(color.value()) & kColorBits)) ++count_;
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

    void clear() {
        bits_.reset();
        count_ = 0;
        wholeMark_ = 0;
    }

private:
    std::optional<ColorBits> bits_;
    int count_ = 0;
    qint64 wholeMark_ = 0;
};
