// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/image/BgrRow.h"

#include "support/CpuCodes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Rows of every width around the four-pixel steps, each in a buffer of exactly its bytes (the
// sanitizer build catches a read past it), against the pixels taken byte by byte; with the
// vector code and with the baseline code.
TEST(BgrRow, EveryWidthTurnsEachPixelRound) {
    for (const CpuCode code : cpuCodesHere())
        for (int width = 1; width <= 21; ++width) {
            SCOPED_TRACE(nameOf(code));
            SCOPED_TRACE(width);
            const ScopedCpuCode chosen(code);
            const auto row = std::make_unique<uchar[]>(3 * width);
            for (int i = 0; i < 3 * width; ++i)
                row[i] = static_cast<uchar>(i * 37 + width);
            std::vector<quint32> out(width + 1, 0x12345678u);
            bgrRowToRgbx(row.get(), width, out.data());
            for (int x = 0; x < width; ++x) {
                const uchar* bgr = row.get() + 3 * x;
                const uchar rgbx[4] = {bgr[2], bgr[1], bgr[0], 0xFF};
                quint32 expected;
                std::memcpy(&expected, rgbx, sizeof expected);
                EXPECT_EQ(out[x], expected) << "pixel " << x;
            }
            EXPECT_EQ(out[width], 0x12345678u); // nothing written past the row
        }
}

} // namespace
