// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/Unit1.h"
#include "ui/palette.h"

#include <QScrollBar>

namespace {

constexpr int kNavigationStep = 50;

} // namespace

void TForm1::lskinClick(QObject*) {
    if (!openpic.execute(desktop, this)) return;
    if (showpal) showpal->close();
    // The file is read into an image of its own, so a file that cannot be read leaves the
    // current skin, the view and the bars as they were.
    auto loaded = std::make_unique<TBitmap>();
    loaded->loadFromFile(openpic.fileName(), files);
    state.skin = std::move(loaded);
    state.skinfile = openpic.fileName();
    // The undo copy belongs to the skin it was taken from; undo must not bring that one back in
    // place of the skin just loaded.
    state.undoskin->assign(TBitmap());
    // The marks painted so far were painted on the skin just replaced.
    state.paintedcolors.clear();
    PaintBox1->repaintNow();
    // A bar standing past its new maximum is pulled in, and its change handler follows.
    sb1->setMaximum(state.skin->width());
    sb2->setMaximum(state.skin->height());
    state.skin->setPixelFormat(TPixelFormat::pf24bit);
    sb->setPanelText(0, QStringLiteral("file loaded"));
}

// Setting a bar's position runs its change handler only when the bar moves, and that handler
// repaints the view with the corrected offset; the nested paint finds the bar in place and ends
// the loop. An offset beyond the bar's range stays as it is once the bar stands at its end.
void TForm1::PaintBox1Paint(QObject*) {
    TCanvas& canvas = PaintBox1->canvas();
    canvas.draw(state.viewpos.x(), state.viewpos.y(), state.skin.get());
    canvas.brush().color = clRed;
    canvas.brush().style = TBrushStyle::bsClear;
    const bool towardsBottomRight =
        state.selstart.x() < state.selend.x() && state.selstart.y() < state.selend.y();
    canvas.pen().color = towardsBottomRight ? clLime : clRed;
    canvas.rectangle(state.selstart.x(), state.selstart.y(), state.selend.x(), state.selend.y());
    sb1->setValue(-state.viewpos.x());
    sb2->setValue(-state.viewpos.y()); // the nested paint of sb1 may have moved viewpos
}

void TForm1::upClick(QObject*) {
    state.viewpos.ry() += kNavigationStep;
    PaintBox1->repaintNow();
}

void TForm1::downClick(QObject*) {
    state.viewpos.ry() -= kNavigationStep;
    PaintBox1->repaintNow();
}

void TForm1::leftClick(QObject*) {
    state.viewpos.rx() += kNavigationStep;
    PaintBox1->repaintNow();
}

void TForm1::rightClick(QObject*) {
    state.viewpos.rx() -= kNavigationStep;
    PaintBox1->repaintNow();
}

void TForm1::sb1Change(QObject*) {
    state.viewpos.setX(-sb1->value());
    PaintBox1->repaintNow();
}

void TForm1::sb2Change(QObject*) {
    state.viewpos.setY(-sb2->value());
    PaintBox1->repaintNow();
}
