// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Colours placed in a perceptual space, where the straight distance between two colours
// follows how different they look, as whole numbers so that sums and distances are exact. The
// space is CIELAB (D65) with its chroma drawn in the way CIEDE2000 weighs it (see the .cpp).

#include "platform/image/Color.h"

#include <array>
#include <cstddef>
#include <cstdint>

// A colour's place: lightness and the two opponent axes, kPerceptualUnits to one unit of the
// space (a just-noticeable difference is about one unit).
struct PerceptualColor {
    std::int32_t l = 0, a = 0, b = 0;
    bool operator==(const PerceptualColor&) const = default;
};

constexpr int kPerceptualUnits = 64;

// The place of a colour's red, green and blue (sRGB); the rest of the value is ignored.
PerceptualColor perceptualOf(TColor color);

// The places of many colours at once, as perceptualOf gives them, as {l, a, b}: several colours
// at a time in the lanes of vectors, each lane doing perceptualOf's operations in its order.
void perceptualPlacesOf(const TColor* colors, std::size_t count,
                        std::array<std::int32_t, 3>* places);

// The colour nearest to a place given in units (not necessarily whole): the place turned back
// into sRGB, each channel rounded and held to 0..255.
TColor colorAt(double l, double a, double b);

constexpr std::int64_t squaredDistance(const PerceptualColor& p, const PerceptualColor& q) {
    const std::int64_t dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}
