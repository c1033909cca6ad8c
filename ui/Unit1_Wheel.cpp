// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ui/Unit1.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>

namespace {

// The wheel over the view pages the scroll bars: each notch moves a bar by its page step, as a
// click in the bar's track does, so the view follows through the bars' change handlers and
// settles by the same rules. Turning the wheel towards the user shows more of the skin below;
// with Shift held, or on a horizontal wheel, more of the skin to the right.
class ViewWheel : public QObject {
public:
    ViewWheel(QWidget* view, QScrollBar* horizontal, QScrollBar* vertical)
        : QObject(view), horizontal_(horizontal), vertical_(vertical) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || event->type() != QEvent::Wheel) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        QPoint delta = wheel->angleDelta();
        if (wheel->modifiers().testFlag(Qt::ShiftModifier)) delta = {delta.x() + delta.y(), 0};
        page(horizontal_, horizontalRest_, delta.x());
        page(vertical_, verticalRest_, delta.y());
        wheel->accept();
        return true;
    }

private:
    // A fine-grained wheel reports parts of a notch; they add up until a whole notch is there.
    static void page(QScrollBar* bar, int& rest, int delta) {
        rest += delta;
        const int notches = rest / QWheelEvent::DefaultDeltasPerStep;
        rest -= notches * QWheelEvent::DefaultDeltasPerStep;
        const auto action =
            notches < 0 ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub;
        for (int i = 0; i < std::abs(notches); ++i)
            bar->triggerAction(action);
    }

    QScrollBar* horizontal_;
    QScrollBar* vertical_;
    int horizontalRest_ = 0;
    int verticalRest_ = 0;
};

} // namespace

void TForm1::bindWheel() {
    new ViewWheel(PaintBox1, sb1, sb2);
}
