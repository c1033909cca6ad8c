// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
//
// libFuzzer target: bytes in, a picture within the limits with every pixel defined, or a clear
// error out.
#include "platform/BmpCodec.h"
#include "platform/Errors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const DecodedBmp decoded =
            decodeBmp(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
        const QImage& image = decoded.image;
        if (image.isNull()) return 0;
        if (image.width() > kMaxBmpSide || image.height() > kMaxBmpSide) std::abort();
        const bool indexed = isPaletteFormat(decoded.format);
        if (indexed && image.colorCount() != paletteCapacity(decoded.format)) std::abort();
        // Reading every pixel lets MemorySanitizer or valgrind see any undefined one.
        unsigned sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            for (int x = 0; x < image.width() * (indexed ? 1 : 4); ++x)
                sum += row[x];
        }
        if (sum == 0xFFFFFFFFu) std::abort(); // keeps the loop from being optimised away
    } catch (const EPlatformError& error) {
        if (error.message().isEmpty()) std::abort();
    }
    return 0;
}
