/*
 * Turns mouse drags into size changes of a neighbouring control, then has the parent lay its
 * children out again. A press records the global mouse position; each move hands the distance to
 * MoveBy, which clamps the new size and calls AlignChildren. Target and orientation are worked out
 * afresh on every use.
 */
#include "platform/splitter.h"

#include <QMouseEvent>
#include <algorithm>

#include "platform/panel.h"

TSplitter::TSplitter(QWidget* parent) : QWidget(parent) { UpdateCursor(); }

bool TSplitter::Vertical() const {
    const TAlign a = ControlAlign(this);
    return a == TAlign::Left || a == TAlign::Right;
}

void TSplitter::UpdateCursor() { setCursor(Vertical() ? Qt::SplitHCursor : Qt::SplitVCursor); }

// The constructor runs before a caller can align the bar, so the cursor is chosen again here.
void TSplitter::showEvent(QShowEvent* event) {
    UpdateCursor();
    QWidget::showEvent(event);
}

QWidget* TSplitter::Target() const {
    QWidget* parent = parentWidget();
    if (!parent) return nullptr;
    const TAlign align = ControlAlign(this);
    QWidget* target = nullptr;
    if (AlignsByPosition(parent)) {
        // The neighbour laid out just before the splitter on its side.
        for (QWidget* w : AlignedChildren(parent)) {
            if (w == this) break;
            if (ControlAlign(w) == align) target = w;
        }
        return target;
    }
    // The last match before the bar wins. Qt reorders this list when a widget is raised or
    // lowered, which can change the target.
    for (QObject* object : parent->children()) {
        if (object == this) break;
        auto* w = qobject_cast<QWidget*>(object);
        if (w && !w->isWindow() && ControlAlign(w) == align) target = w;
    }
    return target;
}

void TSplitter::MoveBy(int delta) {
    QWidget* target = Target();
    if (!target || delta == 0) return;
    switch (ControlAlign(this)) {
    case TAlign::Left:
        target->resize(std::max(min_size_, target->width() + delta), target->height());
        break;
    case TAlign::Right:
        // The target lies beyond the bar, so moving right shrinks it: width 200 and delta 15 give
        // 185.
        target->resize(std::max(min_size_, target->width() - delta), target->height());
        break;
    case TAlign::Top:
        target->resize(target->width(), std::max(min_size_, target->height() + delta));
        break;
    case TAlign::Bottom:
        target->resize(target->width(), std::max(min_size_, target->height() - delta));
        break;
    default:
        return;
    }
    AlignChildren(parentWidget());
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    last_ = event->globalPosition().toPoint();
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    // Global, because the bar itself moves under the mouse during the drag.
    const QPoint now = event->globalPosition().toPoint();
    const int delta = Vertical() ? now.x() - last_.x() : now.y() - last_.y();
    QWidget* target = Target();
    const QSize before = target ? target->size() : QSize();
    MoveBy(delta);
    // Only the distance the target really moved counts, so a clamped drag does not drift.
    if (target) {
        const QSize after = target->size();
        const int moved = Vertical() ? after.width() - before.width() : after.height() - before.height();
        const TAlign a = ControlAlign(this);
        // Example: a right-aligned target 40 wide, minimum 30, dragged from x 100 to 125 shrinks
        // by 10, so last_ becomes 110 and the pointer must come back past 110 before the target
        // grows.
        const int signed_moved = (a == TAlign::Right || a == TAlign::Bottom) ? -moved : moved;
        if (Vertical())
            last_.rx() += signed_moved;
        else
            last_.ry() += signed_moved;
    }
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}
