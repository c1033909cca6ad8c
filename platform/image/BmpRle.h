// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/image/BmpHeaders.h"

#include <QByteArrayView>
#include <QImage>

namespace bmp {

// Decodes run-length encoded pixels (RLE4 or RLE8 into a Format_Indexed8 image, RLE24 into a
// Format_RGBX8888 one) whose rows run bottom-up. The image must come filled: pixels that the
// stream skips with a delta, an early end of line or end of bitmap keep that value. Pixels
// beyond the right edge or the top row are dropped. Raises "Stream read error" when the data
// ends before the picture does.
void decodeRle(QByteArrayView data, Encoding encoding, QImage& image);

} // namespace bmp
