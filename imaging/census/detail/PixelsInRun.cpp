// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/census/detail/PixelsInRun.h"

#include "imaging/census/ColorTable.h"
#include "platform/system/CpuDispatch.h"

#include <array>

#ifdef GORVIK_AVX2_CODE
#include <immintrin.h>
#endif

namespace {

// Without a branch for each pixel: neighbouring pixels of a grainy area often fall to different
// runs, past any prediction. A word's high byte need not be clear: slotOf drops it.
std::size_t scalarPixels(const std::uint32_t* words, std::uint32_t first, std::uint32_t end,
                         std::uint32_t firstSlot, std::uint32_t runSlots, std::uint32_t* places,
                         std::uint32_t* pickedSlots, std::size_t picked) {
    for (std::uint32_t x = first; x < end; ++x) {
        const std::uint32_t slot = ColorTable<std::uint8_t>::slotOf(words[x]);
        places[picked] = x;
        pickedSlots[picked] = slot;
        picked += slot - firstSlot < runSlots ? 1 : 0;
    }
    return picked;
}

std::size_t baselinePixels(const std::uint32_t* words, std::uint32_t width, std::uint32_t firstSlot,
                           std::uint32_t runSlots, std::uint32_t* places,
                           std::uint32_t* pickedSlots) {
    return scalarPixels(words, 0, width, firstSlot, runSlots, places, pickedSlots, 0);
}

#ifdef GORVIK_AVX2_CODE

// For each mask of eight lanes, the lanes that are set, first to last, as bytes.
constexpr std::array<std::uint64_t, 256> setLanes() {
    std::array<std::uint64_t, 256> lanes{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned at = 0;
        for (unsigned lane = 0; lane < 8; ++lane)
            if ((mask >> lane & 1) != 0) lanes[mask] |= std::uint64_t{lane} << (8 * at++);
    }
    return lanes;
}
constexpr std::array<std::uint64_t, 256> kSetLanes = setLanes();

// How far ahead in the row, in pixels, the reading fetches: 4 KiB.
constexpr std::uint32_t kRowAhead = 1024;

__attribute__((target("avx2,popcnt"))) std::size_t
avx2Pixels(const std::uint32_t* words, std::uint32_t width, std::uint32_t firstSlot,
           std::uint32_t runSlots, std::uint32_t* places, std::uint32_t* pickedSlots) {
    // slotOf on eight words at once, and the test 0 <= slot - firstSlot < runSlots as signed
    // compares: both sides lie well inside 32 bits.
    const __m256i keep = _mm256_set1_epi32(0xF0FF0F);
    const __m256i high = _mm256_set1_epi32(0x0000F0);
    const __m256i low = _mm256_set1_epi32(0x0F0000);
    const __m256i first = _mm256_set1_epi32(static_cast<int>(firstSlot));
    const __m256i below = _mm256_set1_epi32(-1);
    const __m256i count = _mm256_set1_epi32(static_cast<int>(runSlots));
    const __m256i step = _mm256_set1_epi32(8);
    __m256i x8 = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    std::size_t picked = 0;
    std::uint32_t x = 0;
    for (; x + 8 <= width; x += 8, x8 = _mm256_add_epi32(x8, step)) {
        // Every worker of a census reads every row once: the rows are fetched ahead past the
        // shared cache, where they would only push out the count tables the workers share.
        if ((x & 15) == 0)
            _mm_prefetch(reinterpret_cast<const char*>(words + x + kRowAhead), _MM_HINT_NTA);
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + x));
        const __m256i slot =
            _mm256_or_si256(_mm256_and_si256(c, keep),
                            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(c, 12), high),
                                            _mm256_and_si256(_mm256_slli_epi32(c, 12), low)));
        const __m256i offset = _mm256_sub_epi32(slot, first);
        const __m256i in =
            _mm256_and_si256(_mm256_cmpgt_epi32(offset, below), _mm256_cmpgt_epi32(count, offset));
        const auto mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(in)));
        if (mask == 0) continue;
        const __m256i lanes =
            _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(kSetLanes[mask])));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(places + picked),
                            _mm256_permutevar8x32_epi32(x8, lanes));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pickedSlots + picked),
                            _mm256_permutevar8x32_epi32(slot, lanes));
        picked += static_cast<std::size_t>(__builtin_popcount(mask));
    }
    return scalarPixels(words, x, width, firstSlot, runSlots, places, pickedSlots, picked);
}

#endif

} // namespace

PixelsInRun pixelsInRunHere() {
    return pickedKernel<PixelsInRun>(baselinePixels, GORVIK_AVX2_KERNEL(avx2Pixels));
}
