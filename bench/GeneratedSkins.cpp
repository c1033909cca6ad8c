// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "GeneratedSkins.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Builds painted-looking test skins from a seed and finds and loads skin files for the benchmarks.
// One Random feeds the whole skin in a fixed order: six waves, nine colour seeds, the panel lines
// and rivets, then three grain draws per pixel. Adding, dropping or moving a draw therefore
// changes every pixel that depends on a later one. The layout is drawn before the grain, so a
// different grain strength leaves the regions and lines where they were.
constexpr std::array<std::array<float, 3>, 6> kCamouflage = {{
    {74, 83, 54},    // olive drab
    {107, 112, 72},  // grey green
    {139, 119, 84},  // tan
    {92, 74, 56},    // brown
    {122, 126, 122}, // medium grey
    {58, 66, 48},    // dark green
}};

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() { // splitmix64
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 24 bits fit a float exactly, so the result runs from 0 to 16777215/16777216 and
    // never rounds up to 1.
    float uniform() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
    // n must be above 0, since the remainder divides by it.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // Near-normal with mean 0 and deviation 1: four 16-bit uniforms summed.
    float normal() {
        const std::uint64_t bits = next();
        float sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += static_cast<float>((bits >> (16 * i)) & 0xFFFF);
        // Four uniforms have mean 2 and variance 4/12, so subtracting 2 and multiplying by the
        // square root of 3 gives deviation 1. No result lies outside about ±3.46.
        return (sum / 65536.0f - 2.0f) * 1.7320508f;
    }

private:
    std::uint64_t state_;
};

// A slow wave along one axis: the sum of three sines of random phase.
std::vector<float> wave(Random& random, int size, float periods) {
    std::array<float, 3> phase{}, frequency{};
    for (int k = 0; k < 3; ++k) {
        phase[k] = random.uniform() * 6.2831853f;
        // Sine k makes between periods * (k + 1) and one more cycles over the size: for periods 3,
        // that is 3 to 4, 6 to 7 and 9 to 10. With weights 1, 1/2 and 1/3 the sum stays within
        // about ±1.83.
        frequency[k] = (periods * static_cast<float>(k + 1) + random.uniform()) * 6.2831853f /
                       static_cast<float>(size);
    }
    std::vector<float> values(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        for (int k = 0; k < 3; ++k)
            values[i] += std::sin(static_cast<float>(i) * frequency[k] + phase[k]) /
                         static_cast<float>(k + 1);
    return values;
}

} // namespace

// Above the complexity bound: one pass, so the skins stay pixel for pixel.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
TBitmap generatedSkin(int side, double grain, std::uint64_t seed) {
    Random random(seed);
    const float warp = 0.12f * static_cast<float>(side);
    const std::vector<float> warpXRow = wave(random, side, 1), warpXColumn = wave(random, side, 2);
    const std::vector<float> warpYRow = wave(random, side, 2), warpYColumn = wave(random, side, 1);
    const std::vector<float> blotchRow = wave(random, side, 3),
                             blotchColumn = wave(random, side, 3);

    struct Seed {
        float x, y;
        int colour;
    };
    std::vector<Seed> seeds;
    seeds.reserve(9);
    // The first six seeds take each colour once, so none lacks a seed; only the last three draw
    // theirs. The braces fix the order of the draws: x, y, colour.
    for (int i = 0; i < 9; ++i)
        seeds.push_back({random.uniform() * static_cast<float>(side),
                         random.uniform() * static_cast<float>(side), i < 6 ? i : random.below(6)});

    // Shade factor per pixel before grain: panel lines darker, rivets lighter beside them.
    const int lineWidth = std::max(1, side / 1024);
    // For side 4096 a line is 4 pixels wide, with rivets every 36 pixels, 13 from the line's
    // start; for 1024 the figures are 1, 12 and 4.
    const int pitch = 8 * lineWidth + 4, offset = 3 * lineWidth + 1;
    std::vector<float> panel(static_cast<std::size_t>(side) * side, 1.0f);
    // Clips to the skin, so rivets may be asked for past its edge. Factors multiply: where two
    // lines cross, the shade is 0.55 * 0.55 = 0.3025.
    auto mark = [&](int x, int y, int w, int h, float factor) {
        for (int yy = std::max(y, 0); yy < std::min(y + h, side); ++yy)
            for (int xx = std::max(x, 0); xx < std::min(x + w, side); ++xx)
                panel[static_cast<std::size_t>(yy) * side + xx] *= factor;
    };
    for (int i = 0; i < 7 + side / 256; ++i) {
        const int y = random.below(side - lineWidth);
        mark(0, y, side, lineWidth, 0.55f);
        for (int x = random.below(side / 2); x < side; x += pitch)
            mark(x, y + offset, lineWidth, lineWidth, 1.25f);
    }
    for (int i = 0; i < 9 + side / 256; ++i) {
        const int x = random.below(side - lineWidth);
        const int top = random.below(side / 2), bottom = top + random.below(side / 2) + 1;
        mark(x, top, lineWidth, bottom - top, 0.55f);
        for (int y = top; y < bottom; y += pitch)
            mark(x + offset, y, lineWidth, lineWidth, 1.25f);
    }

    TBitmap skin;
    skin.setSize(side, side);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(skin.ownPixels().scanLine(y));
        const float gradient =
            0.6f * (1.0f - 2.0f * static_cast<float>(y) / static_cast<float>(side));
        for (int x = 0; x < side; ++x) {
            // The pixel's position is bent before the nearest seed is sought, which turns straight
            // borders between regions into wavy ones.
            const float wx = static_cast<float>(x) + warp * 0.5f * (warpXRow[y] + warpXColumn[x]);
            const float wy = static_cast<float>(y) + warp * 0.5f * (warpYRow[x] + warpYColumn[y]);
            int colour = 0;
            float nearest = 1e30f;
            for (const Seed& s : seeds) {
                const float d = (wx - s.x) * (wx - s.x) + (wy - s.y) * (wy - s.y);
                if (d < nearest) nearest = d, colour = s.colour;
            }
            const float light = std::clamp(
                gradient + 0.4f * std::tanh(blotchRow[x] * blotchColumn[y]), -1.0f, 1.0f);
            const float factor =
                (1.0f + 0.22f * light) * panel[static_cast<std::size_t>(y) * side + x];
            std::uint32_t word = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const float value =
                    kCamouflage[colour][c] * factor + static_cast<float>(grain) * random.normal();
                // Clamped before the cast, as grain can push a value below 0 or above 255 and the
                // extra bits would spill into the other channels.
                word |= static_cast<std::uint32_t>(std::clamp(std::lrint(value), 0L, 255L))
                        << (8 * c);
            }
            row[x] = word;
        }
    }
    return skin;
}

const TBitmap& skin1024With50kColours() {
    static const TBitmap skin = generatedSkin(1024, 2.45, 22);
    return skin;
}

const TBitmap& skin4096With1MColours() {
    static const TBitmap skin = generatedSkin(4096, 12.6, 42);
    return skin;
}

QStringList peerSkinFiles() {
    QStringList files;
    // Returns early because a QDir of an empty path means the current directory, whose files would
    // be listed instead.
    if (qEnvironmentVariableIsEmpty("GORVIK_PEER_SKINS")) return files;
    const QDir folder(qEnvironmentVariable("GORVIK_PEER_SKINS"));
    for (const QString& name :
         folder.entryList({QStringLiteral("s*.bmp"), QStringLiteral("full*.bmp")}, QDir::Files))
        files.push_back(folder.filePath(name));
    return files;
}

// Keeps nothing between calls: each one reads and converts the file again.
TBitmap peerSkinAt24Bits(const QString& file) {
    TBitmap skin;
    skin.loadFromFile(file);
    skin.setPixelFormat(TPixelFormat::pf24bit);
    return skin;
}
