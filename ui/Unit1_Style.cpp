// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/Unit1.h"

// The aligned style is chosen at start: its box carries the tag and its frame the thick red pen.
void TForm1::initshape() {
    state.styles = {{{Shape1, st1}, {Shape2, st2}}};
    state.staggerpic = std::make_unique<TBitmap>();
    state.gridpic = std::make_unique<TBitmap>();
    state.staggerpic->loadFromResourceName(QStringLiteral("STYLE2"));
    state.gridpic->loadFromResourceName(QStringLiteral("STYLE1"));
    setTag(st2, 1);
    setTag(st1, 0);
    Shape2->setPen(clRed, 2);
}

// Any button chooses the pressed box's style: it takes the tag and the red frame, every other
// box loses both.
void TForm1::st1MouseDown(QObject* Sender, TMouseButton, int, int) {
    setTag(Sender, 1);
    for (const TStyleEntry& entry : state.styles) {
        if (entry.box != Sender) {
            setTag(entry.box, 0);
            entry.frame->setPen(clBlack, 1);
        } else {
            entry.frame->setPen(clRed, 2);
        }
    }
}

// st1 alone has a paint handler, so it draws both pictures inside their frames.
void TForm1::st1Paint(QObject*) {
    st1->canvas().draw(2, 2, state.staggerpic.get());
    st2->canvas().draw(2, 2, state.gridpic.get());
}
