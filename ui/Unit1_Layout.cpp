// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/marks/MarkBrightness.h"
#include "platform/desktop/ScreenFit.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QString kFormFont = QStringLiteral("MS Sans Serif");

// The installed face measures a few per cent wider than the face the layout was drawn for;
// without the narrower stretch "Number:", "set brightness" and the zoom factor lose their last
// column in their fixed-size labels.
constexpr int kFormFontStretch = 93;

QFont formFont(int pixelSize) {
    QFont font(kFormFont);
    font.setPixelSize(pixelSize);
    font.setStretch(kFormFontStretch);
    return font;
}

template <class Control>
Control* place(Control* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

QPushButton* button(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const QString& caption) {
    auto* control = place(new QPushButton(caption, parent), name, left, top, width, height);
    control->setAutoDefault(false);
    return control;
}

// The plain style draws the caption in the frame's top line, so the controls laid out from the
// top of the box clear the line as they are meant to; the application's style draws the frame
// below the caption. Children keep the application's style.
QStyle* groupBoxStyle() {
    static QStyle* const style = [] {
        QStyle* created = QStyleFactory::create(QStringLiteral("Windows"));
        created->setParent(QCoreApplication::instance());
        return created;
    }();
    return style;
}

QGroupBox* groupBox(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const QString& caption) {
    auto* box = place(new QGroupBox(caption, parent), name, left, top, width, height);
    box->setStyle(groupBoxStyle());
    return box;
}

QLabel* label(QWidget* parent, const char* name, int left, int top, int width, int height,
              const QString& caption) {
    auto* control = place(new QLabel(caption, parent), name, left, top, width, height);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return control;
}

QCheckBox* checkBox(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const QString& caption) {
    return place(new QCheckBox(caption, parent), name, left, top, width, height);
}

TPaintBox* paintBox(QWidget* parent, TDesktop& desktop, const char* name, int left, int top,
                    int width, int height) {
    return place(new TPaintBox(parent, desktop), name, left, top, width, height);
}

TShape* shape(QWidget* parent, const char* name, int left, int top, int width, int height) {
    return place(new TShape(parent), name, left, top, width, height);
}

// Both bars start at 50 of 0..100; paging moves 50, the arrows 1.
QScrollBar* scrollBar(QWidget* parent, const char* name, Qt::Orientation orientation, int left,
                      int top, int width, int height) {
    auto* bar = place(new QScrollBar(orientation, parent), name, left, top, width, height);
    bar->setRange(0, 100);
    bar->setValue(50);
    bar->setSingleStep(1);
    bar->setPageStep(50);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

} // namespace

void installFontSubstitutes() {
    QFont::removeSubstitutions(kFormFont);
    QFont::insertSubstitution(kFormFont, QStringLiteral("Liberation Sans"));
}

void TForm1::setUpWindow() {
    Q_INIT_RESOURCE(gorvik);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("paint your own victories"));
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON.ico")));
    // Minimise and close only; the size is fixed by the layout's constraint below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(693, 581);
    client->setAutoFillBackground(true); // the Window role: the button face
    client->setFont(formFont(11));
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(233, 94);
    // On a small or highly scaled screen the window is moved so that it fits, never resized.
    keepOnScreen(this);
}

void TForm1::createControls() {
    PaintBox1 = paintBox(client, desktop, "PaintBox1", 8, 64, 425, 369);
    PaintBox1->setBoxCursor(crCross);

    Panel1 = place(new QFrame(client), "Panel1", 0, 0, 689, 41);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    lskin = button(Panel1, "lskin", 8, 8, 105, 25, QStringLiteral("&Load  new skin file"));
    undo = button(Panel1, "undo", 480, 8, 75, 25, QStringLiteral("&Undo"));
    savenew = button(Panel1, "savenew", 120, 8, 121, 25, QStringLiteral("&Save new file!"));

    GroupBox1 = groupBox(client, "GroupBox1", 464, 48, 113, 97, QStringLiteral("Navigation"));
    up = button(GroupBox1, "up", 40, 16, 33, 25, QStringLiteral("up"));
    left = button(GroupBox1, "left", 8, 40, 33, 25, QStringLiteral("left"));
    right = button(GroupBox1, "right", 72, 40, 33, 25, QStringLiteral("right"));
    down = button(GroupBox1, "down", 40, 64, 33, 25, QStringLiteral("down"));

    sb1 = scrollBar(client, "sb1", Qt::Horizontal, 8, 440, 425, 16);
    sb2 = scrollBar(client, "sb2", Qt::Vertical, 440, 64, 16, 369);

    GroupBox2 = groupBox(client, "GroupBox2", 464, 328, 225, 241, QStringLiteral("Paint item"));
    PaintBox2 = paintBox(GroupBox2, desktop, "PaintBox2", 16, 40, 193, 57);
    Label1 = label(GroupBox2, "Label1", 16, 184, 40, 13, QStringLiteral("Number:"));
    Label3 = label(GroupBox2, "Label3", 144, 104, 65, 13, QStringLiteral("set brightness"));
    kills = place(new QLineEdit(QStringLiteral("1"), GroupBox2), "kills", 72, 180, 33, 21);
    kills->setToolTip(QStringLiteral("the number of marking you want to paint"));
    Button1 = button(GroupBox2, "Button1", 16, 16, 129, 25, QStringLiteral("reset selection "));
    Button1->setToolTip(QStringLiteral("to draw a new selection rectangle"));
    paintkills = button(GroupBox2, "paintkills", 8, 208, 137, 25, QStringLiteral("&Gorvik!"));
    paintkills->setToolTip(QStringLiteral("click here to gorvik"));
    loadkill =
        button(GroupBox2, "loadkill", 14, 136, 131, 25, QStringLiteral("Load &kill mark file"));
    loadkill->setToolTip(QStringLiteral("load one kill mark"));
    reverse = checkBox(GroupBox2, "reverse", 16, 160, 97, 17, QStringLiteral("reverse"));
    mirror = checkBox(GroupBox2, "mirror", 88, 160, 97, 17, QStringLiteral("mirror"));

    // The hint of the style box also shows over the shapes and pictures inside it.
    GroupBox4 = groupBox(GroupBox2, "GroupBox4", 152, 120, 65, 113, QStringLiteral("Style"));
    GroupBox4->setToolTip(QStringLiteral("choose one style of painting"));
    Shape2 = shape(GroupBox4, "Shape2", 8, 64, 49, 41);
    Shape1 = shape(GroupBox4, "Shape1", 8, 16, 49, 41);
    st1 = paintBox(GroupBox4, desktop, "st1", 8, 16, 49, 41);
    st1->setBoxCursor(crHandPoint);
    st2 = paintBox(GroupBox4, desktop, "st2", 8, 64, 49, 41);
    st2->setBoxCursor(crHandPoint);

    GroupBox3 = groupBox(client, "GroupBox3", 464, 144, 225, 177, QStringLiteral("zoom "));
    zoombox = paintBox(GroupBox3, desktop, "zoombox", 8, 16, 201, 121);
    lezoom = label(GroupBox3, "lezoom", 160, 144, 20, 24, QString::number(kStartZoom));
    lezoom->setFont(formFont(20));
    Label2 = label(GroupBox3, "Label2", 144, 144, 10, 24, QStringLiteral("x"));
    Label2->setFont(formFont(20));
    BitBtn1 = button(GroupBox3, "BitBtn1", 24, 144, 49, 25, QStringLiteral("+"));
    BitBtn1->setFont(formFont(19));
    BitBtn2 = button(GroupBox3, "BitBtn2", 80, 144, 49, 25, QStringLiteral("-"));
    BitBtn2->setFont(formFont(19));

    sb = place(new TStatusBar(client, {250, 200}), "sb", 0, 562, 693, 19);
    // The status bar writes in the application's own font, as the system's status bar does.
    QFont statusFont = QApplication::font();
    statusFont.setStretch(QFont::Unstretched);
    sb->setFont(statusFont);

    GroupBox5 = groupBox(client, "GroupBox5", 272, 464, 185, 97, QStringLiteral("Panel line"));
    coulstruct = shape(GroupBox5, "coulstruct", 8, 24, 25, 25);
    stucture =
        button(GroupBox5, "stucture", 40, 24, 137, 25, QStringLiteral("pick structure color"));
    stucture->setToolTip(QStringLiteral("Choose the panel line color from the skin"));
    ustruct =
        checkBox(GroupBox5, "ustruct", 16, 64, 145, 17, QStringLiteral("use panel line detection"));
    ustruct->setToolTip(QStringLiteral("detect panel line activate/desactivate"));

    brightness = place(new QSlider(Qt::Horizontal, client), "brightness", 472, 432, 137, 25);
    brightness->setRange(kLeastBrightness, kMostBrightness);
    brightness->setValue(kUnchangedBrightness);
    brightness->setTickPosition(QSlider::TicksBelow);
    brightness->setTickInterval(kUnchangedBrightness - kLeastBrightness);
    brightness->setSingleStep(1);
    brightness->setPageStep(2);
    brightness->setToolTip(QStringLiteral("change brightness of the marking loaded"));
}

// Qt keeps one focus chain per window; following the group order of the layout, container by
// container, gives each container's own order too.
void TForm1::setTabOrders() {
    QWidget* const chain[] = {lskin,  undo,    savenew, up,       left,       right,     down,
                              sb1,    sb2,     kills,   Button1,  paintkills, loadkill,  reverse,
                              mirror, BitBtn1, BitBtn2, stucture, ustruct,    brightness};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}
