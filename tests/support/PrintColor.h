// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/Color.h"

#include <iomanip>
#include <ostream>

// Lets failures print colour values as the 0x00BBGGRR numbers the program compares.
inline void PrintTo(const TColor& color, std::ostream* out) {
    *out << "0x" << std::hex << std::setw(8) << std::setfill('0')
         << static_cast<std::uint32_t>(color.value()) << std::dec;
}
