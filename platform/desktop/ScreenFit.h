// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Keeping a window of fixed size and place on its screen: it stays where it is put while it
// fits there, and is moved, never resized, where it would run off a small or highly scaled
// screen.

#include <QPoint>
#include <QRect>

class QWidget;

// Where `frame` goes so that it lies within `area`: where it is when it fits; otherwise moved by
// the least that brings it inside. Where it is wider or taller than the area, its left or top
// edge lies on the area's, so that the title bar and the controls at the top left stay in reach.
QPoint fitFrameInto(const QRect& frame, const QRect& area);

// Each time `window` is about to be shown by the program, moves it so that its frame fits the
// available area of its screen (what the desktop's panels leave free).
void keepOnScreen(QWidget* window);
