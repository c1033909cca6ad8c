// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "imaging/MarkLayout.h"
#include "imaging/MarkTransfer.h"
#include "platform/image/IntegerConversion.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kCountError = QStringLiteral("error: non numerical value");
const QString kSetUpError = QStringLiteral("error: check if  mark file and skin file are "
                                           "correctly loaded, selection square is large enough");

// The selection in skin coordinates; 64 bits, so no corner or extent can overflow.
MarkLayout selectionLayout(std::int32_t count, const TBitmap& stamp, bool reverse, bool staggered) {
    MarkLayout layout;
    layout.count = count;
    layout.startX = std::int64_t{selstart.x()} - viewpos.x();
    layout.startY = std::int64_t{selstart.y()} - viewpos.y();
    layout.endX = std::int64_t{selend.x()} - viewpos.x();
    layout.endY = std::int64_t{selend.y()} - viewpos.y();
    layout.markWidth = stamp.width();
    layout.markHeight = stamp.height();
    layout.reverse = reverse;
    layout.staggered = staggered;
    return layout;
}

} // namespace

void TForm1::paintkillsClick(QObject*) {
    const std::optional<std::int32_t> count = tryStrToInt(kills->text());
    if (!count || *count <= 0) {
        sb->setPanelText(1, kCountError);
        return;
    }
    // A mark without pixels is refused like a missing one: the layout needs a width to divide by.
    const std::int64_t selectionWidth = std::int64_t{selend.x()} - selstart.x();
    const std::int64_t selectionHeight = std::int64_t{selend.y()} - selstart.y();
    if (!mark || mark->empty() || !skin || mark->width() >= selectionWidth ||
        mark->height() >= selectionHeight) {
        sb->setPanelText(1, kSetUpError);
        return;
    }

    undoskin->assign(*skin);
    const bool staggered = tagOf(st1) == 1;
    layOutMarks(selectionLayout(*count, *mark, reverse->isChecked(), staggered),
                QSize(skin->width(), skin->height()),
                [this](int x, int y) { peintlekill(x, y, mark.get()); });
    PaintBox1->repaintNow();
    sb->setPanelText(1, QString());
}

void TForm1::peintlekill(int x, int y, TBitmap* picture) {
    if (!skin || !picture) return;
    transferMark(*skin, x, y, *picture, markOrientation(reverse->isChecked(), mirror->isChecked()),
                 PanelLines{ustruct->isChecked(), coulstruct->brushColor()}, &paintedcolors);
}

// The undo copy is empty until a painting run on the current skin has filled it; an empty copy
// is never put in the skin's place.
void TForm1::undoClick(QObject*) {
    if (!skin || undoskin->empty()) return;
    skin->assign(*undoskin);
    PaintBox1->repaintNow();
}

void TForm1::Undo1Click(QObject*) {
    undo->click();
}
