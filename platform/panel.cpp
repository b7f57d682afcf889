/*
 * Docks child widgets to the sides of their parent. The alignment is a dynamic property, so any
 * QWidget can take part without a special base class; AlignedChildren picks and orders the
 * children, and AlignChildren gives each a strip of the rectangle still free, then goes down into
 * that child. The setters change one control and realign its parent directly, while the event
 * filters and TPanel::resizeEvent react to changes that come through Qt. The image list at the end
 * is independent of the layout.
 */
#include "platform/panel.h"

#include <QChildEvent>
#include <QEvent>
#include <QPointer>
#include <algorithm>

namespace {

constexpr char kAlignProperty[] = "pqAlign";
constexpr char kByPositionProperty[] = "pqAlignByPosition";

class AlignFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The parent already has its new size when this event arrives. Returning false lets it
        // handle the event itself as well.
        if (event->type() == QEvent::Resize) AlignChildren(static_cast<QWidget*>(watched));
        return false;
    }
};

// Realigns a parent aligned by position when one of its children shows or hides (a hidden
// child takes no room there), as the class library does when a control's visibility changes.
class VisibilityFilter : public QObject {
public:
    explicit VisibilityFilter(QWidget* parent) : QObject(parent), parent_(parent) {
        // Children present now are hooked here, later ones when ChildAdded arrives.
        for (QObject* child : parent->children())
            if (child->isWidgetType()) child->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent_) {
            if (event->type() == QEvent::ChildAdded) {
                // The child may still be under construction at this moment, so only its QObject
                // side is used.
                QObject* child = static_cast<QChildEvent*>(event)->child();
                if (child->isWidgetType()) child->installEventFilter(this);
            }
            return false;
        }
        // These two events come even while the parent itself is not shown, unlike Show and Hide. A
        // child moved to another parent keeps this filter, hence the check of its present parent.
        if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) && parent_ &&
            static_cast<QWidget*>(watched)->parentWidget() == parent_ && ControlAlign(static_cast<QWidget*>(watched)) != TAlign::None)
            AlignChildren(parent_);
        return false;
    }

private:
    QPointer<QWidget> parent_;
};

}  // namespace

// Without a parent the alignment is only stored, and counts at the first layout after the child
// gets one.
void SetControlAlign(QWidget* child, TAlign align) {
    child->setProperty(kAlignProperty, static_cast<int>(align));
    if (child->parentWidget()) AlignChildren(child->parentWidget());
}

TAlign ControlAlign(const QWidget* child) {
    const QVariant v = child->property(kAlignProperty);
    return v.isValid() ? static_cast<TAlign>(v.toInt()) : TAlign::None;
}

void AlignByPosition(QWidget* parent) {
    // A second call only realigns: another filter would repeat the layout at every show and hide.
    if (AlignsByPosition(parent)) return AlignChildren(parent);
    parent->setProperty(kByPositionProperty, true);
    parent->installEventFilter(new VisibilityFilter(parent));
    AlignChildren(parent);
}

bool AlignsByPosition(const QWidget* parent) { return parent && parent->property(kByPositionProperty).toBool(); }

std::vector<QWidget*> AlignedChildren(const QWidget* parent) {
    std::vector<QWidget*> out;
    const bool by_position = AlignsByPosition(parent);
    for (QObject* object : parent->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        // Dialogs and popups owned by this parent are in its child list too, but have their own
        // place on the screen.
        if (!w || w->isWindow() || ControlAlign(w) == TAlign::None) continue;
        // isHidden concerns the child itself: children of a window not yet shown still count,
        // where isVisible would drop them.
        if (by_position && w->isHidden()) continue;
        out.push_back(w);
    }
    if (!by_position) return out;
    auto group = [](const QWidget* w) {
        switch (ControlAlign(w)) {
        case TAlign::Top: return 0;
        case TAlign::Bottom: return 1;
        case TAlign::Left: return 2;
        case TAlign::Right: return 3;
        default: return 4;
        }
    };
    // The edge that decides the order inside a group: the one nearer the side it sits at first.
    auto key = [](const QWidget* w) {
        // The smallest key is laid out first, so the far edges are negated: bottom edges at 100
        // and 80 give -100 and -80, and the control ending at 100 gets the lowest strip.
        const QRect g = w->geometry();
        switch (ControlAlign(w)) {
        case TAlign::Top: return g.top();
        case TAlign::Bottom: return -(g.top() + g.height());
        case TAlign::Left: return g.left();
        case TAlign::Right: return -(g.left() + g.width());
        default: return 0;
        }
    };
    std::stable_sort(out.begin(), out.end(), [&](const QWidget* a, const QWidget* b) {
        const int ga = group(a), gb = group(b);
        return ga != gb ? ga < gb : key(a) < key(b);
    });
    return out;
}

// In a parent aligned by position the new top of a Top child is only a sort key. With three strips
// 20 high at 0, 20 and 40, moving the third to 10 sorts it second, and the layout then puts it at
// 20 and the former second at 40.
void SetControlTop(QWidget* control, int top) {
    control->move(control->x(), top);
    if (control->parentWidget()) AlignChildren(control->parentWidget());
}

void SetControlLeft(QWidget* control, int left) {
    control->move(left, control->y());
    if (control->parentWidget()) AlignChildren(control->parentWidget());
}

void SetControlHeight(QWidget* control, int height) {
    height = std::max(0, height);
    // A bottom-aligned control keeps its bottom edge, and so its place among its neighbours.
    if (ControlAlign(control) == TAlign::Bottom) control->move(control->x(), control->y() + control->height() - height);
    control->resize(control->width(), height);
    // The control's own children are aligned directly, since a hidden control gets no resize event
    // yet.
    AlignChildren(control);
    if (control->parentWidget()) AlignChildren(control->parentWidget());
}

void SetControlWidth(QWidget* control, int width) {
    width = std::max(0, width);
    // Keeps the right edge: at x 180 and 20 wide, a new width of 50 moves it to 150, and the edge
    // stays at 200.
    if (ControlAlign(control) == TAlign::Right) control->move(control->x() + control->width() - width, control->y());
    control->resize(width, control->height());
    AlignChildren(control);
    if (control->parentWidget()) AlignChildren(control->parentWidget());
}

void AlignChildren(QWidget* parent) {
    QRect r = parent->contentsRect();
    // Aligned by position, a control keeps its own height or width when the room runs out
    // (it reaches past the edge) so that its size comes back when the room does.
    const bool keep_sizes = AlignsByPosition(parent);
    // With 30 pixels left, a child 50 high gets 30 in creation order but keeps 50 by position. The
    // free rectangle can then become negative, which is why the sizes taken from it are held at
    // zero or more.
    auto fit = [&](int size, int room) { return keep_sizes ? size : std::min(size, std::max(0, room)); };
    for (QWidget* w : AlignedChildren(parent)) {
        switch (ControlAlign(w)) {
        case TAlign::None:
            break;
        case TAlign::Top: {
            const int h = fit(w->height(), r.height());
            w->setGeometry(r.left(), r.top(), std::max(0, r.width()), h);
            r.setTop(r.top() + h);
            break;
        }
        case TAlign::Bottom: {
            const int h = fit(w->height(), r.height());
            // QRect::bottom() is the last row inside, hence the + 1: in rows 0 to 99 a strip 20
            // high starts at 80, and the free rectangle then ends at 79.
            w->setGeometry(r.left(), r.bottom() + 1 - h, std::max(0, r.width()), h);
            r.setBottom(r.bottom() - h);
            break;
        }
        case TAlign::Left: {
            const int wd = fit(w->width(), r.width());
            w->setGeometry(r.left(), r.top(), wd, std::max(0, r.height()));
            r.setLeft(r.left() + wd);
            break;
        }
        case TAlign::Right: {
            const int wd = fit(w->width(), r.width());
            w->setGeometry(r.right() + 1 - wd, r.top(), wd, std::max(0, r.height()));
            r.setRight(r.right() - wd);
            break;
        }
        case TAlign::Client:
            // The free rectangle is not reduced, so a child laid out after a Client one shares its
            // space. By position Client comes last and only other Client children can follow.
            w->setGeometry(r.left(), r.top(), std::max(0, r.width()), std::max(0, r.height()));
            break;
        }
        // A hidden widget gets no resize event until it shows: its own children follow now.
        if (ControlAlign(w) != TAlign::None) AlignChildren(w);
    }
}

// Unlike SetControlHeight and SetControlWidth, this leaves the parent's layout alone.
void ResizeControl(QWidget* control, int width, int height) {
    control->resize(width, height);
    AlignChildren(control);
}

void KeepChildrenAligned(QWidget* parent) {
    // AlignFilter has no meta-object of its own, so findChild<AlignFilter*> would match any
    // child: look for it by its dynamic type.
    for (QObject* child : parent->children()) {
        if (dynamic_cast<AlignFilter*>(child) != nullptr) return;
    }
    // The parent owns the filter, and its presence among the children is what makes a repeated
    // call return early.
    parent->installEventFilter(new AlignFilter(parent));
}

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    Apply();
}

void TPanel::SetBevel(TBevel outer, int bevel_width) {
    bevel_ = outer;
    bevel_width_ = std::max(0, bevel_width);
    Apply();
}

void TPanel::SetBorderWidth(int width) {
    border_width_ = std::max(0, width);
    Apply();
}

void TPanel::SetSingleBorder(bool on) {
    single_border_ = on;
    Apply();
}

// Bevel 2, border 3 and a single border give 6. The width of a bevel set to None is remembered but
// not counted.
int TPanel::FrameExtent() const {
    return (bevel_ == TBevel::None ? 0 : bevel_width_) + border_width_ + (single_border_ ? 1 : 0);
}

void TPanel::Apply() {
    if (bevel_ == TBevel::None) {
        setFrameStyle(single_border_ ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
        setLineWidth(single_border_ ? 1 : 0);
    } else {
        setFrameStyle(QFrame::Panel | (bevel_ == TBevel::Lowered ? QFrame::Sunken : QFrame::Raised));
        // QFrame draws one frame only, so beside a bevel the single border is one more pixel of
        // line width.
        setLineWidth(bevel_width_ + (single_border_ ? 1 : 0));
    }
    setContentsMargins(border_width_, border_width_, border_width_, border_width_);
    // New margins bring no resize event, so the children are realigned here.
    AlignChildren(this);
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    AlignChildren(this);
}

// The index returned stays valid until Clear, as pictures are only ever added at the end.
int TCustomImageList::Add(const QImage& picture) {
    pictures_.push_back(picture);
    return Count() - 1;
}

QImage TCustomImageList::Picture(int i) const {
    if (i < 0 || i >= Count()) return {};
    return pictures_[static_cast<size_t>(i)];
}

bool TCustomImageList::SetOverlay(int overlay, int picture) {
    if (picture < 0 || picture >= Count()) return false;
    // Setting an overlay index again replaces its picture; the index itself may be any number.
    overlays_[overlay] = picture;
    return true;
}

int TCustomImageList::OverlayPicture(int overlay) const {
    const auto it = overlays_.find(overlay);
    return it == overlays_.end() ? -1 : it->second;
}

void TCustomImageList::Clear() {
    pictures_.clear();
    // Overlays hold indexes into the pictures, so both must go together.
    overlays_.clear();
}
