// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QString>

// The name a skin is saved under: the name chosen in the dialog, with ".bmp" appended unless it
// ends in exactly ".bmp" (case counts) after at least one other character.
QString savedSkinName(const QString& chosen);
