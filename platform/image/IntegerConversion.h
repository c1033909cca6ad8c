// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

// Converts a text to a signed 32-bit integer, or nothing when the text is not one: optional
// leading spaces, an optional sign, then decimal digits, or hexadecimal digits after '$', 'x',
// 'X', "0x" or "0X"; nothing may follow the digits and the value must fit 32 bits signed.
std::optional<std::int32_t> tryStrToInt(QStringView text);
