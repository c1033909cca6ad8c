// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The checks before a painting run and a save, with the messages the user reads when one
// fails. The window and the batch tool check the same way and say the same.

#include "imaging/marks/PaintingRun.h"

#include <QString>
#include <cstdint>
#include <optional>

// The count of marks typed as text: a whole number in the program's integer syntax, at least 1.
std::optional<std::int32_t> markCountOf(const QString& text);

// The message for a count text that markCountOf refuses.
QString countErrorMessage();
// The message for a run without a mark or a skin, or whose mark does not fit the selection.
QString setUpErrorMessage();
// The message for a save without a skin to save, or with an empty one (read from a 0-byte file).
QString noSkinMessage();
