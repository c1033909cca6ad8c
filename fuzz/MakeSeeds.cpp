// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// Writes a few tiny BMP files, one per layout the reader knows, as seeds for the picture
// targets: make_seeds <folder>. The bytes are put together field by field by the tests'
// builder, apart from the program's own writer, so the seeds do not share its mistakes.
#include "tests/support/BmpBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

struct Picture {
    std::uint32_t headerSize = 40; // 12 for OS/2 1.x
    std::int32_t width = 0;
    std::int32_t height = 0; // negative: rows stored top-down
    unsigned bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<quint32> masks; // after a 40-byte header, inside a larger one
    std::vector<QRgb> palette;  // three bytes an entry in a 12-byte header, four otherwise
    Bytes pixels;
};

QByteArray fileOf(const Picture& p) {
    return buildBmp({.headerSize = p.headerSize,
                     .width = p.width,
                     .height = p.height,
                     .bitsPerPixel = static_cast<quint16>(p.bits),
                     .compression = p.compression,
                     .colorsUsed = p.colorsUsed,
                     .masks = p.masks,
                     .palette = p.palette,
                     .pixels = QByteArray(reinterpret_cast<const char*>(p.pixels.data()),
                                          static_cast<qsizetype>(p.pixels.size())),
                     .imageSize = static_cast<quint32>(p.pixels.size()),
                     .pixelsPerMetre = 2835});
}

// A palette of `count` entries spread over the colours.
std::vector<QRgb> palette(int count) {
    std::vector<QRgb> out;
    for (int i = 0; i < count; ++i)
        out.push_back(
            qRgb((255 - i * 31) & 0xFF, (i * 97) & 0xFF, i * 255 / std::max(count - 1, 1)));
    return out;
}

// Rows of `width` pixels of `bits` bits, each padded to four bytes; pixel values from `value`.
template <class Value> Bytes rows(int width, int height, unsigned bits, Value value) {
    Bytes out;
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) {
        Bytes row(stride, 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            if (bits < 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bits - bit % 8));
            } else {
                for (unsigned b = 0; b < bits / 8; ++b)
                    row[static_cast<std::size_t>(x) * (bits / 8) + b] =
                        static_cast<std::uint8_t>(v >> (8 * b));
            }
        }
        append(out, row);
    }
    return out;
}

std::vector<std::pair<std::string, Picture>> seeds() {
    std::vector<std::pair<std::string, Picture>> all;
    auto add = [&](const char* name, Picture p) { all.emplace_back(name, std::move(p)); };

    add("pal1.bmp", {.width = 9,
                     .height = 4,
                     .bits = 1,
                     .palette = palette(2),
                     .pixels = rows(9, 4, 1, [](int x, int y) { return (x + y) % 2; })});
    add("pal2.bmp", {.width = 6,
                     .height = 3,
                     .bits = 2,
                     .palette = palette(4),
                     .pixels = rows(6, 3, 2, [](int x, int y) { return (x + y) % 4; })});
    add("pal4.bmp", {.width = 7,
                     .height = 5,
                     .bits = 4,
                     .colorsUsed = 12,
                     .palette = palette(12),
                     .pixels = rows(7, 5, 4, [](int x, int y) { return (x * 3 + y) % 13; })});
    add("pal8.bmp", {.width = 11,
                     .height = 6,
                     .bits = 8,
                     .colorsUsed = 40,
                     .palette = palette(40),
                     .pixels = rows(11, 6, 8, [](int x, int y) { return x * 6 + y; })});
    add("pal8os2.bmp", {.headerSize = 12,
                        .width = 5,
                        .height = 4,
                        .bits = 8,
                        .palette = palette(256),
                        .pixels = rows(5, 4, 8, [](int x, int y) { return x * 50 + y; })});
    add("rgb24.bmp", {.width = 6, .height = 4, .pixels = rows(6, 4, 24, [](int x, int y) {
                                                   return x * 0x2A1100 + y * 61;
                                               })});
    add("rgb24topdown.bmp", {.width = 5, .height = -3, .pixels = rows(5, 3, 24, [](int x, int y) {
                                                           return 0x102030u * (x + 1) + y;
                                                       })});
    add("rgb32.bmp",
        {.width = 4, .height = 4, .bits = 32, .pixels = rows(4, 4, 32, [](int x, int y) {
                                                  return 0x01030507u * (x + 4 * y);
                                              })});
    add("rgb16.bmp",
        {.width = 5, .height = 3, .bits = 16, .pixels = rows(5, 3, 16, [](int x, int y) {
                                                  return 0x0421u * (x + 5 * y);
                                              })});
    // 5-6-5 bit fields after a 40-byte header.
    add("bitfields565.bmp",
        {.width = 5,
         .height = 3,
         .bits = 16,
         .compression = 3,
         .masks = {0xF800u, 0x07E0u, 0x001Fu},
         .pixels = rows(5, 3, 16, [](int x, int y) { return 0x1863u * (x + 5 * y); })});
    // 10-10-10 bit fields with an alpha mask inside a 108-byte header.
    add("bitfields32v4.bmp",
        {.headerSize = 108,
         .width = 4,
         .height = 2,
         .bits = 32,
         .compression = 3,
         .masks = {0x3FF00000u, 0x000FFC00u, 0x000003FFu, 0xC0000000u},
         .pixels = rows(4, 2, 32, [](int x, int y) { return 0x1234567u * (x + 4 * y + 1); })});
    // A run, a delta, literal pixels, the end of a line and the end of the picture.
    add("rle8.bmp",
        {.width = 8,
         .height = 4,
         .bits = 8,
         .compression = 1,
         .colorsUsed = 8,
         .palette = palette(8),
         .pixels = {4, 1, 0, 2, 1, 1, 0, 3, 2, 3, 4, 0, 0, 0, 8, 5, 0, 0, 0, 4, 6, 7, 6, 7, 0, 1}});
    add("rle4.bmp", {.width = 8,
                     .height = 4,
                     .bits = 4,
                     .compression = 2,
                     .colorsUsed = 16,
                     .palette = palette(16),
                     .pixels = {5, 0x12, 0, 3,    0x34, 0x50, 0, 0, 0,    2, 1,
                                1, 0,    4, 0x9A, 0xBC, 0,    0, 8, 0xEF, 0, 1}});
    // RLE24 in a 64-byte OS/2 header.
    add("rle24.bmp",
        {.headerSize = 64,
         .width = 4,
         .height = 2,
         .compression = 4,
         .pixels = {3, 0x10, 0x20, 0x30, 0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1}});
    // More than 256 colours, for the nearest-entry search of the save.
    add("many24.bmp",
        {.width = 32, .height = 16, .pixels = rows(32, 16, 24, [](int x, int y) {
                                        return static_cast<std::uint32_t>(x * 8 | (y * 16) << 8 |
                                                                          ((x ^ y) * 5) << 16);
                                    })});
    // Skins that have exactly 256 and 257 colours once the pipeline target has painted its
    // marks: a plain field where the marks land (the target's selection lies inside it, and the
    // file's length keeps panel lines off), the mark's seven colours, and distinct colours
    // elsewhere.
    for (const int others : {248, 249}) {
        const auto skin = [others](int x, int y) -> std::uint32_t {
            if (x < 20 && y < 12) return 0x808000u; // the field
            const int n = (y < 12 ? y * 12 + (x - 20) : 12 * 12 + (y - 12) * 32 + x) % others;
            return 0x010000u + static_cast<std::uint32_t>(n) * 0x000301u; // none is a mark colour
        };
        add(others == 248 ? "exact256.bmp" : "over256.bmp", // stored top-down
            {.width = 32, .height = -16, .pixels = rows(32, 16, 24, skin)});
    }
    return all;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const auto& [name, picture] : seeds()) {
        const QByteArray bytes = fileOf(picture);
        std::ofstream out(folder / name, std::ios::binary);
        out.write(bytes.constData(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_seeds: cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}
