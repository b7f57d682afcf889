/*
 * Computes panel rectangles from the current widths on each paint, so no layout is stored. Changes
 * made through Panels() trigger no repaint by themselves; the caller has to call update().
 */
#include "platform/statusbar.h"

#include <QPainter>
#include <algorithm>

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    resize(width(), fontMetrics().height() + 6);
}

QRect TStatusBar::PanelRect(int i) const {
    if (i < 0 || i >= static_cast<int>(panels_.size())) return {};
    int left = 0;
    // A negative width counts as 0 but still takes the 2 pixel gap. Widths 50, 80 and 40 in a bar
    // 300 wide start at 0, 52 and 134, and the last panel becomes 166 wide, its own width ignored.
    for (int k = 0; k < i; ++k) left += std::max(0, panels_[static_cast<size_t>(k)].width) + 2;
    const bool last = i + 1 == static_cast<int>(panels_.size());
    const int w = last ? std::max(0, width() - left) : std::max(0, panels_[static_cast<size_t>(i)].width);
    return QRect(left, 2, w, std::max(0, height() - 2));
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < static_cast<int>(panels_.size()); ++i) {
        const TStatusPanel& panel = panels_[static_cast<size_t>(i)];
        const QRect r = PanelRect(i);
        if (r.isEmpty()) continue;
        if (panel.bevel) {
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
        // Keeps the clip, and any painter state OnDrawPanel changes, from reaching the next panel.
        painter.save();
        painter.setClipRect(r);
        if (panel.owner_draw) {
            if (OnDrawPanel) OnDrawPanel(painter, i, r);
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromStdString(panel.text));
        }
        painter.restore();
    }
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (OnResize) OnResize();
}
