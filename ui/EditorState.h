// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The editor state that every handler of the main window shares. It lives at unit level, outside
// the window object; an image is owned here, so replacing one releases its predecessor at once,
// and a null pointer means the image is absent.

#include "imaging/PaintedColors.h"
#include "imaging/pal.h"
#include "platform/image/Bitmap.h"

#include <QPoint>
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

extern TForm1* Form1;

extern std::unique_ptr<TBitmap> skin;
extern std::unique_ptr<TBitmap> undoskin;
extern std::unique_ptr<TBitmap> staggerpic;
extern std::unique_ptr<TBitmap> gridpic;
extern std::array<TStyleEntry, 2> styles;
// The last colour census of the skin, the one the palette window shows; null until the first.
extern std::unique_ptr<Tmakepalette> palmaker;
// Every colour the painting runs wrote into the skin since it was loaded; the save keeps them.
extern PaintedColors paintedcolors;

extern QPoint viewpos;  // where the skin's top-left pixel lies in the view
extern QPoint selstart; // view coordinates
extern QPoint selend;   // view coordinates
extern bool selfixed;
extern bool selecting;
extern QPoint mousepos; // view coordinates
extern std::unique_ptr<TBitmap> mark;
extern std::unique_ptr<TBitmap> markorig;
extern int zoom;

// Puts every item above except Form1 back to zero, false or absent, releasing what it held.
void resetEditorState();
