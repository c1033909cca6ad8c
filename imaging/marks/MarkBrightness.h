// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// Brightening and darkening a kill mark: the working copy is recomputed from the mark as read,
// so changes never pile up.

#include "platform/image/Bitmap.h"

#include <QString>

class TFileObserver;

// The brightness track bar's range, and its position at start-up and after every load of a mark,
// where the mark is as read. Its ticks stand at both ends and in the middle.
constexpr int kLeastBrightness = 1;
constexpr int kMostBrightness = 19;
constexpr int kUnchangedBrightness = 10;

// The offset added to channels at a track bar position from 1 to 19: steps of 16 either side of
// 10, with the first step down already -32 (9 gives -32, 11 gives +16).
int brightnessOffset(int position);

// One pixel's adjusted colour. The channel that is strictly above both others gets the offset,
// and so do both channels of every equal pair; the six tests run in a fixed order, each seeing
// what the ones before it left, and the channels are clamped to 0..255 at the end.
TColor adjustedBrightness(TColor color, int offset);

// Writes into `mark` the adjusted colour of every pixel of `original` that is not of the key
// colour (the colour of original's top-left pixel); key-coloured pixels of `mark` are left
// alone. A palette-based mark stores the nearest colour of its own palette, as a pixel write
// does. Both images come from one load; where they differ in size only the common part is
// written.
void applyBrightness(const TBitmap& original, TBitmap& mark, int offset);

// The working copy with the track bar at `position`, worked out afresh from `original`, the mark
// as read: applyBrightness at that position's offset. The window runs it at every move of the
// bar, the batch tool once for a job's brightness.
void markAtBrightness(const TBitmap& original, TBitmap& mark, int position);

// A mark file as loaded: the picture as read, from which every brightness starts, and the working
// copy at a bar position. The file is read once; where it cannot be read nothing is returned
// (the reader's error is raised), so a mark loaded before stays as it was.
struct LoadedMark {
    TBitmap original;
    TBitmap mark;
};
// Reads `file` (the observer, if any, hears of it) and sets the working copy's brightness to
// `position`. The window loads at kUnchangedBrightness, where the copy is the mark as read;
// gorvik-batch at a job's brightness.
LoadedMark loadMark(const QString& file, int position, TFileObserver* observer = nullptr);
