// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The editor state that every handler of the main window shares. The window holds it; an image
// is owned here, so replacing one releases its predecessor at once, and a null pointer means
// the image is absent.

#include "imaging/census/pal.h"
#include "imaging/marks/PaintedColors.h"
#include "platform/image/Bitmap.h"

#include <QPoint>
#include <QString>
#include <array>
#include <memory>

class TForm1;
class TShape;
class TPaintBox;

// One entry of the style selector: the frame shape and the paint box that lies over it.
struct TStyleEntry {
    TShape* frame = nullptr;
    TPaintBox* box = nullptr;
};

struct EditorState {
    std::unique_ptr<TBitmap> skin;       // the skin being painted, 24 bits a pixel
    std::unique_ptr<TBitmap> undoskin;   // the skin before the last painting run; empty until one
    std::unique_ptr<TBitmap> staggerpic; // the staggered style's picture
    std::unique_ptr<TBitmap> gridpic;    // the aligned style's picture
    std::array<TStyleEntry, 2> styles;   // aligned, staggered
    // The last colour census of the skin, the one the palette window shows; null until the first.
    std::unique_ptr<Tmakepalette> palmaker;
    // Every colour the painting runs wrote into the skin since it was loaded; the save keeps them.
    PaintedColors paintedcolors;

    QPoint viewpos;                    // where the skin's top-left pixel lies in the view
    QPoint selstart;                   // view coordinates
    QPoint selend;                     // view coordinates
    bool selfixed = false;             // the selection is complete
    bool selecting = false;            // a drag is under way
    QPoint mousepos;                   // view coordinates
    std::unique_ptr<TBitmap> mark;     // the kill mark at the brightness set
    std::unique_ptr<TBitmap> markorig; // the kill mark as loaded
    QString skinfile;                  // the file the skin was loaded from
    QString markfile;                  // the file the mark was loaded from
    int zoom = 0;                      // the zoom box's magnification
};

// The zoom box's magnification when the window is made, as its label reads then too.
constexpr int kStartZoom = 10;
