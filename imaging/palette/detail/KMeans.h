// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The k-means passes that move the free entries of the perceptual palette.

#include "imaging/Workers.h"
#include "imaging/palette/detail/Moments.h"
#include "imaging/palette/detail/PalettePoints.h"
#include "imaging/palette/detail/PerceptualPlace.h"
#include "platform/image/Color.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace perceptual {

// An entry of the palette being built: where it lies, and for an entry held in place or
// snapped, its exact colour.
struct Entry {
    Place place;
    bool locked = false;
    bool exact = false;
    TColor color;
};

// The k-means passes: each point goes to its nearest entry, then each free entry moves to the
// weighted mean of its points.
class Means {
public:
    Means(const Points& points, std::vector<Entry>& entries, Workers workers)
        : points_(points), entries_(entries), workers_(workers), nearest_(points.size()),
          distance_(points.size()),
          sums_(static_cast<std::size_t>(workers.count), std::vector<Moments>(entries.size())) {}

    void pass() {
        assign();
        move();
    }

    // The points of each entry after the last pass.
    const std::vector<std::uint16_t>& nearest() const { return nearest_; }
    const std::vector<Moments>& clusters() const { return clusters_; }

private:
    // Each point to its nearest entry (of equally near ones, the first), and the sums of each
    // entry's points.
    void assign();

    // Each free entry to the mean of its points; one left without points to the point served
    // worst (the most pixels times the squared distance), each such point taken once.
    void move();

    const Points& points_;
    std::vector<Entry>& entries_;
    Workers workers_;
    std::vector<std::uint16_t> nearest_;
    std::vector<std::int64_t> distance_;
    std::vector<std::vector<Moments>> sums_;
    std::vector<Moments> clusters_;
};

} // namespace perceptual
