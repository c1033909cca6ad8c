// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include "platform/desktop/Controls.h"
#include "platform/desktop/Seams.h"
#include "platform/image/Bitmap.h"
#include "ui/EditorState.h"

#include <QMainWindow>
#include <memory>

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
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- controls, in creation order ----
    QWidget* client = nullptr; // the client area below the menu bar
    TPaintBox* PaintBox1 = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* lskin = nullptr;
    QPushButton* undo = nullptr;
    QPushButton* savenew = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* up = nullptr;
    QPushButton* left = nullptr;
    QPushButton* right = nullptr;
    QPushButton* down = nullptr;
    QScrollBar* sb1 = nullptr;
    QScrollBar* sb2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    TPaintBox* PaintBox2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* kills = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* paintkills = nullptr;
    QPushButton* loadkill = nullptr;
    QCheckBox* reverse = nullptr;
    QCheckBox* mirror = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    TShape* Shape2 = nullptr;
    TShape* Shape1 = nullptr;
    TPaintBox* st1 = nullptr;
    TPaintBox* st2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    TPaintBox* zoombox = nullptr;
    QLabel* lezoom = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    TStatusBar* sb = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    TShape* coulstruct = nullptr;
    QPushButton* stucture = nullptr;
    QCheckBox* ustruct = nullptr;
    QSlider* brightness = nullptr;

    // ---- main menu MainMenu1 (the window's menu bar) ----
    QMenu* File1 = nullptr;
    QAction* opennewskin1 = nullptr;
    QAction* Savenewskin1 = nullptr;
    QAction* N1 = nullptr;
    QAction* exit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Undo1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* openhelpfile1 = nullptr;
    QMenu* N2 = nullptr;
    QAction* About1 = nullptr;
    QAction* contact1 = nullptr;
    QAction* N6 = nullptr;
    QAction* version011 = nullptr;

    // ---- popup menu of the view ----
    QMenu* poppb1 = nullptr;
    QAction* resetselection1 = nullptr;
    QAction* N3 = nullptr;
    QAction* gorvik1 = nullptr;
    QAction* N4 = nullptr;
    QAction* undo2 = nullptr;
    QAction* N5 = nullptr;
    QAction* zoomin1 = nullptr;
    QAction* zoomout1 = nullptr;

    // ---- file dialogs ----
    TPictureDialog openpic{TDialogKind::OpenPicture};
    TPictureDialog openkill1{TDialogKind::OpenPicture};
    TPictureDialog SavePictureDialog1{TDialogKind::SavePicture};

    // The swatch picture of the last colour census; null until the first census.
    std::unique_ptr<TBitmap> palpicture;
    // What the handlers share: the skin, the mark, the selection, the view's position and more.
    EditorState state;

    // ---- handlers ----
    void FormCreate(QObject* Sender);
    void FormActivate(QObject* Sender);
    void exit1Click(QObject* Sender);
    void openhelpfile1Click(QObject* Sender);

    void lskinClick(QObject* Sender);
    void PaintBox1Paint(QObject* Sender);
    void upClick(QObject* Sender);
    void downClick(QObject* Sender);
    void leftClick(QObject* Sender);
    void rightClick(QObject* Sender);
    void sb1Change(QObject* Sender);
    void sb2Change(QObject* Sender);

    void PaintBox1MouseDown(QObject* Sender, TMouseButton Button, int X, int Y);
    void PaintBox1MouseMove(QObject* Sender, int X, int Y);
    void PaintBox1MouseUp(QObject* Sender, TMouseButton Button, int X, int Y);
    void Button1Click(QObject* Sender);
    void stuctureClick(QObject* Sender);
    void BitBtn1Click(QObject* Sender);
    void BitBtn2Click(QObject* Sender);
    void loadkillClick(QObject* Sender);
    void PaintBox2Paint(QObject* Sender);
    void brightnessChange(QObject* Sender);
    void st1MouseDown(QObject* Sender, TMouseButton Button, int X, int Y);
    void st1Paint(QObject* Sender);
    void paintkillsClick(QObject* Sender);
    void undoClick(QObject* Sender);
    void Undo1Click(QObject* Sender);
    void savenewClick(QObject* Sender);

    // ---- methods the handlers call ----
    void peintlekill(int x, int y, TBitmap* bitmap);
    void zoompaint(int x, int y);
    void initshape();
    void faitpalette();

private:
    void setUpWindow();
    void createControls();
    void setTabOrders();
    void createMenus();
    void bindEvents();
    void bindActivation();
    void bindWheel();
};

// The main window, while there is one.
extern TForm1* Form1;
