#include "platform/panel.h"

#include <QEvent>
#include <QPointer>

namespace {

constexpr char kAlignProperty[] = "pqAlign";

class AlignFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) AlignChildren(static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

void SetControlAlign(QWidget* child, TAlign align) {
    child->setProperty(kAlignProperty, static_cast<int>(align));
    if (child->parentWidget()) AlignChildren(child->parentWidget());
}

TAlign ControlAlign(const QWidget* child) {
    const QVariant v = child->property(kAlignProperty);
    return v.isValid() ? static_cast<TAlign>(v.toInt()) : TAlign::None;
}

void AlignChildren(QWidget* parent) {
    QRect r = parent->contentsRect();
    for (QObject* object : parent->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        if (!w || w->isWindow()) continue;
        switch (ControlAlign(w)) {
        case TAlign::None:
            break;
        case TAlign::Top: {
            const int h = std::min(w->height(), std::max(0, r.height()));
            w->setGeometry(r.left(), r.top(), std::max(0, r.width()), h);
            r.setTop(r.top() + h);
            break;
        }
        case TAlign::Bottom: {
            const int h = std::min(w->height(), std::max(0, r.height()));
            w->setGeometry(r.left(), r.bottom() + 1 - h, std::max(0, r.width()), h);
            r.setBottom(r.bottom() - h);
            break;
        }
        case TAlign::Left: {
            const int wd = std::min(w->width(), std::max(0, r.width()));
            w->setGeometry(r.left(), r.top(), wd, std::max(0, r.height()));
            r.setLeft(r.left() + wd);
            break;
        }
        case TAlign::Right: {
            const int wd = std::min(w->width(), std::max(0, r.width()));
            w->setGeometry(r.right() + 1 - wd, r.top(), wd, std::max(0, r.height()));
            r.setRight(r.right() - wd);
            break;
        }
        case TAlign::Client:
            w->setGeometry(r.left(), r.top(), std::max(0, r.width()), std::max(0, r.height()));
            break;
        }
        // A hidden widget gets no resize event until it shows: its own children follow now.
        if (ControlAlign(w) != TAlign::None) AlignChildren(w);
    }
}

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

int TPanel::FrameExtent() const {
    return (bevel_ == TBevel::None ? 0 : bevel_width_) + border_width_ + (single_border_ ? 1 : 0);
}

void TPanel::Apply() {
    if (bevel_ == TBevel::None) {
        setFrameStyle(single_border_ ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
        setLineWidth(single_border_ ? 1 : 0);
    } else {
        setFrameStyle(QFrame::Panel | (bevel_ == TBevel::Lowered ? QFrame::Sunken : QFrame::Raised));
        setLineWidth(bevel_width_ + (single_border_ ? 1 : 0));
    }
    setContentsMargins(border_width_, border_width_, border_width_, border_width_);
    AlignChildren(this);
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    AlignChildren(this);
}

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
    overlays_[overlay] = picture;
    return true;
}

int TCustomImageList::OverlayPicture(int overlay) const {
    const auto it = overlays_.find(overlay);
    return it == overlays_.end() ? -1 : it->second;
}

void TCustomImageList::Clear() {
    pictures_.clear();
    overlays_.clear();
}
