// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// A long session on a large skin: loading the skin and a mark and taking the palette window's
// census a hundred times over must leave memory where the first round left it. Each state
// variable holds one image, and the image it held before is released when it takes a new one.
#include "support/BmpFiles.h"
#include "ui/FormFixture.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime keeps its own count; g++ ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the program has allocated and not yet freed, large mappings included.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The process's peak resident size since the last reset, in bytes (0 where unknown).
std::size_t peakResident() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toULongLong() * 1024;
    return 0;
}

// Lets the peak resident size start again from the current size.
void resetPeakResident() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

class LongUseTest : public FormFixture {};

TEST_F(LongUseTest, AHundredLoadsAndCensusesOfA4096SkinKeepMemoryFlat) {
    constexpr int kSide = 4096;
    constexpr int kRounds = 100;
    constexpr std::size_t kMiB = 1024 * 1024;
    // 65,536 colours: a census with real work to do that still runs in a few tens of ms.
    writeBmp24(path("skin.bmp"), kSide, kSide,
               [](int x, int y) { return TColor((x & 0xFF) | (y & 0xFF) << 8 | 0x400000); });
    writeBmp24(path("mark.bmp"), 32, 32, [](int x, int y) { return TColor(x * 8 | y << 11); });

    std::vector<std::size_t> heap;
    resetPeakResident();
    std::size_t secondPeak = 0;
    for (int round = 0; round < kRounds; ++round) {
        clickLoadSkin(path("skin.bmp"));
        dialogAnswer = path("mark.bmp");
        QTest::mouseClick(Form1->loadkill, Qt::LeftButton);
        Form1->faitpalette();
        ASSERT_TRUE(messages.empty()) << messages.front().text.toStdString();
        heap.push_back(heapInUse());
        if (round == 1) secondPeak = peakResident();
    }
    ASSERT_EQ(Form1->state.skin->width(), kSide);
    ASSERT_EQ(Form1->state.palmaker->Count(), 65536);
    const std::size_t peak = peakResident();
    const std::size_t largest = *std::max_element(heap.begin(), heap.end());

    std::printf("after round 1: %zu MiB in use; largest after any round: %zu MiB\n",
                heap.front() / kMiB, largest / kMiB);
    std::printf("peak resident: %zu MiB after round 2, %zu MiB after round %d\n", secondPeak / kMiB,
                peak / kMiB, kRounds);
    RecordProperty("heap_after_first_round_mib", int(heap.front() / kMiB));
    RecordProperty("heap_largest_mib", int(largest / kMiB));
    RecordProperty("peak_resident_mib", int(peak / kMiB));

    // One skin of 64 MiB, a small mark twice and the census: well under two skins in use.
    EXPECT_LT(heap.front(), 100 * kMiB);
    // Nothing accumulates from round to round.
    EXPECT_LT(largest - heap.front(), kMiB);
    // From the second round on a load holds the old skin, the new one and the file's bytes for
    // a moment; that peak is the peak of the whole session.
    // AddressSanitizer holds freed memory back for a while, so only a plain build can tell.
#if !defined(__SANITIZE_ADDRESS__)
    if (secondPeak != 0) {
        EXPECT_LT(peak, secondPeak + 16 * kMiB);
    }
#endif
}

} // namespace
