// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QString>

// The BMP conformance suite kept in the repository (tests/data/bmpsuite), or the folder that
// GORVIK_BMPSUITE names instead.
inline QString bmpSuiteDir() {
    const QString chosen = qEnvironmentVariable("GORVIK_BMPSUITE");
    return chosen.isEmpty() ? QStringLiteral(GORVIK_TEST_DATA_DIR "/bmpsuite") : chosen;
}
