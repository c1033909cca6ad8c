// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Colour differences for the tests, worked out from the published formulas in full precision,
// apart from the program's own colour space.

#include "platform/image/Color.h"

#include <array>
#include <cmath>
#include <numbers>

// CIELAB (D65) of a colour's sRGB: lightness 0 to 100, and the two opponent axes.
inline std::array<double, 3> labOf(TColor color) {
    // Undoes the sRGB transfer curve, since the matrix below needs linear light. Channel 10
    // (0.0392) falls on the straight piece, channel 11 (0.0431) on the power curve.
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(color.red()), g = linear(color.green()), b = linear(color.blue());
    // Each sum is divided by its value for white, so white gives 1 on all three and comes out at
    // lightness 100 with both axes about 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The CIEDE2000 difference of two CIELAB colours (Sharma, Wu and Dalal's statement of it).
inline double ciede2000(const std::array<double, 3>& lab1, const std::array<double, 3>& lab2) {
    constexpr double kDegree = std::numbers::pi / 180;
    const auto [l1, a1, b1] = lab1;
    const auto [l2, a2, b2] = lab2;
    const double meanChroma = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2;
    const double power7 = std::pow(meanChroma, 7);
    // Near grey g approaches 0.5 and stretches a by half; at high chroma it fades to 0. Two greys
    // give 0 over 25^7, never 0 over 0.
    const double g = 0.5 * (1 - std::sqrt(power7 / (power7 + std::pow(25.0, 7))));
    const double a1p = (1 + g) * a1, a2p = (1 + g) * a2;
    const double c1 = std::hypot(a1p, b1), c2 = std::hypot(a2p, b2);
    auto hueOf = [&](double b, double a) {
        // A grey has no hue and counts as 0, which the mean hue below relies on.
        if (a == 0 && b == 0) return 0.0;
        const double h = std::atan2(b, a) / kDegree;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hueOf(b1, a1p), h2 = hueOf(b2, a2p);
    double dh = 0;
    if (c1 * c2 != 0) {
        // Takes the shorter way round the circle: from 350 to 10 is -340, which becomes 20.
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dL = l2 - l1, dC = c2 - c1;
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(dh / 2 * kDegree);
    const double meanL = (l1 + l2) / 2, meanC = (c1 + c2) / 2;
    // With a grey on either side the plain sum stands: its hue is 0, so the sum is the other
    // colour's hue.
    double meanH = h1 + h2;
    if (c1 * c2 != 0) {
        // Hues more than half a turn apart are averaged across 0: 350 and 20 give 5, 350 and 4
        // give 357.
        if (std::abs(h1 - h2) <= 180)
            meanH = (h1 + h2) / 2;
        else
            meanH = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t =
        1 - 0.17 * std::cos((meanH - 30) * kDegree) + 0.24 * std::cos(2 * meanH * kDegree) +
        0.32 * std::cos((3 * meanH + 6) * kDegree) - 0.20 * std::cos((4 * meanH - 63) * kDegree);
    const double turn = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
    const double meanC7 = std::pow(meanC, 7);
    const double rc = 2 * std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7)));
    const double lightness2 = (meanL - 50) * (meanL - 50);
    const double sl = 1 + 0.015 * lightness2 / std::sqrt(20 + lightness2);
    const double sc = 1 + 0.045 * meanC, sh = 1 + 0.015 * meanC * t;
    // The size of rt stays below 2 (at most 2 * sin 60°, about 1.73), so the cross term cannot
    // make the sum under the root negative.
    const double rt = -std::sin(2 * turn * kDegree) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}
