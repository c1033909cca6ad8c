// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/Seams.h"

#include <Qt>

// The Qt cursor shown for a cursor id; any id without a shape of its own shows the arrow.
Qt::CursorShape cursorShape(TCursor cursor);
