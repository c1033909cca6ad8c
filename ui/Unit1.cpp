// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/Unit1.h"

#include "platform/desktop/Application.h"
#include "ui/palette.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

// Builds the main window, ties its controls to their handlers and lets go of shared pointers when
// the window ends. Once bound, a button click, menu choice, scroll or slider move runs a small
// lambda that calls the handler inside runHandler with the window's desktop and passes the control
// as sender. Several menu items share the handler of a button, so both routes act on the same
// state.
TForm1* Form1 = nullptr;

namespace {

using Handler = void (TForm1::*)(QObject*);

// Every binding runs its handler through runHandler, so a platform error ends the handler and
// reaches the application's error box.
void bindClick(TForm1* form, QAbstractButton* button, Handler handler) {
    // The form is the connection's context object, so Qt drops the connection when the form is
    // destroyed. The outer lambda captures by value because it outlives this call.
    QObject::connect(button, &QAbstractButton::clicked, form, [form, button, handler] {
        runHandler(form->desktop, [&] { (form->*handler)(button); });
    });
}

void bindTrigger(TForm1* form, QAction* item, Handler handler) {
    // Qt emits triggered for a shortcut key as well as for a menu choice, so Ctrl+O and the "Load
    // new skin" item take the same path.
    QObject::connect(item, &QAction::triggered, form, [form, item, handler] {
        runHandler(form->desktop, [&] { (form->*handler)(item); });
    });
}

// A paint box runs its paint and mouse handlers through runHandler itself.
void bindPaint(TForm1* form, TPaintBox* box, Handler handler) {
    box->setOnPaint([form, box, handler] { (form->*handler)(box); });
}

} // namespace

TForm1::TForm1(TDesktop& userDesktop, TFileObserver* fileObserver, QWidget* parent)
    : QMainWindow(parent), desktop(userDesktop), files(fileObserver) {
    installFontSubstitutes();
    setUpWindow();
    createControls();
    setTabOrders();
    createMenus();
    // Needs the widgets and actions made above, whose pointers are null until then. Values set
    // while the controls are created reach no handler bound here.
    bindEvents();
    // A platform error in this last step goes to the error box, and the constructor still
    // completes.
    runHandler(desktop, [this] { FormCreate(this); });
}

TForm1::~TForm1() {
    // The palette window may outlive this one; it must not draw the swatches released here.
    if (showpal) showpal->setSwatches(nullptr);
    // The check keeps Form1 intact when it points at another window than the one being destroyed.
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate(QObject*) {
    initshape();
    // An empty bitmap instead of null, so the undo copy can be looked at before the first painting
    // run.
    state.undoskin = std::make_unique<TBitmap>();
    state.zoom = kStartZoom;
}

void TForm1::bindEvents() {
    bindActivation();

    bindPaint(this, PaintBox1, &TForm1::PaintBox1Paint);
    PaintBox1->setOnMouseDown(
        [this](TMouseButton button, int x, int y) { PaintBox1MouseDown(PaintBox1, button, x, y); });
    PaintBox1->setOnMouseMove(
        [this](TMouseButton, int x, int y) { PaintBox1MouseMove(PaintBox1, x, y); });
    PaintBox1->setOnMouseUp(
        [this](TMouseButton button, int x, int y) { PaintBox1MouseUp(PaintBox1, button, x, y); });
    bindWheel();
    bindCountBox();

    bindClick(this, lskin, &TForm1::lskinClick);
    bindTrigger(this, opennewskin1, &TForm1::lskinClick);
    bindClick(this, up, &TForm1::upClick);
    bindClick(this, down, &TForm1::downClick);
    bindClick(this, left, &TForm1::leftClick);
    bindClick(this, right, &TForm1::rightClick);
    // Qt emits valueChanged when code moves the bar too, not only when the user drags it.
    connect(sb1, &QScrollBar::valueChanged, this,
            [this] { runHandler(desktop, [&] { sb1Change(sb1); }); });
    connect(sb2, &QScrollBar::valueChanged, this,
            [this] { runHandler(desktop, [&] { sb2Change(sb2); }); });

    bindClick(this, Button1, &TForm1::Button1Click);
    bindTrigger(this, resetselection1, &TForm1::Button1Click);
    bindClick(this, stucture, &TForm1::stuctureClick);
    bindClick(this, BitBtn1, &TForm1::BitBtn1Click);
    bindTrigger(this, zoomin1, &TForm1::BitBtn1Click);
    bindClick(this, BitBtn2, &TForm1::BitBtn2Click);
    bindTrigger(this, zoomout1, &TForm1::BitBtn2Click);

    bindClick(this, loadkill, &TForm1::loadkillClick);
    bindPaint(this, PaintBox2, &TForm1::PaintBox2Paint);
    connect(brightness, &QSlider::valueChanged, this,
            [this] { runHandler(desktop, [&] { brightnessChange(brightness); }); });
    // Both pictures share one handler, and the captured box tells it as sender which style was
    // pressed.
    for (TPaintBox* box : {st1, st2})
        box->setOnMouseDown(
            [this, box](TMouseButton button, int x, int y) { st1MouseDown(box, button, x, y); });
    bindPaint(this, st1, &TForm1::st1Paint);

    bindClick(this, paintkills, &TForm1::paintkillsClick);
    bindTrigger(this, gorvik1, &TForm1::paintkillsClick);
    bindClick(this, undo, &TForm1::undoClick);
    bindTrigger(this, undo2, &TForm1::undoClick);
    bindTrigger(this, Undo1, &TForm1::Undo1Click);
    bindTrigger(this, Copybatch1, &TForm1::Copybatch1Click);
    // The item is greyed or not as the menu opens, from the state as it then stands.
    connect(Edit1, &QMenu::aboutToShow, this,
            [this] { Copybatch1->setEnabled(batchCommandApplies()); });
    bindClick(this, savenew, &TForm1::savenewClick);
    bindTrigger(this, Savenewskin1, &TForm1::savenewClick);
    bindTrigger(this, Saveperceptual1, &TForm1::Saveperceptual1Click);

    bindTrigger(this, exit1, &TForm1::exit1Click);
    bindTrigger(this, openhelpfile1, &TForm1::openhelpfile1Click);
}
