#include "platform/windowplace.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <Qt>
#include <algorithm>
#include <optional>

#include "platform/framereports.h"
#include "platform/workarea.h"
#include "platform/xframes.h"

namespace {

bool InNormalState(const QWidget* form) {
    return NormalFrameReports::Normal(form->windowState());
}

// The events by which the program learns that a window shows (with a native window to follow),
// moves, is resized or changes its state.
bool ReportsWindow(QEvent::Type type) {
    return type == QEvent::Show || type == QEvent::WinIdChange || type == QEvent::Move ||
           type == QEvent::Resize || type == QEvent::WindowStateChange;
}

// Whether the window system frames the form (its frame and client area differ).
bool IsFramed(const QWidget* form) {
    return form->frameGeometry() != form->geometry();
}

// The margins of the frame that the window manager will put round `form`, a window it has not
// framed yet, as it names them for a new window of its kind (XFrames::NewFrameMargins); none
// where it does not, or for another kind of window.
std::optional<QMargins> NewFrameMargins(const QWidget* form) {
    XFrames* frames = XFrames::Instance();
    const Qt::WindowType type = form->windowType();
    if (frames == nullptr || (type != Qt::Window && type != Qt::Dialog)) return std::nullopt;
    return frames->NewFrameMargins(type == Qt::Dialog ? XFrames::Kind::Dialog : XFrames::Kind::Normal);
}

// The frame of `form`, not framed yet, at its place and size: its frame's left and top where
// the form is, the margins round its client area those that the window manager names for a
// new window of its kind, else those it gives another window of the program now, else none.
// A window manager may maximise a window whose frame would fill the screen as it maps it
// (xfwm4), and not let it be restored.
QRect FrameBeforeShow(const QWidget* form) {
    const QRect frame(form->pos(), form->size());
    if (const std::optional<QMargins> margins = NewFrameMargins(form))
        return frame.adjusted(0, 0, margins->left() + margins->right(), margins->top() + margins->bottom());
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == form || !other->isVisible() || !IsFramed(other) || !InNormalState(other)) continue;
        const QRect outer = other->frameGeometry();
        const QRect inner = other->geometry();
        return frame.adjusted(0, 0, outer.width() - inner.width(), outer.height() - inner.height());
    }
    return frame;
}

constexpr char kWatchProp[] = "pqNormalFrameWatch";
constexpr char kGivenPlaceProp[] = "pqGivenFramePlace";

// Follows one window for as long as it lives: hands its frame's geometries and its state, as
// the window system reports them, to NormalFrameReports, and fits it once from its frame as the
// window system has it, where FitFormToMonitors asked for that.
class NormalFrameWatch : public QObject, public XFrameListener {
public:
    explicit NormalFrameWatch(QWidget* form) : QObject(form), form_(form) {
        form->setProperty(kWatchProp, QVariant::fromValue(static_cast<QObject*>(this)));
        form->installEventFilter(this);
    }
    ~NormalFrameWatch() override {
        if (XFrames* frames = XFrames::Instance()) frames->Forget(this);
    }

    static NormalFrameWatch* Of(const QWidget* form) {
        return static_cast<NormalFrameWatch*>(form->property(kWatchProp).value<QObject*>());
    }

    // The window as the window system has it now; none where it is not framed. Without an X
    // server to ask, the window system's reports as the program has them.
    std::optional<FrameNow> Now() const {
        if (XFrames* frames = XFrames::Instance()) {
            if (watched_ == 0) return std::nullopt;
            return frames->Now(static_cast<XFrames::Window>(watched_));
        }
        if (!IsFramed(form_)) return std::nullopt;
        return FrameNow{form_->frameGeometry(), form_->frameGeometry(), form_->size(), form_->windowState()};
    }

    // The window as the window system has it now, where it rests in its normal state (its client
    // area fits in the frame); none else. The declared frame's place against the frame the
    // reports give in the normal state is kept from it (fluxbox declares its frame a pixel right
    // of and below its frame window, whose border the reports keep).
    std::optional<FrameNow> NormalNow() {
        std::optional<FrameNow> now = Now();
        if (!now || !NormalFrameReports::Normal(now->states) ||
            !NormalFrameReports::Fits(now->outer, now->client))
            return std::nullopt;
        declared_offset_ = now->frame.topLeft() - AsReported(*now).topLeft();
        return now;
    }

    // The window as the window system shows it now, where it rests there in its normal state:
    // NormalNow() at a geometry that the reports' judgement takes for one the window rests at
    // (NormalFrameReports::RestsAt), not a step of a maximise that the window manager has not
    // named yet; none else.
    std::optional<FrameNow> RestingNow() {
        std::optional<FrameNow> now = NormalNow();
        if (!now) return now;
        const QRect reported = AsReported(*now);
        if (!reports_.RestsAt(reported, now->client, ToQRect(WorkAreaOfRect(ToWinRect(reported)))))
            return std::nullopt;
        return now;
    }

    // Where the window rests as the reports give it (NormalFrameReports::RestingPlace), the
    // frame's left and top those of the frame that the window manager declares; empty before
    // any report placed it.
    QRect RestingPlace() const {
        const QRect place = reports_.RestingPlace();
        return place.isEmpty() ? place : place.translated(declared_offset_);
    }

    void FitOnce() { fit_ = true; }

    // At its next show, before the window manager frames it, the form is put by its client area
    // where the window manager names the margins of its frame (PutByClientArea).
    void PutByClientAreaAtShow() { put_by_client_ = true; }

    // The frame's place where PutByClientArea put the form by its client area and the form is
    // there still, not framed yet; none else.
    std::optional<QPoint> PutFrameAt() const {
        if (!put_frame_at_ || IsFramed(form_) || form_->pos() != put_client_at_) return std::nullopt;
        return put_frame_at_;
    }

    // The window system reported a geometry of the frame, or the window's state.
    void GeometryReported(const QRect& frame, const QSize& client) override {
        reports_.Geometry(frame, client, ToQRect(WorkAreaOfRect(ToWinRect(frame))));
        Reported();
    }
    void StateReported(Qt::WindowStates states, Qt::Orientations maximised) override {
        reports_.State(states, maximised);
        Reported();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (fit_) KeepShortOfWorkArea();
            if (put_by_client_) PutByClientArea();
        }
        if (!ReportsWindow(event->type()) || !form_->isVisible()) return false;
        if (XFrames* frames = XFrames::Instance()) {
            const WId id = form_->internalWinId();
            if (id != 0 && id != watched_) {
                watched_ = id;
                frames->Watch(static_cast<XFrames::Window>(id), this);
            }
            return false;
        }
        // Another window system: its reports as the program has them, in their order.
        reports_.State(form_->windowState());
        if (IsFramed(form_))
            reports_.Geometry(form_->frameGeometry(), form_->size(),
                              ToQRect(WorkAreaOfRect(ToWinRect(form_->frameGeometry()))));
        Reported();
        return false;
    }

private:
    // The form's position is its frame's as the program places it (before it has a native
    // window; one that has takes its frame for its client area until it is framed). A frame asked
    // for at the screen's origin is a place that X cannot tell from none (every window that asks
    // for no place is made there), and xfwm4 takes a dialog's for none. So as the form shows,
    // before the map, where its frame is asked for there and the window manager names the margins
    // of its frame round a new window of the kind, it is put by its client area instead, inside
    // those margins (its gravity then static): the window manager keeps the frame in the corner.
    void PutByClientArea() {
        put_by_client_ = false;
        put_frame_at_.reset();
        const QPoint frame_at = form_->pos();
        if (IsFramed(form_) || frame_at != QPoint(0, 0)) return;
        const std::optional<QMargins> margins = NewFrameMargins(form_);
        if (!margins) return;
        form_->setGeometry(QRect(frame_at + QPoint(margins->left(), margins->top()), form_->size()));
        put_frame_at_ = frame_at;
        put_client_at_ = form_->pos();
    }

    // As a fitted form shows, before the map: its minimum may have grown since the fit (a form
    // sets it once its controls are laid out), so the size it shows at is held short of covering
    // the work area both ways again (SizeShortOfWorkArea).
    void KeepShortOfWorkArea() {
        const QRect frame = FrameBeforeShow(form_);
        const QSize size = SizeShortOfWorkArea(ToWinRect(frame), form_->size(), form_->size(),
                                               form_->minimumSize(), WorkAreaOfRect(ToWinRect(frame)));
        if (size != form_->size()) form_->resize(size);
    }

    // After each report: where the report placed the window, the declared frame's place against
    // the frame window's is read from the window as it is now, and a fit that waits may act.
    void Reported() {
        if (!reports_.Restored()) return;
        NormalNow();
        MaybeFit();
    }

    // Fits the form once the window system has reported it in its normal state, once the
    // report's event is through, from its frame as the window system has it then; never from
    // a geometry of the maximised window or of one on its way between the states.
    void MaybeFit() {
        if (!fit_ || pending_ || !reports_.Restored()) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            const std::optional<FrameNow> now = NormalNow();
            if (!fit_ || !now) return;
            fit_ = false;
            FitFrameToMonitors(form_, ToWinRect(now->frame));
        });
    }

    // The frame that the reports give for a reading of the window (the frame window less the
    // invisible borders at its decoration), as the judgement takes its geometries.
    QRect AsReported(const FrameNow& now) const {
        if (XFrames* frames = XFrames::Instance())
            return frames->AsReported(static_cast<XFrames::Window>(watched_), now.outer, now.client);
        return now.frame;
    }

    QWidget* form_;
    NormalFrameReports reports_;
    QPoint declared_offset_;  // of the declared frame's left and top from the reported frame's
    WId watched_ = 0;
    bool fit_ = false;
    bool pending_ = false;
    bool put_by_client_ = false;
    std::optional<QPoint> put_frame_at_;  // PutByClientArea: the frame's place asked
    QPoint put_client_at_;                // and the form's position then
};

NormalFrameWatch* WatchOf(QWidget* form) {
    WatchNormalFramePlace(form);
    return NormalFrameWatch::Of(form);
}

}  // namespace

void FitFormToMonitors(QWidget* form) {
    if (form == nullptr) return;
    if (!form->isVisible() && !IsFramed(form)) {
        const QSize was = form->size();
        FitFrameToMonitors(form, ToWinRect(FrameBeforeShow(form)));
        const QRect frame = FrameBeforeShow(form);
        const QSize size = SizeShortOfWorkArea(ToWinRect(frame), form->size(), was, form->minimumSize(),
                                               WorkAreaOfRect(ToWinRect(frame)));
        form->resize(size);
        WatchOf(form)->FitOnce();
        return;
    }
    FitFrameToMonitors(form, WindowRect(form));
}

void WatchNormalFramePlace(QWidget* form) {
    if (form == nullptr || NormalFrameWatch::Of(form) != nullptr) return;
    new NormalFrameWatch(form);
}

WinRect NormalFramePlacement(const QWidget* form) {
    if (form == nullptr) return {};
    // The client area in the normal state is never below the form's minimum: a size under it is
    // one the window manager gave the window in another state, or a step on the way to one.
    const auto at_least_minimum = [form](const WinRect& place) {
        return WinRect::FromSize(place.left, place.top, std::max(place.Width(), form->minimumWidth()),
                                 std::max(place.Height(), form->minimumHeight()));
    };
    if (NormalFrameWatch* watch = NormalFrameWatch::Of(form)) {
        // Shown in its normal state, the window is where the window system has its frame now,
        // unless the frame covers the work area at another size than the window rests at (a
        // maximise under way: NormalFrameReports::RestsAt); else where the reports of its normal
        // state leave it (hidden as it closes, or a state that the program has not taken yet).
        if (const std::optional<FrameNow> now = watch->RestingNow())
            return at_least_minimum(
                WinRect::FromSize(now->frame.x(), now->frame.y(), now->client.width(), now->client.height()));
        const QRect place = watch->RestingPlace();
        if (!place.isEmpty()) return at_least_minimum(ToWinRect(place));
    }
    // Not placed by any geometry from the window system: in its normal state where the form
    // is (a top-level widget's position is its frame's); else the place it was given.
    // (A form put by its client area and not framed yet: where its frame was asked for.)
    const QRect given = form->property(kGivenPlaceProp).toRect();
    if (!InNormalState(form) && given.isValid()) return at_least_minimum(ToWinRect(given));
    if (const NormalFrameWatch* watch = NormalFrameWatch::Of(form))
        if (const std::optional<QPoint> at = watch->PutFrameAt())
            return at_least_minimum(WinRect::FromSize(at->x(), at->y(), form->width(), form->height()));
    return at_least_minimum(WinRect::FromSize(form->x(), form->y(), form->width(), form->height()));
}

std::optional<FrameNow> WindowFrameNow(const QWidget* form) {
    const NormalFrameWatch* watch = form != nullptr ? NormalFrameWatch::Of(form) : nullptr;
    return watch != nullptr ? watch->Now() : std::nullopt;
}

void RestoreFramePlacement(QWidget* form, const WinRect& place) {
    if (form == nullptr) return;
    form->setWindowState(form->windowState() &
                         ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    form->resize(std::max(1, place.Width()), std::max(1, place.Height()));
    // Before the form has a native window, its position is its frame's: the window system
    // puts the frame there as it frames the window, margins and all (as it shows, it may be put
    // by its client area inside the margins instead: NormalFrameWatch::PutByClientArea).
    form->move(place.left, place.top);
    FitFormToMonitors(form);
    form->setProperty(kGivenPlaceProp, QRect(form->pos(), form->size()));
    WatchOf(form)->PutByClientAreaAtShow();
}
