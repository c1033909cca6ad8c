// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The moments of weighted points, which the median cut and the k-means passes sum.

#include "imaging/palette/detail/PerceptualPlace.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace perceptual {

// The weight of a set of points and the sums of their weighted coordinates and squares, exact.
struct Moments {
    std::int64_t weight = 0;
    std::array<std::int64_t, 3> sum{}, squares{};

    // The weight and the sums alone, enough for the mean.
    void addMean(const std::array<std::int32_t, 3>& place, std::int64_t pointWeight) {
        weight += pointWeight;
        for (std::size_t axis = 0; axis < 3; ++axis)
            sum[axis] += pointWeight * place[axis];
    }
    // A point of the weight at the place: as add(momentsOf(place, pointWeight)).
    void addPoint(const std::array<std::int32_t, 3>& place, std::int64_t pointWeight) {
        weight += pointWeight;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            sum[axis] += pointWeight * place[axis];
            squares[axis] += pointWeight * place[axis] * place[axis];
        }
    }
    void add(const Moments& other) {
        weight += other.weight;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            sum[axis] += other.sum[axis];
            squares[axis] += other.squares[axis];
        }
    }
    Moments minus(const Moments& other) const {
        Moments rest = *this;
        rest.weight -= other.weight;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            rest.sum[axis] -= other.sum[axis];
            rest.squares[axis] -= other.squares[axis];
        }
        return rest;
    }
    // The weighted squared distances from the mean along one axis, and in all.
    double spreadAlong(std::size_t axis) const {
        if (weight == 0) return 0;
        const auto s = static_cast<double>(sum[axis]);
        return static_cast<double>(squares[axis]) - s * s / static_cast<double>(weight);
    }
    double spread() const { return spreadAlong(0) + spreadAlong(1) + spreadAlong(2); }
    Place mean() const {
        Place m{};
        for (std::size_t axis = 0; axis < 3; ++axis)
            m[axis] = static_cast<std::int32_t>(
                std::lrint(static_cast<double>(sum[axis]) / static_cast<double>(weight)));
        return m;
    }
};

inline Moments momentsOf(const Place& place, std::int64_t weight) {
    Moments m;
    m.weight = weight;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        m.sum[axis] = weight * place[axis];
        m.squares[axis] = weight * place[axis] * place[axis];
    }
    return m;
}

} // namespace perceptual
