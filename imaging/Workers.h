// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/system/Threads.h"

#include <cstdint>

class TBitmap;

// The number of threads the pixel work on an image of this many pixels is shared out to when
// `cores` cores are its own: a power of two, one per core up to 8 (the work is bound by memory
// beyond that), and 1 for an image too small to repay starting threads. Results never depend
// on it.
int workersFor(std::int64_t pixels, int cores);

// The workers of a bitmap whose pixel work has every usable core to itself, as the window's one
// skin has: the caller chooses this, the pixel work never looks at the machine on its own.
int workersWithAllCores(const TBitmap& bitmap);
