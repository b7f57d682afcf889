/*
 * Moves a control between two homes, a frame inside a dock site and a floating tool window, using
 * the same frame for both. The state object is a child of the control; its first docking or
 * floating wraps the control in the frame under a caption strip, and later moves only reparent
 * that frame. Mouse events on the strip feed the press, move and release steps of a drag, and the
 * release looks up a site in the shared list and picks its nearest side. Whether the control is
 * docked is read from the frame's parent rather than stored, so a site must have its dock tree
 * before a frame inside it counts as docked.
 */
#include "platform/dock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QSize>
#include <algorithm>
#include <vector>

#include "platform/windowplace.h"
#include "platform/workarea.h"

namespace {

// Built at first use, so it can be set from other static initialisers. It starts empty, which
// makes MakeDockSite fall back to a plain TDockTree.
DockTreeClass& DefaultTreeClass() {
    static DockTreeClass make;
    return make;
}

std::function<void(QWidget*)>& RaiseHook() {
    static std::function<void(QWidget*)> hook;
    return hook;
}

// The sites in the order they were made. The list owns none of them: an entry turns null when its
// widget dies, DockSiteAt skips it and the next new site sweeps it out.
std::vector<QPointer<QWidget>>& Sites() {
    static std::vector<QPointer<QWidget>> sites;
    return sites;
}

// A line from `from` towards `to` without its end point, as the system's line drawing does.
void LineTo(QPainter& painter, QPoint& from, const QPoint& to) {
    if (from != to) {
        // The sign of the distance on each axis, so the line stops one pixel short. From (10, 0)
        // to (0, 0) the step is (-1, 0) and the drawing ends at (1, 0); the next line of the chain
        // starts on (0, 0).
        const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
        painter.drawLine(from, to - step);
    }
    from = to;
}

// The side of `site` nearest to the screen point `global`.
TAlign NearestSide(const QWidget* site, const QPoint& global) {
    // Distances count pixels to each edge. In a site of 200 by 100 the point (30, 90) gives top
    // 90, bottom 9, left 30 and right 169, so Bottom wins. Equal distances resolve in the order of
    // the tests: bottom, top, left, right.
    const QPoint p = site->mapFromGlobal(global);
    const int top = p.y(), bottom = site->height() - 1 - p.y(), left = p.x(), right = site->width() - 1 - p.x();
    const int least = std::min({top, bottom, left, right});
    if (least == bottom) return TAlign::Bottom;
    if (least == top) return TAlign::Top;
    if (least == left) return TAlign::Left;
    return TAlign::Right;
}

}  // namespace

// The caption strip: drawn by the site's dock tree, dragged to undock and dock.
class DockStrip : public QWidget {
public:
    DockStrip(QWidget* parent, TDockable* dockable) : QWidget(parent), dockable_(dockable) {
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QWidget* control = dockable_ ? dockable_->Control() : nullptr;
        // A docked strip is painted by its site's tree, so a custom tree class changes its look; a
        // floating one has no site and uses its own tree.
        TDockTree* tree = dockable_ && dockable_->Docked() ? DockTreeOf(dockable_->HostDockSite()) : nullptr;
        if (tree)
            tree->PaintDockFrame(painter, control, rect());
        else
            tree_.PaintDockFrame(painter, control, rect());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !dockable_) return QWidget::mousePressEvent(event);
        // The press callback may destroy the docking state, so the drag starts only if this local
        // guard still holds it.
        QPointer<TDockable> alive(dockable_);
        if (dockable_->OnCaptionPress) dockable_->OnCaptionPress();
        if (alive) alive->BeginDrag(event->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (dockable_) dockable_->DragTo(event->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && dockable_) dockable_->EndDrag(event->globalPosition().toPoint());
    }

private:
    QPointer<TDockable> dockable_;
    TDockTree tree_{nullptr};  // draws the strip while floating
};

// The frame that carries a docked or floating control.
class DockFrame : public QWidget {
public:
    explicit DockFrame(TDockable* dockable) : dockable_(dockable) {}
    // Cleared by hand because a QPointer to a widget is reset only in QObject's destructor, after
    // QWidget's has deleted the children. The control is such a child and takes its TDockable
    // along, whose destructor would otherwise still find this half-destroyed frame and hide it.
    ~DockFrame() override {
        if (dockable_) dockable_->frame_ = nullptr;
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // Closing the floating window closes the control; the control may refuse.
        QWidget* control = dockable_ ? dockable_->Control() : nullptr;
        if (!control) return event->accept();
        // A close event starts out accepted, so a control that doesn't handle closing lets the
        // frame close. The event is delivered synchronously, and its answer can be read right
        // after.
        QCloseEvent close;
        QCoreApplication::sendEvent(control, &close);
        if (close.isAccepted())
            event->accept();
        else
            event->ignore();
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        AlignChildren(this);
        // Only a top-level frame has a screen rectangle worth remembering; while docked its
        // geometry is relative to the site.
        if (isWindow() && dockable_) dockable_->NoteFloatRect();
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (isWindow() && dockable_) dockable_->NoteFloatRect();
    }

private:
    QPointer<TDockable> dockable_;
};

void DrawRaisedFrame(QPainter& painter, int left, int top, int right, int bottom) {
    const QPalette palette = QApplication::palette();
    painter.save();
    // One point runs through all four lines, each starting where the last stopped. The final line
    // aims at top - 1 because the end point is left out; that way the dark edge still covers the
    // top right pixel.
    QPoint at(right, top);
    painter.setPen(palette.color(QPalette::Light));
    LineTo(painter, at, {left, top});
    LineTo(painter, at, {left, bottom});
    painter.setPen(palette.color(QPalette::Dark));
    LineTo(painter, at, {right, bottom});
    LineTo(painter, at, {right, top - 1});
    painter.restore();
}

TDockTree::TDockTree(QWidget* site) : QObject(site), site_(site) {
    // A tree without a site, like the one each strip owns, filters nothing and only paints.
    if (site) site->installEventFilter(this);
}

TDockTree::~TDockTree() {
    if (site_) site_->removeEventFilter(this);
}

void TDockTree::PaintDockFrame(QPainter& painter, QWidget*, const QRect& rect) {
    painter.fillRect(rect, QApplication::palette().color(QPalette::Button));
    DrawRaisedFrame(painter, rect.left(), rect.top(), rect.right(), rect.bottom());
    // Two grips of two rows each around a free middle row. For a strip 12 high starting at 0, mid
    // is 6: the grips take rows 4 to 5 and 7 to 8, and row 6 stays plain.
    const int mid = rect.top() + rect.height() / 2;
    DrawRaisedFrame(painter, rect.left() + 3, mid - 2, rect.right() - 3, mid - 1);
    DrawRaisedFrame(painter, rect.left() + 3, mid + 1, rect.right() - 3, mid + 2);
}

bool TDockTree::DockSiteWindowProc(QEvent*) { return false; }

bool TDockTree::eventFilter(QObject* watched, QEvent* event) {
    if (site_ && watched == site_) return DockSiteWindowProc(event);
    return false;
}

void SetDefaultDockTreeClass(DockTreeClass make) { DefaultTreeClass() = std::move(make); }

TDockTree* DockTreeOf(const QWidget* site) {
    if (!site) return nullptr;
    // The tree is found through its parent, with no separate table, so only direct children of the
    // site count.
    for (QObject* child : site->children())
        if (auto* tree = dynamic_cast<TDockTree*>(child)) return tree;
    return nullptr;
}

TDockTree* MakeDockSite(QWidget* site) {
    if (!site) return nullptr;
    if (TDockTree* tree = DockTreeOf(site)) return tree;
    TDockTree* tree = DefaultTreeClass() ? DefaultTreeClass()(site) : new TDockTree(site);
    // A tree class may have given its tree another parent or none. As a child of the site it is
    // found by DockTreeOf and dies with the site.
    if (tree && tree->parent() != site) tree->setParent(site);
    auto& sites = Sites();
    sites.erase(std::remove(sites.begin(), sites.end(), nullptr), sites.end());
    sites.emplace_back(site);
    AlignByPosition(site);
    return tree;
}

QWidget* DockSiteAt(const QPoint& global) {
    QWidget* found = nullptr;
    for (const QPointer<QWidget>& site : Sites()) {
        if (!site || !site->isVisible() || !site->isEnabled()) continue;
        if (!site->rect().contains(site->mapFromGlobal(global))) continue;
        // A later site replaces the hit only when it lies inside it. Of overlapping sites that
        // don't contain one another, the one made first wins.
        if (!found || found->isAncestorOf(site)) found = site;
    }
    return found;
}

QWidget* FloatingWindowOf(QWidget* control) {
    if (!control) return nullptr;
    // The frame speaks for the control only while it is the control's parent; a control moved
    // elsewhere is judged by itself.
    if (TDockable* state = TDockable::Find(control); state && state->Frame() && control->parentWidget() == state->Frame())
        return state->Frame()->isWindow() ? state->Frame() : nullptr;
    return control->isWindow() ? control : nullptr;
}

void RaiseWindow(QWidget* window) {
    if (!window) return;
    if (RaiseHook())
        RaiseHook()(window);
    else
        window->raise();
}

void SetRaiseWindowHook(std::function<void(QWidget*)> hook) { RaiseHook() = std::move(hook); }

TDockable::TDockable(QWidget* control, QWidget* owner) : QObject(control), control_(control), owner_(owner) {
    // A control without a real size keeps the default undocked size from the class.
    if (control->width() > 0 && control->height() > 0) {
        undock_width_ = control->width();
        undock_height_ = control->height();
    }
    // A child's geometry is relative to its parent, so only a window's can serve as the floating
    // rectangle.
    if (control->isWindow()) float_rect_ = control->geometry();
    control->installEventFilter(this);
}

// Keeps the frame's visibility in step with the control's. It reacts to the ToParent events, which
// follow the control's own show and hide calls; hiding the frame sends the control a plain hide
// event, so nothing loops back here. A docked frame that appears or vanishes also has its site
// laid out again. Returning false lets the control handle the event as usual.
bool TDockable::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_ || carrying_ || !frame_ || control_->parentWidget() != frame_) return false;
    if (event->type() != QEvent::ShowToParent && event->type() != QEvent::HideToParent) return false;
    frame_->setVisible(event->type() == QEvent::ShowToParent);
    if (QWidget* site = HostDockSite()) AlignChildren(site);
    return false;
}

TDockable* TDockable::Find(const QWidget* control) {
    if (!control) return nullptr;
    for (QObject* child : control->children())
        if (auto* state = dynamic_cast<TDockable*>(child)) return state;
    return nullptr;
}

TDockable* TDockable::Of(QWidget* control, QWidget* owner) {
    if (!control) return nullptr;
    // An existing state is returned as it is, and `owner` is then ignored.
    if (TDockable* state = Find(control)) return state;
    if (!owner && control->parentWidget()) owner = control->parentWidget()->window();
    return new TDockable(control, owner);
}

TDockable::~TDockable() {
    if (frame_) {
        frame_->hide();
        // Deletion waits for the event loop, since this destructor can run inside a mouse handler
        // of the frame's own strip.
        frame_->deleteLater();
    }
}

void TDockable::Carry() {
    if (frame_ || !control_) return;
    // Reparenting and showing the control raise the very events the filter listens for. Without
    // this flag the new frame would be shown before anyone had placed it.
    carrying_ = true;
    auto* frame = new DockFrame(this);
    frame_ = frame;
    strip_ = new DockStrip(frame, this);
    strip_->resize(undock_width_, kCaptionHeight);
    SetControlAlign(strip_, TAlign::Top);
    control_->setParent(frame);
    SetControlAlign(control_, TAlign::Client);
    control_->show();
    carrying_ = false;
}

void TDockable::ManualDock(QWidget* site, TAlign side) {
    if (!site || !control_) return;
    if (side == TAlign::None) side = TAlign::Bottom;
    MakeDockSite(site);
    Carry();
    if (!frame_) return;
    // Read before the reparenting below, which turns the frame into a child whose geometry no
    // longer is a screen rectangle.
    if (frame_->isWindow()) float_rect_ = frame_->geometry();
    const int height = undock_height_ + kCaptionHeight;
    frame_->setParent(site);
    // Placed beyond the site's other children of that side, so that it lies innermost.
    switch (side) {
    // In a site of 400 by 300, with an undocked size of 200 by 150, the frame is 162 high with its
    // strip. Top starts at y 300, Bottom at y -162, Left at x 400 and Right at x -200, each past
    // the far edge from its side.
    case TAlign::Top:
        frame_->setGeometry(0, site->height(), site->width(), height);
        break;
    case TAlign::Bottom:
        frame_->setGeometry(0, -height, site->width(), height);
        break;
    case TAlign::Left:
        frame_->setGeometry(site->width(), 0, undock_width_, site->height());
        break;
    case TAlign::Right:
        frame_->setGeometry(-undock_width_, 0, undock_width_, site->height());
        break;
    default:
        frame_->setGeometry(0, 0, site->width(), site->height());
        break;
    }
    side_ = side;
    control_->show();
    // Changing the parent hid the frame, so it has to be shown again.
    frame_->show();
    SetControlAlign(frame_, side);
    AlignChildren(frame_);
}

void TDockable::ManualFloat(const QRect& rect) {
    Float(rect.size(), [rect](QWidget* frame) { frame->setGeometry(rect); });
}

void TDockable::FloatAt(const WinRect& place, bool maximised) {
    // Both dimensions must be positive for the minimum to pass to the frame; a missing control
    // yields an invalid size, which counts as empty.
    const QSize least = control_ ? control_->minimumSize() : QSize();
    Float(QSize(place.Width(), place.Height()), [place, maximised, least](QWidget* frame) {
        // The control's minimum, below the caption strip, holds for the frame before it is
        // placed: a place below it opens the frame at its minimum where the place puts it (a
        // frame grown once shown would move by its client area).
        if (!least.isEmpty()) frame->setMinimumSize(least.width(), least.height() + kCaptionHeight);
        RestoreFramePlacement(frame, place);
        if (maximised) frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
    });
}

// Shared by ManualFloat and FloatAt, which differ only in how `place` positions the frame. It
// works whether the control was never carried, is docked or already floats.
void TDockable::Float(const QSize& size, const std::function<void(QWidget* frame)>& place) {
    if (!control_) return;
    Carry();
    if (!frame_) return;
    const bool was_docked = Docked();
    // Remembered before the frame leaves, so that the site can close the gap at the end.
    QWidget* old_site = was_docked ? frame_->parentWidget() : nullptr;
    // Skipped for a frame that already floats above its owner, because setParent would hide it.
    if (!frame_->isWindow() || frame_->parentWidget() != owner_) {
        frame_->setParent(owner_, Qt::Tool);
        if (!owner_) frame_->setWindowFlags(Qt::Tool);
    }
    // The floating window remembers its place in its normal state, as the window system reports it.
    WatchNormalFramePlace(frame_);
    frame_->setWindowTitle(control_->windowTitle());
    undock_width_ = size.width();
    undock_height_ = size.height();
    place(frame_);
    AlignChildren(frame_);
    control_->show();
    frame_->show();
    // Records the final rectangle and reports it to OnFloatRectChanged, even if showing the frame
    // caused no move or resize event.
    NoteFloatRect();
    if (old_site) AlignChildren(old_site);
}

// A frame fresh from Carry has no parent and is a window, so it does not count as docked.
bool TDockable::Docked() const {
    return frame_ && !frame_->isWindow() && frame_->parentWidget() && DockTreeOf(frame_->parentWidget());
}

QWidget* TDockable::HostDockSite() const { return Docked() ? frame_->parentWidget() : nullptr; }

QRect TDockable::FloatRect() const { return frame_ && frame_->isWindow() ? frame_->geometry() : float_rect_; }

void TDockable::SetUndockedSize(int width, int height) {
    // At least 1, so that the upper clamp bound in DragTo, width - 1, does not fall below 0.
    undock_width_ = std::max(1, width);
    undock_height_ = std::max(1, height);
}

// The undocked size follows the floating frame, so a control resized by the user comes out of a
// site at that size next time.
void TDockable::NoteFloatRect() {
    if (!frame_ || !frame_->isWindow()) return;
    float_rect_ = frame_->geometry();
    undock_width_ = float_rect_.width();
    undock_height_ = float_rect_.height();
    if (OnFloatRectChanged) OnFloatRectChanged(float_rect_);
}

void TDockable::BeginDrag(const QPoint& global) {
    if (!frame_) return;
    drag_pressed_ = true;
    drag_started_ = false;
    drag_start_ = global;
    // Taken in frame coordinates, so the later moves can keep this same point under the cursor.
    drag_offset_ = frame_->mapFromGlobal(global);
}

void TDockable::DragTo(const QPoint& global) {
    if (!drag_pressed_ || !frame_) return;
    if (!drag_started_) {
        // Horizontal and vertical travel are added up: with a distance of 10, moving 6 right and 3
        // down makes 9 and starts nothing.
        if ((global - drag_start_).manhattanLength() < QApplication::startDragDistance()) return;
        drag_started_ = true;
        // A docked strip can be wider than the floating frame. Pressed at x 500 with an undocked
        // width of 200, the offset becomes 199, which keeps the cursor on the strip's right end.
        if (Docked()) {
            // Out of the site at the undocked size, the press point still under the cursor.
            drag_offset_.setX(std::clamp(drag_offset_.x(), 0, undock_width_ - 1));
            drag_offset_.setY(std::clamp(drag_offset_.y(), 0, kCaptionHeight - 1));
            ManualFloat(QRect(global - drag_offset_, QSize(undock_width_, undock_height_)));
            // The reparenting hid the strip and ended the grab that came with the press. This
            // explicit grab keeps the moves coming until EndDrag releases it.
            if (strip_) strip_->grabMouse();
            return;
        }
    }
    frame_->setGeometry(QRect(global - drag_offset_, frame_->size()));
}

void TDockable::EndDrag(const QPoint& global) {
    if (!drag_pressed_) return;
    drag_pressed_ = false;
    // A plain click ends here, without docking and without OnEndDock.
    if (!drag_started_) return;
    drag_started_ = false;
    if (strip_) strip_->releaseMouse();
    QWidget* site = drag_dock_refused_ ? nullptr : DockSiteAt(global);
    // A site inside the dragged frame is no target: docking there would make the frame a child of
    // its own descendant. The control then stays floating.
    if (site && frame_ && (site == frame_ || frame_->isAncestorOf(site))) site = nullptr;
    if (site) ManualDock(site, NearestSide(site, global));
    if (OnEndDock) OnEndDock();
}
