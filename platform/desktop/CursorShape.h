// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/desktop/Desktop.h"

#include <Qt>

// The Qt cursor shown for a cursor shape; the default is the arrow.
Qt::CursorShape cursorShape(TCursor cursor);
