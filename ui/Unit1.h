// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "imaging/EightBitSkin.h"
#include "imaging/marks/PaintingRun.h"
#include "platform/desktop/Controls.h"
#include "platform/desktop/Desktop.h"
#include "platform/image/Bitmap.h"
#include "ui/EditorState.h"

#include <QMainWindow>
#include <memory>

class TFileObserver;
class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QSlider;

// Makes the font the window asks for, "MS Sans Serif", resolve to an installed face with room
// for every caption. Safe to call more than once.
void installFontSubstitutes();

// The main window. Controls and handlers are public: handlers of every subsystem reach the
// controls directly, and tests drive them by name.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Dialogs, boxes, the shell and the cursor go to `desktop`; `files`, if any, hears of every
    // bitmap file the window reads and writes. Both outlive the window.
    explicit TForm1(TDesktop& desktop, TFileObserver* files = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    TDesktop& desktop;
    TFileObserver* const files;

    // ---- controls, grouped by concern; createControls makes them in layout order ----

    // window shell
    QWidget* client = nullptr; // the client area below the menu bar
    QFrame* Panel1 = nullptr;  // tool bar strip along the top: load, save, undo
    TStatusBar* sb = nullptr;  // status bar: panel 0 progress, panel 1 errors

    // view and navigation
    TPaintBox* PaintBox1 = nullptr; // the view: skin, selection outline; right-click menu poppb1
    QScrollBar* sb1 = nullptr;      // horizontal scroll bar under the view
    QScrollBar* sb2 = nullptr;      // vertical scroll bar right of the view
    QPushButton* lskin = nullptr;   // "Load new skin file" button
    QGroupBox* GroupBox1 = nullptr; // "Navigation" box
    QPushButton* up = nullptr;      // "up" button: moves the view 50 px up the skin
    QPushButton* left = nullptr;    // "left" button: 50 px to the left
    QPushButton* right = nullptr;   // "right" button: 50 px to the right
    QPushButton* down = nullptr;    // "down" button: 50 px down

    // selection and panel lines
    QPushButton* Button1 = nullptr;  // "reset selection" button (in "Paint item")
    QGroupBox* GroupBox5 = nullptr;  // "Panel line" box
    TShape* coulstruct = nullptr;    // swatch of the picked panel-line colour
    QPushButton* stucture = nullptr; // "pick structure color" button: arms a pick in the view
    QCheckBox* ustruct = nullptr;    // "use panel line detection" check box

    // marking: the kill mark and the painting run
    QGroupBox* GroupBox2 = nullptr;    // "Paint item" box
    QPushButton* loadkill = nullptr;   // "Load kill mark file" button
    TPaintBox* PaintBox2 = nullptr;    // preview of the loaded mark
    QSlider* brightness = nullptr;     // mark brightness slider, 1..19, 10 = unchanged
    QLabel* Label3 = nullptr;          // "set brightness" label beside the slider
    QLabel* Label1 = nullptr;          // "Number:" label
    QLineEdit* kills = nullptr;        // number of marks to paint
    QCheckBox* reverse = nullptr;      // "reverse" check box: start bottom-right, mark turned
    QCheckBox* mirror = nullptr;       // "mirror" check box: mark flipped
    QPushButton* paintkills = nullptr; // "Gorvik!" button: paints the marks
    QPushButton* undo = nullptr;       // "Undo" button: the skin before the last run

    // style
    QGroupBox* GroupBox4 = nullptr; // "Style" box
    TShape* Shape1 = nullptr;       // frame round st1; red when chosen
    TPaintBox* st1 = nullptr;       // staggered style picture (upper)
    TShape* Shape2 = nullptr;       // frame round st2; red when chosen
    TPaintBox* st2 = nullptr;       // aligned style picture (lower), chosen at start

    // zoom
    QGroupBox* GroupBox3 = nullptr; // "zoom" box
    TPaintBox* zoombox = nullptr;   // magnified pixels under the mouse
    QLabel* Label2 = nullptr;       // "x" label before the factor
    QLabel* lezoom = nullptr;       // the zoom factor, "10" at start
    QPushButton* BitBtn1 = nullptr; // zoom in ("+")
    QPushButton* BitBtn2 = nullptr; // zoom out ("-")

    // save and palette
    QPushButton* savenew = nullptr; // "Save new file!" button

    // ---- main menu MainMenu1 (the window's menu bar) ----
    QMenu* File1 = nullptr;             // "File" menu
    QAction* opennewskin1 = nullptr;    // "Load new skin" (Ctrl+O)
    QAction* Savenewskin1 = nullptr;    // "Save skin" (Ctrl+S)
    QAction* Saveperceptual1 = nullptr; // "Save skin with perceptual palette"
    QAction* N1 = nullptr;              // separator between "Save skin" and "Exit"
    QAction* exit1 = nullptr;           // "Exit" (Ctrl+Q)
    QMenu* Edit1 = nullptr;             // "Edit" menu
    QAction* Undo1 = nullptr;           // "Undo" (Ctrl+Z)
    QAction* Copybatch1 = nullptr;      // "Copy as gorvik-batch command"; greyed until it applies
    QMenu* Help1 = nullptr;             // "Help" menu
    QAction* openhelpfile1 = nullptr;   // "Gorvik help" (F1)
    QMenu* N2 = nullptr;                // "?" menu (not a separator): about, contact, version
    QAction* About1 = nullptr;          // "by the gorvik developers", no action
    QAction* contact1 = nullptr;        // "contact: see README", no action
    QAction* N6 = nullptr;              // separator between "contact: see README" and the version
    QAction* version011 = nullptr;      // "version 0.4" (kProgramVersion), no action

    // ---- popup menu of the view ----
    QMenu* poppb1 = nullptr;            // right-click menu of PaintBox1
    QAction* resetselection1 = nullptr; // "reset selection"
    QAction* N3 = nullptr;              // separator between "reset selection" and "gorvik!"
    QAction* gorvik1 = nullptr;         // "gorvik!": paints the marks
    QAction* N4 = nullptr;              // separator between "gorvik!" and "undo"
    QAction* undo2 = nullptr;           // "undo"
    QAction* N5 = nullptr;              // separator between "undo" and "zoom in"
    QAction* zoomin1 = nullptr;         // "zoom in"
    QAction* zoomout1 = nullptr;        // "zoom out"

    // ---- file dialogs ----
    TPictureDialog openpic{TDialogKind::OpenPicture};            // open dialog for the skin
    TPictureDialog openkill1{TDialogKind::OpenPicture};          // open dialog for the kill mark
    TPictureDialog SavePictureDialog1{TDialogKind::SavePicture}; // save dialog for the new skin

    // The swatch picture of the last colour census; null until the first census.
    std::unique_ptr<TBitmap> palpicture;
    // What the handlers share: the skin, the mark, the selection, the view's position and more.
    EditorState state;

    // ---- handlers ----
    // The menu items and popup items run the handler of the button they stand for.
    void FormCreate(QObject* Sender);   // end of construction: styles, undo copy, zoom 10
    void FormActivate(QObject* Sender); // repaints view and preview when the window is active
    void exit1Click(QObject* Sender);
    void openhelpfile1Click(QObject* Sender); // opens "help file.htm" beside the executable

    void lskinClick(QObject* Sender);     // loads a skin
    void PaintBox1Paint(QObject* Sender); // skin and selection outline; the bars follow
    void upClick(QObject* Sender);
    void downClick(QObject* Sender);
    void leftClick(QObject* Sender);
    void rightClick(QObject* Sender);
    void sb1Change(QObject* Sender); // the view follows the horizontal bar
    void sb2Change(QObject* Sender); // the view follows the vertical bar

    // A press starts a selection, or takes the panel-line colour while the pick is armed; a move
    // feeds the zoom and drags the selection; the release fixes the selection.
    void PaintBox1MouseDown(QObject* Sender, TMouseButton Button, int X, int Y);
    void PaintBox1MouseMove(QObject* Sender, int X, int Y);
    void PaintBox1MouseUp(QObject* Sender, TMouseButton Button, int X, int Y);
    void Button1Click(QObject* Sender);     // resets the selection
    void stuctureClick(QObject* Sender);    // arms the panel-line colour pick
    void BitBtn1Click(QObject* Sender);     // zoom in
    void BitBtn2Click(QObject* Sender);     // zoom out
    void loadkillClick(QObject* Sender);    // loads a kill mark
    void PaintBox2Paint(QObject* Sender);   // the mark preview
    void brightnessChange(QObject* Sender); // relights the mark from the one read
    // Either style picture, st1 or st2: chooses the style of the one pressed.
    void st1MouseDown(QObject* Sender, TMouseButton Button, int X, int Y);
    void st1Paint(QObject* Sender);             // draws both style pictures
    void paintkillsClick(QObject* Sender);      // paints the marks over the selection
    void undoClick(QObject* Sender);            // puts back the skin from before the last run
    void Undo1Click(QObject* Sender);           // clicks the Undo button
    void Copybatch1Click(QObject* Sender);      // the batch command of the run to the clipboard
    void savenewClick(QObject* Sender);         // saves a 256-colour copy and reloads it
    void Saveperceptual1Click(QObject* Sender); // the same with the perceptual palette

    // ---- methods the handlers call ----
    // Paints one mark with its top-left corner at skin position (x, y).
    void peintlekill(int x, int y, TBitmap* bitmap);
    void zoompaint(int x, int y); // magnifies the view round (x, y) into zoombox
    void initshape();             // loads the style pictures, chooses the aligned one
    // Colour census + swatch picture for the palette window; a census of the skin as it stands
    // taken already, if given, takes the new one's place.
    void faitpalette(std::unique_ptr<Tmakepalette> taken = nullptr);

    // The run the controls set up now, over the selection in skin coordinates, of `count` marks.
    PaintingRun runOfControls(std::int32_t count) const;
    // A skin and a mark read from files, and a selection made: a batch command can repeat the run.
    bool batchCommandApplies() const;

private:
    // The save of savenewClick, its dialog offering the palette of the kind given.
    void saveSkin(PaletteKind kind);
    // The census's and the save's workers for a skin: every usable core, on the window's threads.
    Workers skinWorkers(const TBitmap& skin);

    void setUpWindow();
    void createControls();
    void setTabOrders();
    void createMenus();
    void bindEvents();
    void bindActivation();
    void bindWheel();
    void bindCountBox();

    // The threads the census and the save share their work out to, kept from one to the next and
    // ended with the window.
    WorkerSet workers_;
};

// The main window, while there is one.
extern TForm1* Form1;
