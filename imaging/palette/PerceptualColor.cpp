// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/palette/PerceptualColor.h"

#include "platform/system/CpuDispatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// sRGB's channel value as linear light, 0 to 1.
double linearOf(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}
double encodedOf(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

const std::array<double, 256>& linearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (int c = 0; c < 256; ++c)
            values[static_cast<std::size_t>(c)] = linearOf(c / 255.0);
        return values;
    }();
    return table;
}

// The cube root of t >= 0 from a guess out of the exponent's bits (a few percent off) and two
// Halley steps, each of which cubes the relative error: below 1e-11. Faster than the library's,
// which matters for the million colours of a large skin.
constexpr std::uint64_t kCubeRootGuess = 0x2A9F7893782DA1CEull;
double cubeRoot(double t) {
    if (t <= 0) return 0;
    double y = std::bit_cast<double>(std::bit_cast<std::uint64_t>(t) / 3 + kCubeRootGuess);
    for (int step = 0; step < 2; ++step) {
        const double cube = y * y * y;
        y *= (cube + 2 * t) / (2 * cube + t);
    }
    return y;
}

std::int32_t units(double value, double scale) {
    return static_cast<std::int32_t>(std::lrint(value * scale));
}

std::uint8_t channelOf(double linear) {
    return static_cast<std::uint8_t>(std::clamp(std::lrint(encodedOf(linear) * 255), 0L, 255L));
}

// CIELAB (D65), lightness 0 to 100.
constexpr double kWhiteX = 0.95047, kWhiteZ = 1.08883;
constexpr double kLabEpsilon = 216.0 / 24389.0, kLabKappa = 24389.0 / 27.0;

double labF(double t) {
    return t > kLabEpsilon ? cubeRoot(t) : (kLabKappa * t + 16) / 116;
}
double labInverseF(double f) {
    return f * f * f > kLabEpsilon ? f * f * f : (116 * f - 16) / kLabKappa;
}

struct Lab {
    double l, a, b;
};

// Linear sRGB to XYZ, by rows.
constexpr std::array<std::array<double, 3>, 3> kToXyz{{{0.4124564, 0.3575761, 0.1804375},
                                                       {0.2126729, 0.7151522, 0.0721750},
                                                       {0.0193339, 0.1191920, 0.9503041}}};

Lab labOf(double r, double g, double b) {
    const double x = (kToXyz[0][0] * r + kToXyz[0][1] * g + kToXyz[0][2] * b) / kWhiteX;
    const double y = kToXyz[1][0] * r + kToXyz[1][1] * g + kToXyz[1][2] * b;
    const double z = (kToXyz[2][0] * r + kToXyz[2][1] * g + kToXyz[2][2] * b) / kWhiteZ;
    const double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

TColor rgbOfLab(Lab lab) {
    const double fy = (lab.l + 16) / 116;
    const double x = labInverseF(fy + lab.a / 500) * kWhiteX;
    const double y = labInverseF(fy);
    const double z = labInverseF(fy - lab.b / 200) * kWhiteZ;
    return TColor::fromRgb(channelOf(3.2404542 * x - 1.5371385 * y - 0.4985314 * z),
                           channelOf(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z),
                           channelOf(0.0556434 * x - 0.2040259 * y + 1.0572252 * z));
}

// CIELAB with its chroma drawn in: C' = ln(1 + 0.045 C) / 0.045, the hue kept. CIEDE2000
// weighs a chroma difference by 1 / (1 + 0.045 C), less the more saturated the colours are;
// C' is the integral of that weight, so straight distances here follow it. Measured on skins,
// palettes fitted here come out nearer the painting by CIEDE2000 than those fitted in plain
// CIELAB (2 to 6 % lower mean error) or in OKLab (10 to 18 % lower).
constexpr double kChromaDrawIn = 0.045;
double drawnInRatio(double c) {
    return c == 0 ? 1 : std::log1p(kChromaDrawIn * c) / (kChromaDrawIn * c);
}

// C' / C by the chroma, linearly between the values at every 1/16 of a unit: off by less than
// 1e-6 of itself, and a lookup instead of a logarithm for each of a million colours. sRGB's
// chroma stays below 134.
constexpr int kRatioSteps = 16, kRatioEntries = 160 * kRatioSteps + 2;
const std::array<double, kRatioEntries>& ratioTable() {
    static const std::array<double, kRatioEntries> table = [] {
        std::array<double, kRatioEntries> values{};
        for (int i = 0; i < kRatioEntries; ++i)
            values[static_cast<std::size_t>(i)] =
                drawnInRatio(static_cast<double>(i) / kRatioSteps);
        return values;
    }();
    return table;
}

Lab drawnInOf(Lab lab) {
    const double c = std::sqrt(lab.a * lab.a + lab.b * lab.b) * kRatioSteps;
    const std::array<double, kRatioEntries>& ratio = ratioTable();
    const auto at = std::min(static_cast<std::size_t>(c), ratio.size() - 2);
    const double part = c - static_cast<double>(at);
    const double drawn = ratio[at] + (ratio[at + 1] - ratio[at]) * part;
    return {lab.l, lab.a * drawn, lab.b * drawn};
}
Lab drawnOutOf(Lab lab) {
    const double c = std::sqrt(lab.a * lab.a + lab.b * lab.b);
    if (c == 0) return lab;
    const double out = std::expm1(kChromaDrawIn * c) / kChromaDrawIn / c;
    return {lab.l, lab.a * out, lab.b * out};
}

// perceptualOf for kLanes colours at a time, in the lanes of vectors (the compiler's vector
// extension): each lane does perceptualOf's operations in its order, so the places are the same
// bit for bit. The products of the matrix with each channel's linear value come from a table
// (the same products), the cube roots' Halley steps, the divisions and the rest run on whole
// vectors, built for the baseline processor and for AVX2 (without FMA: no operation is fused).
constexpr int kLanes = 4;
using Doubles = double __attribute__((vector_size(kLanes * sizeof(double))));
using Longs = std::int64_t __attribute__((vector_size(kLanes * sizeof(std::int64_t))));
using Ints = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));
#define GORVIK_LANES_INLINE [[gnu::always_inline]] inline
// Lanes pass between functions that are always inlined, never by a call: the compiler's warning
// that returning them from a call differs with AVX does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// terms[row][channel][value]: kToXyz[row][channel] times the channel value's linear light.
using Terms = std::array<std::array<std::array<double, 256>, 3>, 3>;
const Terms& termsTable() {
    static const Terms table = [] {
        Terms terms{};
        const std::array<double, 256>& linear = linearTable();
        for (std::size_t row = 0; row < 3; ++row)
            for (std::size_t channel = 0; channel < 3; ++channel)
                for (std::size_t value = 0; value < 256; ++value)
                    terms[row][channel][value] = kToXyz[row][channel] * linear[value];
        return terms;
    }();
    return table;
}

GORVIK_LANES_INLINE Doubles labFOfLanes(const Doubles& t) {
    Longs bits;
    std::memcpy(&bits, &t, sizeof bits);
    for (int lane = 0; lane < kLanes; ++lane)
        bits[lane] =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(bits[lane]) / 3 + kCubeRootGuess);
    Doubles y;
    std::memcpy(&y, &bits, sizeof y);
    for (int step = 0; step < 2; ++step) {
        const Doubles cube = y * y * y;
        y *= (cube + 2.0 * t) / (2.0 * cube + t);
    }
    return t > kLabEpsilon ? y : (kLabKappa * t + 16.0) / 116.0;
}

// lrint of each lane, rounding to the nearest whole number and ties to even as lrint does in the
// default rounding mode: below 2^51, adding 1.5 x 2^52 leaves no fraction and taking it away is
// exact.
GORVIK_LANES_INLINE Ints unitsOfLanes(const Doubles& value) {
    constexpr double kRounder = 0x1.8p52;
    const Doubles scaled = value * static_cast<double>(kPerceptualUnits);
    return __builtin_convertvector((scaled + kRounder) - kRounder, Ints);
}

GORVIK_LANES_INLINE void placesOfLanes(const TColor* colors, std::array<std::int32_t, 3>* places) {
    const Terms& terms = termsTable();
    Doubles x, y, z;
    for (int lane = 0; lane < kLanes; ++lane) {
        const TColor color = colors[lane];
        const auto r = static_cast<std::size_t>(color.red()),
                   g = static_cast<std::size_t>(color.green()),
                   b = static_cast<std::size_t>(color.blue());
        x[lane] = terms[0][0][r] + terms[0][1][g] + terms[0][2][b];
        y[lane] = terms[1][0][r] + terms[1][1][g] + terms[1][2][b];
        z[lane] = terms[2][0][r] + terms[2][1][g] + terms[2][2][b];
    }
    const Doubles fx = labFOfLanes(x / kWhiteX), fy = labFOfLanes(y), fz = labFOfLanes(z / kWhiteZ);
    const Doubles l = 116.0 * fy - 16.0, a = 500.0 * (fx - fy), b = 200.0 * (fy - fz);

    Doubles c = a * a + b * b;
    for (int lane = 0; lane < kLanes; ++lane)
        c[lane] = std::sqrt(c[lane]);
    c *= static_cast<double>(kRatioSteps);
    const std::array<double, kRatioEntries>& ratio = ratioTable();
    const Longs last = Longs{} + static_cast<std::int64_t>(ratio.size() - 2);
    Longs at = __builtin_convertvector(c, Longs);
    at = at < last ? at : last;
    const Doubles part = c - __builtin_convertvector(at, Doubles);
    Doubles low, high;
    for (int lane = 0; lane < kLanes; ++lane) {
        low[lane] = ratio[static_cast<std::size_t>(at[lane])];
        high[lane] = ratio[static_cast<std::size_t>(at[lane]) + 1];
    }
    const Doubles drawn = low + (high - low) * part;

    const Ints lUnits = unitsOfLanes(l), aUnits = unitsOfLanes(a * drawn),
               bUnits = unitsOfLanes(b * drawn);
    for (int lane = 0; lane < kLanes; ++lane)
        places[lane] = {lUnits[lane], aUnits[lane], bUnits[lane]};
}

// Whole groups of kLanes colours, then the rest in a group filled up with its last colour.
GORVIK_LANES_INLINE void placesIn(const TColor* colors, std::size_t count,
                                  std::array<std::int32_t, 3>* places) {
    std::size_t at = 0;
    for (; at + kLanes <= count; at += kLanes)
        placesOfLanes(colors + at, places + at);
    if (at == count) return;
    std::array<TColor, kLanes> rest;
    std::array<std::array<std::int32_t, 3>, kLanes> restPlaces;
    for (std::size_t lane = 0; lane < kLanes; ++lane)
        rest[lane] = colors[std::min(at + lane, count - 1)];
    placesOfLanes(rest.data(), restPlaces.data());
    std::copy_n(restPlaces.begin(), count - at, places + at);
}

void placesBaseline(const TColor* colors, std::size_t count, std::array<std::int32_t, 3>* places) {
    placesIn(colors, count, places);
}

#ifdef GORVIK_AVX2_CODE
__attribute__((target("avx2"))) void placesAvx2(const TColor* colors, std::size_t count,
                                                std::array<std::int32_t, 3>* places) {
    placesIn(colors, count, places);
}
#endif

} // namespace

PerceptualColor perceptualOf(TColor color) {
    const std::array<double, 256>& linear = linearTable();
    const double r = linear[static_cast<std::size_t>(color.red())];
    const double g = linear[static_cast<std::size_t>(color.green())];
    const double b = linear[static_cast<std::size_t>(color.blue())];
    const Lab lab = drawnInOf(labOf(r, g, b));
    return {units(lab.l, kPerceptualUnits), units(lab.a, kPerceptualUnits),
            units(lab.b, kPerceptualUnits)};
}

TColor colorAt(double l, double a, double b) {
    return rgbOfLab(drawnOutOf({l / kPerceptualUnits, a / kPerceptualUnits, b / kPerceptualUnits}));
}

void perceptualPlacesOf(const TColor* colors, std::size_t count,
                        std::array<std::int32_t, 3>* places) {
    using Places = void (*)(const TColor*, std::size_t, std::array<std::int32_t, 3>*);
    pickedKernel<Places>(placesBaseline, GORVIK_AVX2_KERNEL(placesAvx2))(colors, count, places);
}
