// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/PaintingChecks.h"

#include "platform/image/IntegerConversion.h"

// Parses the typed count of marks and supplies the fixed texts for failed checks. Zero and
// negative numbers are refused just like unreadable text: "0" and "-3" both give nullopt, so a
// returned count is at least 1.
std::optional<std::int32_t> markCountOf(const QString& text) {
    const std::optional<std::int32_t> count = tryStrToInt(text);
    if (!count || *count <= 0) return std::nullopt;
    return count;
}

QString countErrorMessage() {
    return QStringLiteral("error: non numerical value");
}

QString setUpErrorMessage() {
    return QStringLiteral("error: check if  mark file and skin file are correctly loaded, "
                          "selection square is large enough");
}

QString noSkinMessage() {
    return QStringLiteral("error: no file loaded");
}
