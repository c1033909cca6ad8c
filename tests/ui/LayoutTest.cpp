// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "FormFixture.h"
#include "platform/system/Version.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolTip>

namespace {

// Compares the form built by the fixture, its menus and the palette window with fixed
// expectations. The table of rows drives three tests: the check of each control's properties, the
// check of stacking order among siblings, and the check that captions fit. Widgets are looked up
// by object name through control() and parentNamed(), and captionOf() and captionRoom() hide the
// differences between widget classes. The other tests read Form1 and showpal directly, some after
// showing the window or sending it an event. Row order matters, because the stacking test takes it
// as the order in which siblings were created.
struct ControlRow {
    // The object name, which is the key for the lookup and the trace text of a failure.
    const char* name;
    // A class name for QObject::inherits(), so a widget of a derived class passes as well.
    const char* kind;
    const char* parent; // "Form1": the client area below the menu bar
    // Relative to the parent: lskin at 8, 8 lies inside Panel1, not at that place in the window.
    QRect geometry;
    const char* caption;
    // The widget's own hint only. It is empty for st1 although hovering there shows a text,
    // because that text belongs to GroupBox4.
    const char* hint;
    int fontPixels; // 0: the application's own font
};

// Every control, in creation order.
const ControlRow kControls[] = {
    {"PaintBox1", "TPaintBox", "Form1", {8, 64, 425, 369}, "", "", 11},
    {"Panel1", "QFrame", "Form1", {0, 0, 689, 41}, "", "", 11},
    {"lskin", "QPushButton", "Panel1", {8, 8, 105, 25}, "&Load  new skin file", "", 11},
    {"undo", "QPushButton", "Panel1", {480, 8, 75, 25}, "&Undo", "", 11},
    {"savenew", "QPushButton", "Panel1", {120, 8, 121, 25}, "&Save new file!", "", 11},
    {"GroupBox1", "QGroupBox", "Form1", {464, 48, 113, 97}, "Navigation", "", 11},
    {"up", "QPushButton", "GroupBox1", {40, 16, 33, 25}, "up", "", 11},
    {"left", "QPushButton", "GroupBox1", {8, 40, 33, 25}, "left", "", 11},
    {"right", "QPushButton", "GroupBox1", {72, 40, 33, 25}, "right", "", 11},
    {"down", "QPushButton", "GroupBox1", {40, 64, 33, 25}, "down", "", 11},
    {"sb1", "QScrollBar", "Form1", {8, 440, 425, 16}, "", "", 11},
    {"sb2", "QScrollBar", "Form1", {440, 64, 16, 369}, "", "", 11},
    {"GroupBox2", "QGroupBox", "Form1", {464, 328, 225, 241}, "Paint item", "", 11},
    {"PaintBox2", "TPaintBox", "GroupBox2", {16, 40, 193, 57}, "", "", 11},
    {"Label1", "QLabel", "GroupBox2", {16, 184, 40, 13}, "Number:", "", 11},
    {"Label3", "QLabel", "GroupBox2", {144, 104, 65, 13}, "set brightness", "", 11},
    {"kills",
     "QLineEdit",
     "GroupBox2",
     {72, 180, 33, 21},
     "1",
     "the number of marking you want to paint",
     11},
    {"Button1",
     "QPushButton",
     "GroupBox2",
     {16, 16, 129, 25},
     "reset selection ",
     "to draw a new selection rectangle",
     11},
    {"paintkills",
     "QPushButton",
     "GroupBox2",
     {8, 208, 137, 25},
     "&Gorvik!",
     "click here to gorvik",
     11},
    {"loadkill",
     "QPushButton",
     "GroupBox2",
     {14, 136, 131, 25},
     "Load &kill mark file",
     "load one kill mark",
     11},
    {"reverse", "QCheckBox", "GroupBox2", {16, 160, 97, 17}, "reverse", "", 11},
    {"mirror", "QCheckBox", "GroupBox2", {88, 160, 97, 17}, "mirror", "", 11},
    {"GroupBox4",
     "QGroupBox",
     "GroupBox2",
     {152, 120, 65, 113},
     "Style",
     "choose one style of painting",
     11},
    {"Shape2", "TShape", "GroupBox4", {8, 64, 49, 41}, "", "", 11},
    {"Shape1", "TShape", "GroupBox4", {8, 16, 49, 41}, "", "", 11},
    {"st1", "TPaintBox", "GroupBox4", {8, 16, 49, 41}, "", "", 11},
    {"st2", "TPaintBox", "GroupBox4", {8, 64, 49, 41}, "", "", 11},
    {"GroupBox3", "QGroupBox", "Form1", {464, 144, 225, 177}, "zoom ", "", 11},
    {"zoombox", "TPaintBox", "GroupBox3", {8, 16, 201, 121}, "", "", 11},
    {"lezoom", "QLabel", "GroupBox3", {160, 144, 20, 24}, "10", "", 20},
    {"Label2", "QLabel", "GroupBox3", {144, 144, 10, 24}, "x", "", 20},
    {"BitBtn1", "QPushButton", "GroupBox3", {24, 144, 49, 25}, "+", "", 19},
    {"BitBtn2", "QPushButton", "GroupBox3", {80, 144, 49, 25}, "-", "", 19},
    {"sb", "TStatusBar", "Form1", {0, 562, 693, 19}, "", "", 0},
    {"GroupBox5", "QGroupBox", "Form1", {272, 464, 185, 97}, "Panel line", "", 11},
    {"coulstruct", "TShape", "GroupBox5", {8, 24, 25, 25}, "", "", 11},
    {"stucture",
     "QPushButton",
     "GroupBox5",
     {40, 24, 137, 25},
     "pick structure color",
     "Choose the panel line color from the skin",
     11},
    {"ustruct",
     "QCheckBox",
     "GroupBox5",
     {16, 64, 145, 17},
     "use panel line detection",
     "detect panel line activate/desactivate",
     11},
    {"brightness",
     "QSlider",
     "Form1",
     {472, 432, 137, 25},
     "",
     "change brightness of the marking loaded",
     11},
};

// Searches all levels below Form1 and returns null when no widget has the name. Only the property
// test checks for null, so a name used elsewhere has to exist.
QWidget* control(const char* name) {
    return Form1->findChild<QWidget*>(QString::fromLatin1(name));
}

// Top-level rows name Form1 as their parent but sit in its client widget. A search below Form1
// would not find Form1 itself, so that name is handled apart.
QWidget* parentNamed(const char* name) {
    return QByteArray(name) == "Form1" ? Form1->client : control(name);
}

// QAbstractButton covers push buttons and check boxes alike. Kinds without a caption, such as
// scroll bars, give a null string, which compares equal to the empty caption in their rows.
QString captionOf(const QWidget* widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    return {};
}

// Works on a copy and drops every ampersand, so "Load &kill mark file" becomes "Load kill mark
// file". A doubled ampersand, which Qt shows as one, would vanish too; no caption in the table has
// one.
QString shownText(const QString& caption) {
    return QString(caption).remove(QLatin1Char('&'));
}

// The columns a text inks when drawn from x = 0, found by drawing it.
int inkWidth(const QFont& font, const QString& text) {
    // Ink beyond 400 by 60 pixels is cut off and not counted, so a text to be measured has to fit
    // in that area.
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop, text);
    painter.end();
    int width = 0;
    // The inner loop starts at the width found so far, so a row can only widen the result. If the
    // rightmost dark pixel is in column 30, the result is 31; a blank text gives 0. The grey limit
    // of 160 leaves out the pale edge of smoothed glyphs.
    for (int y = 0; y < image.height(); ++y)
        for (int x = width; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) width = x + 1;
    return width;
}

// Hides the hint at once; QToolTip::hideText() lets it fade out later.
void hideHint() {
    // The tip window's class is private to Qt, so it can only be recognised by its class name
    // among the top-level windows.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("QTipLabel")) window->hide();
}

// The width a control gives its caption, by the style's own measure.
int captionRoom(QWidget* widget) {
    // initFrom() copies general widget state such as rectangle and font metrics but not the title.
    // The title has to be set by hand before the style is asked for the label's rectangle.
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        return box->style()
            ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box)
            .width();
    }
    // The contents rectangle leaves out the indicator, so a check box 97 pixels wide offers its
    // caption less than 97.
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width();
    }
    // No text is needed here, since the contents area follows from the button's rectangle and the
    // style's margins.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        return button->style()
            ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
            .width();
    }
    // Labels end up here; their room is the widget without its frame and margins.
    return widget->contentsRect().width();
}

// Adds nothing to FormFixture and only gives the tests their group name.
class LayoutTest : public FormFixture {};

TEST_F(LayoutTest, EveryControlHasItsNameKindParentGeometryCaptionHintAndFont) {
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        QWidget* widget = control(row.name);
        // A missing control is reported and skipped, so the remaining rows are still checked. An
        // assertion would end the test at the first one.
        EXPECT_NE(widget, nullptr);
        if (!widget) continue;
        // On failure the real class name is printed beside the expected kind.
        EXPECT_TRUE(widget->inherits(row.kind)) << widget->metaObject()->className();
        EXPECT_EQ(widget->parentWidget(), parentNamed(row.parent));
        EXPECT_EQ(widget->geometry(), row.geometry);
        EXPECT_EQ(captionOf(widget), QString::fromLatin1(row.caption));
        EXPECT_EQ(widget->toolTip(), QString::fromLatin1(row.hint));
        if (row.fontPixels) {
            // QFont::family() gives the family asked for, not the one the system puts in its
            // place. That is why this holds even where MS Sans Serif is not installed.
            EXPECT_EQ(widget->font().family(), QStringLiteral("MS Sans Serif"));
            // pixelSize() is -1 for a font sized in points, so this also proves that the size was
            // set in pixels.
            EXPECT_EQ(widget->font().pixelSize(), row.fontPixels);
        } else {
            // QFontInfo describes the font really used. The two can be compared even if one was
            // requested in points and the other in pixels.
            const QFontInfo own(widget->font()), system(QApplication::font());
            EXPECT_EQ(own.family(), system.family());
            EXPECT_EQ(own.pixelSize(), system.pixelSize());
            // Equal advance widths of a longer text also catch differences that family and size do
            // not show, such as weight.
            const QString sample = QStringLiteral("detecting all colors...");
            EXPECT_EQ(QFontMetrics(widget->font()).horizontalAdvance(sample),
                      QFontMetrics(QApplication::font()).horizontalAdvance(sample));
        }
    }
}

// Qt keeps child widgets in stacking order, later ones on top. Shape1 and st1 share the rectangle
// 8, 16, 49, 41, and st1 has to stay above Shape1 to be the one that receives the mouse there.
TEST_F(LayoutTest, SiblingsStackInCreationOrder) {
    // Groups the names by parent and keeps the row order within each group.
    std::map<QWidget*, std::vector<QString>> expected;
    for (const ControlRow& row : kControls)
        expected[parentNamed(row.parent)].push_back(QString::fromLatin1(row.name));
    for (const auto& [parent, names] : expected) {
        SCOPED_TRACE(parent->objectName().toStdString());
        std::vector<QString> stacked;
        // Children that are not widgets, such as layouts, and widgets that no row lists for this
        // parent are passed over, so only the relative order of the listed ones counts.
        for (QObject* child : parent->children())
            if (child->isWidgetType() &&
                std::count(names.begin(), names.end(), child->objectName()))
                stacked.push_back(child->objectName());
        EXPECT_EQ(stacked, names);
    }
}

// The expected list follows the order of the table, with the controls that take no focus by Tab
// left out.
TEST_F(LayoutTest, TabGoesThroughTheContainersInOrder) {
    const std::vector<QString> expected = {
        "lskin",  "undo",    "savenew", "up",       "left",       "right",     "down",
        "sb1",    "sb2",     "kills",   "Button1",  "paintkills", "loadkill",  "reverse",
        "mirror", "BitBtn1", "BitBtn2", "stucture", "ustruct",    "brightness"};
    std::vector<QString> visited;
    QWidget* widget = control("lskin");
    // The focus chain is a ring through the window's widgets. The body runs once before the test,
    // since the start is also the end mark.
    do {
        // The chain also holds labels, boxes and other widgets that Tab passes over; the policy
        // bit filters them out.
        if (widget->focusPolicy() & Qt::TabFocus) visited.push_back(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != control("lskin"));
    EXPECT_EQ(visited, expected);
}

// Qt hands a tooltip event that a widget does not accept on to its parent. Hence st1, st2 and
// Shape1, with no hint of their own, show the text of GroupBox4, while reverse shows nothing
// because GroupBox2 has no hint either.
TEST_F(LayoutTest, AHintShowsOnlyWhereListedAndInsideTheStyleBox) {
    const struct {
        const char* under;
        const char* shown;
    } cases[] = {
        {"st1", "choose one style of painting"},
        {"st2", "choose one style of painting"},
        {"Shape1", "choose one style of painting"},
        {"GroupBox4", "choose one style of painting"},
        {"kills", "the number of marking you want to paint"},
        {"ustruct", "detect panel line activate/desactivate"},
        {"brightness", "change brightness of the marking loaded"},
        {"reverse", ""},
        {"mirror", ""},
        {"PaintBox1", ""},
        {"sb", ""},
        {"Label3", ""},
        {"lskin", ""},
    };
    Form1->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.under);
        // A hint left from the case before would count as visible and spoil a case that expects
        // none.
        hideHint();
        QWidget* widget = control(c.under);
        const QPoint at(3, 3);
        // Sent directly instead of waiting for the hover delay. It has to pass through
        // QApplication, which does the handing on to the parent.
        QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        // With no visible tip the result is an empty string, which matches the cases listed with
        // one.
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(),
                  QString::fromLatin1(c.shown));
    }
    // Leaves no tip window on screen for the tests that follow.
    hideHint();
}

// Measures the inked pixels rather than the advance width, so blank space at the end of a caption,
// as in "reset selection ", does not count against the room.
TEST_F(LayoutTest, EveryCaptionFitsItsControl) {
    // Qt's offscreen platform on Windows knows no fonts; the Windows program's captions are
    // looked at on a screenshot of it under wine instead.
    if (QFontDatabase::families().isEmpty()) GTEST_SKIP() << "no fonts on this platform";
    for (const ControlRow& row : kControls) {
        QWidget* widget = control(row.name);
        const QString text = shownText(captionOf(widget));
        // Controls without visible text have nothing to fit, and a line edit can scroll its text.
        if (text.trimmed().isEmpty() || qobject_cast<QLineEdit*>(widget)) continue;
        SCOPED_TRACE(row.name);
        EXPECT_LE(inkWidth(widget->font(), text), captionRoom(widget));
        // The line height has to fit as well; Label3, for example, is only 13 pixels high.
        EXPECT_LE(QFontMetrics(widget->font()).height(), widget->height());
    }
    // The zoom factor's label shows every factor from 1 to 30.
    for (int factor = 1; factor <= 30; ++factor)
        EXPECT_LE(inkWidth(Form1->lezoom->font(), QString::number(factor)), Form1->lezoom->width())
            << factor;
    // The controls ask for MS Sans Serif but are drawn with this family, so the widths measured
    // above hold for this font.
    EXPECT_EQ(QFontInfo(Form1->lskin->font()).family(), QStringLiteral("Liberation Sans"));
}

// The table agrees with this size: the status bar starts at 562 and is 19 high, which ends at 581,
// and it is 693 wide.
TEST_F(LayoutTest, WindowIsFixedWithItsCaptionPlaceIconAndBackground) {
    Form1->show();
    // Carries out pending layout work now, so that the sizes read below are final.
    Form1->layout()->activate();
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("paint your own victories"));
    EXPECT_EQ(Form1->pos(), QPoint(233, 94));
    EXPECT_EQ(Form1->client->size(), QSize(693, 581));
    // The client area starts directly under the menu bar. The bar's height depends on style and
    // font, so it is read rather than written as a number.
    EXPECT_EQ(Form1->client->y(), Form1->menuBar()->height());
    EXPECT_EQ(Form1->height(), 581 + Form1->menuBar()->height());
    // Equal limits are what keep the user from resizing the window.
    EXPECT_EQ(Form1->minimumSize(), Form1->maximumSize());
    const Qt::WindowFlags flags = Form1->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    const QList<QSize> iconSizes = Form1->windowIcon().availableSizes();
    EXPECT_TRUE(iconSizes.contains(QSize(16, 16)));
    EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
    // Without this flag a child widget does not paint its own background, and the palette colour
    // checked next would not appear.
    EXPECT_TRUE(Form1->client->autoFillBackground());
    EXPECT_EQ(fromQRgb(Form1->client->palette().color(QPalette::Window).rgb()), windowBackground());
}

// The values a user finds before touching anything.
TEST_F(LayoutTest, ControlsStartWithTheirSettings) {
    for (QScrollBar* bar : {Form1->sb1, Form1->sb2}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->value(), 50);
        EXPECT_EQ(bar->singleStep(), 1);
        // From the middle, one page reaches either end: 50 - 50 is 0 and 50 + 50 is 100.
        EXPECT_EQ(bar->pageStep(), 50);
    }
    EXPECT_EQ(Form1->sb1->orientation(), Qt::Horizontal);
    EXPECT_EQ(Form1->sb2->orientation(), Qt::Vertical);
    QSlider* slider = Form1->brightness;
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    // 10 is the exact middle, with nine positions on either side.
    EXPECT_EQ(std::tuple(slider->minimum(), slider->maximum(), slider->value()),
              std::tuple(1, 19, 10));
    // Ticks 9 apart fall on 1, 10 and 19: both ends and the middle.
    EXPECT_EQ(std::tuple(slider->tickInterval(), slider->singleStep(), slider->pageStep()),
              std::tuple(9, 1, 2));
    EXPECT_NE(slider->tickPosition(), QSlider::NoTicks);

    EXPECT_EQ(Form1->PaintBox1->boxCursor(), crCross);
    EXPECT_EQ(Form1->PaintBox1->popupMenu(), Form1->poppb1);
    EXPECT_EQ(Form1->st1->boxCursor(), crHandPoint);
    EXPECT_EQ(Form1->st2->boxCursor(), crHandPoint);
    for (QCheckBox* box : {Form1->reverse, Form1->mirror, Form1->ustruct})
        EXPECT_FALSE(box->isChecked());
    // Shape2 is left out because its pen differs; EditorStateStartsAsTheCreateHandlerLeavesIt
    // checks that one.
    for (TShape* shape : {Form1->Shape1, Form1->coulstruct}) {
        EXPECT_EQ(shape->brushColor(), clWhite);
        EXPECT_EQ(std::pair(shape->penColor(), shape->penWidth()), std::pair(clBlack, 1));
    }
    EXPECT_EQ(Form1->Shape2->brushColor(), clWhite);

    TStatusBar* bar = Form1->sb;
    // Stops the test here if the count is wrong, since the lines below index both panels.
    ASSERT_EQ(bar->panelCount(), 2);
    EXPECT_EQ(bar->panelRect(0).left(), 0);
    // QRect::right() is the last column inside, 249 here, so one is added to get the edge. The
    // second panel starts at that edge and ends at the client width of 693.
    EXPECT_EQ(bar->panelRect(0).right() + 1, 250);
    EXPECT_EQ(bar->panelRect(1).left(), 250);
    EXPECT_EQ(bar->panelRect(1).right() + 1, 693);
    EXPECT_EQ(bar->panelText(0), QString());
    EXPECT_EQ(bar->panelText(1), QString());

    // The rows hold references, so the form's own dialogs are examined.
    const struct {
        const TPictureDialog& dialog;
        TDialogKind kind;
    } dialogs[] = {{Form1->openpic, TDialogKind::OpenPicture},
                   {Form1->openkill1, TDialogKind::OpenPicture},
                   {Form1->SavePictureDialog1, TDialogKind::SavePicture}};
    for (const auto& d : dialogs) {
        EXPECT_EQ(d.dialog.kind(), d.kind);
        EXPECT_EQ(d.dialog.filter(), QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    }
}

// Captions as written, with the access keys the menus give to those written without one.
TEST_F(LayoutTest, MenusCarryTheirCaptionsInOrder) {
    using Items = std::vector<std::pair<QString, QString>>; // name, caption ("-": separator)
    // Turns a menu into comparable pairs in display order. A separator has no caption worth
    // comparing, so a dash takes its place.
    const auto itemsOf = [](const QMenu* menu) {
        Items items;
        for (const QAction* action : menu->actions())
            items.emplace_back(action->objectName(),
                               action->isSeparator() ? QStringLiteral("-") : action->text());
        return items;
    };
    const struct {
        QMenu* menu;
        const char* name;
        QString title;
        Items items;
    } menus[] = {
        {Form1->File1,
         "File1",
         "&File     ",
         {{"opennewskin1", "&Load new skin"},
          {"Savenewskin1", "&Save skin"},
          {"Saveperceptual1", "Save skin with &perceptual palette"},
          {"N1", "-"},
          {"exit1", "E&xit"}}},
        {Form1->Edit1,
         "Edit1",
         "&Edit        ",
         {{"Undo1", "&Undo"}, {"Copybatch1", "&Copy as gorvik-batch command"}}},
        {Form1->Help1, "Help1", "&Help      ", {{"openhelpfile1", "&Gorvik help"}}},
        {Form1->N2,
         "N2",
         "?",
         {{"About1", "&by the gorvik developers"},
          {"contact1", "&contact: see README"},
          {"N6", "-"},
          {"version011", QStringLiteral("&version ") + QLatin1String(kProgramVersion)}}},
        {Form1->poppb1,
         "poppb1",
         "",
         {{"resetselection1", "&reset selection"},
          {"N3", "-"},
          {"gorvik1", "&gorvik!"},
          {"N4", "-"},
          {"undo2", "&undo"},
          {"N5", "-"},
          {"zoomin1", "&zoom in"},
          {"zoomout1", "z&oom out"}}},
    };
    // poppb1 must not appear here: it is a context menu of PaintBox1 and hangs in no menu bar.
    std::vector<QMenu*> inBar;
    for (QAction* action : Form1->menuBar()->actions())
        inBar.push_back(action->menu());
    EXPECT_EQ(inBar, (std::vector<QMenu*>{Form1->File1, Form1->Edit1, Form1->Help1, Form1->N2}));
    for (const auto& m : menus) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.menu->objectName(), QString::fromLatin1(m.name));
        // The comparison is exact, including the blanks at the end of titles such as "&File     ".
        EXPECT_EQ(m.menu->title(), m.title);
        EXPECT_EQ(itemsOf(m.menu), m.items);
    }
    // mnemonic() takes the letter after the ampersand and joins it with Alt, so "&Gorvik!" gives
    // Alt+G. A caption without an ampersand would give an empty sequence.
    EXPECT_EQ(QKeySequence::mnemonic(Form1->paintkills->text()), QKeySequence(Qt::ALT | Qt::Key_G));
    EXPECT_EQ(QKeySequence::mnemonic(Form1->lskin->text()), QKeySequence(Qt::ALT | Qt::Key_L));
}

TEST_F(LayoutTest, EditorStateStartsAsTheCreateHandlerLeavesIt) {
    EXPECT_EQ(Form1->state.skin, nullptr);
    EXPECT_EQ(Form1->state.mark, nullptr);
    EXPECT_EQ(Form1->state.markorig, nullptr);
    EXPECT_EQ(Form1->state.palmaker, nullptr);
    EXPECT_EQ(Form1->palpicture, nullptr);
    // Unlike the skin, the undo picture exists from the start and is merely empty. The assertion
    // guards the dereference that follows.
    ASSERT_NE(Form1->state.undoskin, nullptr);
    EXPECT_TRUE(Form1->state.undoskin->empty());
    // Has to agree with the text "10" that the lezoom label starts with.
    EXPECT_EQ(Form1->state.zoom, 10);
    for (const QPoint& point :
         {Form1->state.viewpos, Form1->state.selstart, Form1->state.selend, Form1->state.mousepos})
        EXPECT_EQ(point, QPoint());
    EXPECT_FALSE(Form1->state.selfixed);
    EXPECT_FALSE(Form1->state.selecting);
    // The tags equal the indexes of the two boxes in state.styles, checked below.
    EXPECT_EQ(std::pair(tagOf(Form1->st1), tagOf(Form1->st2)), std::pair(0, 1));
    EXPECT_EQ(tagOf(Form1->stucture), 0);
    // Shape2 starts with a red pen two pixels wide, while Shape1 has the black one-pixel pen.
    EXPECT_EQ(std::pair(Form1->Shape2->penColor(), Form1->Shape2->penWidth()), std::pair(clRed, 2));
    // A style pairs a frame with the paint box lying over it; both have the same rectangle in the
    // table.
    EXPECT_EQ(Form1->state.styles[0].frame, Form1->Shape1);
    EXPECT_EQ(Form1->state.styles[0].box, Form1->st1);
    EXPECT_EQ(Form1->state.styles[1].frame, Form1->Shape2);
    EXPECT_EQ(Form1->state.styles[1].box, Form1->st2);
    EXPECT_EQ(Form1->coulstruct->brushColor(), clWhite);
    EXPECT_EQ(Form1->kills->text(), QStringLiteral("1"));
    EXPECT_TRUE(showpal->isHidden());
}

// Covers the window's fixed look, then the drawing of its box, then what closing does.
TEST_F(LayoutTest, PaletteWindowHasItsCaptionSizePlaceAndBox) {
    showpal->show();
    EXPECT_EQ(showpal->windowTitle(), QStringLiteral("Palette"));
    EXPECT_EQ(showpal->size(), QSize(181, 290));
    EXPECT_EQ(showpal->minimumSize(), showpal->maximumSize());
    EXPECT_EQ(showpal->pos(), QPoint(34, 126));
    EXPECT_FALSE(showpal->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(showpal->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(showpal->couleurs->objectName(), QStringLiteral("couleurs"));
    EXPECT_EQ(showpal->couleurs->geometry(), QRect(8, 8, 160, 273));

    // The box shows the swatch picture it is given from its top-left corner, or nothing.
    showpal->couleurs->repaintNow();
    // Sampled before a picture is set, so it can be compared with a pixel beside the picture
    // later.
    const TColor background = showpal->couleurs->displayedPixel(0, 0);
    Form1->palpicture = std::make_unique<TBitmap>();
    Form1->palpicture->setSize(5, 4);
    Form1->palpicture->canvas().fillRect(0, 0, 5, 4, clTeal);
    // Passes a plain pointer; Form1->palpicture keeps ownership of the bitmap.
    showpal->setSwatches(Form1->palpicture.get());
    showpal->couleurs->repaintNow();
    EXPECT_EQ(showpal->couleurs->displayedPixel(0, 0), clTeal);
    // For a picture of 5 by 4, column 4 in row 3 is its last pixel and column 5 is already
    // outside, where the background must remain.
    EXPECT_EQ(showpal->couleurs->displayedPixel(4, 3), clTeal);
    EXPECT_EQ(showpal->couleurs->displayedPixel(5, 3), background);

    // Closing only hides the window.
    QPointer<Tshowpal> window(showpal);
    showpal->close();
    // A window set to delete itself on closing is only queued for deletion. Running that queue now
    // brings such a deletion to light before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(showpal->isHidden());
}

} // namespace
