// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "platform/desktop/Controls.h"

#include <QPainter>
#include <numeric>
#include <qdrawutil.h>

namespace {

constexpr int kTextMargin = 3; // between a panel's frame and its text

} // namespace

// texts_ takes its size from widths_, so the class must declare widths_ first.
TStatusBar::TStatusBar(QWidget* parent, std::vector<int> panelWidths)
    : QWidget(parent), widths_(std::move(panelWidths)), texts_(widths_.size()) {}

void TStatusBar::setPanelText(int panel, const QString& text) {
    // at() throws for a panel out of range, before any repaint is asked for.
    texts_.at(panel) = text;
    update(panelRect(panel));
}

QRect TStatusBar::panelRect(int panel) const {
    const int left = std::accumulate(widths_.begin(), widths_.begin() + panel, 0);
    const bool last = panel + 1 == panelCount();
    // The last panel takes what is left of the bar, not its stored width: widths 100, 50 and 80 in
    // a bar 300 wide give it 150 from x = 150; in a bar 120 wide it gets 0.
    const int panelWidth = last ? std::max(width() - left, 0) : widths_.at(panel);
    return QRect(left, 0, panelWidth, height());
}

QSize TStatusBar::sizeHint() const {
    // Here the last panel's stored width does count.
    const int total = std::accumulate(widths_.begin(), widths_.end(), 0);
    return QSize(total, fontMetrics().height() + 2 * kTextMargin);
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    for (int panel = 0; panel < panelCount(); ++panel) {
        const QRect area = panelRect(panel);
        qDrawShadePanel(&painter, area, palette(), /*sunken=*/true, 1);

        const QRect textArea = area.adjusted(kTextMargin, 1, -kTextMargin, -1);
        painter.save();
        // Text too long for its panel is cut off inside the one-pixel frame, not drawn over the
        // next panel.
        painter.setClipRect(area.adjusted(1, 1, -1, -1));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         texts_[panel]);
        painter.restore();
    }
}
