/*
 * Hands paint events and mouse presses to the owner's hooks; without a hook the event does
 * nothing.
 */
#include "platform/paintbox.h"

#include <QMouseEvent>
#include <QPainter>

void TPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint) return;
    QPainter painter(this);
    OnPaint(painter);
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    if (!OnMouseDown) return;
    const QPoint at = event->position().toPoint();
    OnMouseDown(event->button(), at.x(), at.y());
}
