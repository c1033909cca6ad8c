// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/BgrRow.h"

#include "platform/image/PixelWord.h"
#include "platform/system/CpuDispatch.h"

#include <QtEndian>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define GORVIK_BGR_SSSE3 1
#endif

namespace {

// From pixel `x` on, one at a time: four bytes read as a word, turned round and topped with
// 0xFF; the last pixel, whose fourth byte may lie past the row, byte by byte.
void scalarPixels(const uchar* source, int x, int width, quint32* out) {
    for (; x + 1 < width; ++x) {
        quint32 bgr;
        std::memcpy(&bgr, source + 3 * std::ptrdiff_t{x}, sizeof bgr);
        out[x] = storedWord(qbswap(bgr) >> 8);
    }
    if (x < width) {
        const uchar* last = source + 3 * std::ptrdiff_t{x};
        out[x] = storedWord(quint32{last[2]} | quint32{last[1]} << 8 | quint32{last[0]} << 16);
    }
}

#ifdef GORVIK_BGR_SSSE3
// Four pixels a step with one byte shuffle; a 16-byte load takes 5 1/3 pixels, so the loop
// stops while 6 are left. Returns the pixels done. The program is built for the baseline x86-64,
// so this runs only where the processor says it has SSSE3.
__attribute__((target("ssse3"))) int ssse3Pixels(const uchar* source, int width, quint32* out) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaqueBits));
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i bgr =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * std::ptrdiff_t{x}));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(bgr, order), opaque));
    }
    return x;
}
#endif

} // namespace

void bgrRowToRgbx(const uchar* source, int width, quint32* out) {
    int done = 0;
#ifdef GORVIK_BGR_SSSE3
    if (ssse3Wanted()) done = ssse3Pixels(source, width, out);
#endif
    scalarPixels(source, done, width, out);
}
