// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/image/Bitmap.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// A 24-bit square skin with the colour statistics of a painted one: nine warped camouflage
// regions in six colours, lighting from top to bottom with blotches, dark panel lines on an
// irregular grid with rivets beside them, and per-pixel grain of the given strength, which is
// what makes the colours many. The same arguments always give the same pixels.
TBitmap generatedSkin(int side, double grain, std::uint64_t seed);

// The two skins the save is measured on, made once and kept.
const TBitmap& skin1024With50kColours();
const TBitmap& skin4096With1MColours();

// The skins of the folder GORVIK_PEER_SKINS names (bench/gen_skins.py's s*.bmp and full*.bmp),
// as paths; none where it is not set.
QStringList peerSkinFiles();
// A skin file loaded at 24 bits, as the census reads a skin.
TBitmap peerSkinAt24Bits(const QString& file);
