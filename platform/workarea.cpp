#include "platform/workarea.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>

namespace {

std::vector<MonitorArea>& InjectedMonitors() {
    static std::vector<MonitorArea> monitors;
    return monitors;
}

WinRect FromQRect(const QRect& r) {
    return WinRect::FromSize(r.x(), r.y(), r.width(), r.height());
}

// Squared distance from a point to a rectangle (0 inside).
int64_t DistanceSquared(const WinRect& r, int x, int y) {
    const int64_t dx = x < r.left ? r.left - x : (x >= r.right ? x - (r.right - 1) : 0);
    const int64_t dy = y < r.top ? r.top - y : (y >= r.bottom ? y - (r.bottom - 1) : 0);
    return dx * dx + dy * dy;
}

// Squared gap between two rectangles (0 when they touch or overlap).
int64_t GapSquared(const WinRect& a, const WinRect& b) {
    const int64_t dx = a.right <= b.left ? b.left - a.right : (b.right <= a.left ? a.left - b.right : 0);
    const int64_t dy = a.bottom <= b.top ? b.top - a.bottom : (b.bottom <= a.top ? a.top - b.bottom : 0);
    return dx * dx + dy * dy;
}

int64_t OverlapArea(const WinRect& a, const WinRect& b) {
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

std::vector<MonitorArea> Monitors() {
    if (!InjectedMonitors().empty()) return InjectedMonitors();
    std::vector<MonitorArea> monitors;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary != nullptr)
            monitors.push_back({FromQRect(primary->geometry()), FromQRect(primary->availableGeometry())});
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen != primary)
                monitors.push_back({FromQRect(screen->geometry()), FromQRect(screen->availableGeometry())});
    }
    if (monitors.empty()) monitors.push_back({{0, 0, 1024, 768}, {0, 0, 1024, 768}});
    return monitors;
}

void SetMonitorsForTest(std::vector<MonitorArea> monitors) {
    InjectedMonitors() = std::move(monitors);
}

WinRect DesktopWorkArea() {
    return Monitors().front().work;
}

WinRect WorkAreaOfPoint(int x, int y) {
    const std::vector<MonitorArea> monitors = Monitors();
    const MonitorArea* best = &monitors.front();
    int64_t best_distance = std::numeric_limits<int64_t>::max();
    for (const MonitorArea& m : monitors) {
        const int64_t d = DistanceSquared(m.monitor, x, y);
        if (d < best_distance) {
            best_distance = d;
            best = &m;
        }
    }
    return best->work;
}

WinRect WorkAreaOfRect(const WinRect& rect) {
    const std::vector<MonitorArea> monitors = Monitors();
    const MonitorArea* best = nullptr;
    int64_t best_area = 0;
    for (const MonitorArea& m : monitors) {
        const int64_t area = OverlapArea(m.monitor, rect);
        if (area > best_area) {
            best_area = area;
            best = &m;
        }
    }
    if (best != nullptr) return best->work;
    int64_t best_gap = std::numeric_limits<int64_t>::max();
    best = &monitors.front();
    for (const MonitorArea& m : monitors) {
        const int64_t gap = GapSquared(m.monitor, rect);
        if (gap < best_gap) {
            best_gap = gap;
            best = &m;
        }
    }
    return best->work;
}

WinRect WindowRect(const QWidget* window) {
    if (window == nullptr) return {};
    if (window->isWindow()) return FromQRect(window->frameGeometry());
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    return WinRect::FromSize(origin.x(), origin.y(), window->width(), window->height());
}

void MoveWindowTo(QWidget* window, int left, int top) {
    if (window == nullptr) return;
    if (window->isWindow() || window->parentWidget() == nullptr) {
        window->move(left, top);  // a top-level window moves by its frame
    } else {
        window->move(window->parentWidget()->mapFromGlobal(QPoint(left, top)));
    }
}

WinRect WorkAreaOfWindow(const QWidget* window) {
    if (window == nullptr) return DesktopWorkArea();
    return WorkAreaOfRect(WindowRect(window->window()));
}

WinRect WorkAreaOfForm(const QWidget* form) {
    return WorkAreaOfWindow(form);
}

WinRect KeepRectInWorkArea(const WinRect& rect, const WinRect& work) {
    const int width = rect.Width();
    const int height = rect.Height();
    int left = rect.left;
    int top = rect.top;
    if (left + width > work.right) left = work.right - width;
    if (left < work.left) left = work.left;
    if (top + height > work.bottom) top = work.bottom - height;
    if (top < work.top) top = work.top;
    return WinRect::FromSize(left, top, width, height);
}

WinRect CenterRectOver(const WinRect& rect, const WinRect& other) {
    const WinRect centred =
        WinRect::FromSize(other.left + (other.Width() - rect.Width()) / 2,
                          other.top + (other.Height() - rect.Height()) / 2, rect.Width(), rect.Height());
    return KeepRectInWorkArea(centred, WorkAreaOfRect(centred));
}

WinRect KeepCornersOnMonitors(const WinRect& form) {
    struct Corner {
        int x, y;
        bool right, bottom;
    };
    const Corner corners[] = {{form.right, form.bottom, true, true},
                              {form.left, form.bottom, false, true},
                              {form.right, form.top, true, false},
                              {form.left, form.top, false, false}};
    int dx = 0;
    int dy = 0;
    for (const Corner& c : corners) {
        const WinRect work = WorkAreaOfPoint(c.x, c.y);
        if (c.right) {
            if (c.x - dx >= work.right) dx = c.x - work.right;
        } else if (work.left >= c.x - dx) {
            dx = c.x - work.left;
        }
        if (c.bottom) {
            if (c.y - dy >= work.bottom) dy = c.y - work.bottom;
        } else if (work.top >= c.y - dy) {
            dy = c.y - work.top;
        }
    }
    return WinRect::FromSize(form.left - dx, form.top - dy, form.Width(), form.Height());
}

WinRect FitSizeToMonitors(const WinRect& rect) {
    const std::vector<MonitorArea> monitors = Monitors();
    WinRect box = monitors.front().work;
    for (const MonitorArea& m : monitors) {
        box.left = std::min(box.left, m.work.left);
        box.top = std::min(box.top, m.work.top);
        box.right = std::max(box.right, m.work.right);
        box.bottom = std::max(box.bottom, m.work.bottom);
    }
    if (rect.Width() <= box.Width() && rect.Height() <= box.Height()) return rect;
    const WinRect work = WorkAreaOfRect(rect);
    return WinRect::FromSize(rect.left, rect.top, std::min(rect.Width(), work.Width()),
                             std::min(rect.Height(), work.Height()));
}

void CenterControlOver(QWidget* control, const QWidget* other) {
    if (control == nullptr || other == nullptr) return;
    const WinRect r = CenterRectOver(WindowRect(control), WindowRect(other));
    MoveWindowTo(control, r.left, r.top);
}

void KeepControlOnMonitor(QWidget* control) {
    if (control == nullptr) return;
    const WinRect rect = WindowRect(control);
    const WinRect r = KeepRectInWorkArea(rect, WorkAreaOfRect(rect));
    MoveWindowTo(control, r.left, r.top);
}

namespace {

bool InNormalState(const QWidget* form) {
    return !(form->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

// The frame round `form` as the window system has it now: the widget's own frame is brought up
// to date only as the window moves or is resized, the window's margins as soon as the window
// manager has changed its frame.
QRect PresentFrame(const QWidget* form) {
    const QWindow* window = form->windowHandle();
    return window != nullptr ? form->geometry().marginsAdded(window->frameMargins()) : form->frameGeometry();
}

// The events by which the window system reports a window's state, place and frame: it shows,
// moves, is resized, changes its state, or repaints (which it does once the window manager has
// framed it anew).
bool ReportsWindow(QEvent::Type type) {
    return type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
           type == QEvent::WindowStateChange || type == QEvent::UpdateRequest;
}

// The normal frame's margins that the window manager gives this program's windows of each kind,
// once one of them has settled them: a window shown maximised knows them before it is ever
// restored, and a report whose margins are out of date (the window's own, read as the window
// manager changes the frame, may be) settles nothing wrong.
std::map<int, QPoint>& KnownNormalMargins() {
    static std::map<int, QPoint> margins;
    return margins;
}

// Hands the window as it is now to `reports`.
void Report(NormalFrameReports& reports, const QWidget* form) {
    const int kind = static_cast<int>(form->windowType());
    const auto known = KnownNormalMargins().find(kind);
    if (known != KnownNormalMargins().end()) reports.KnowMargins(known->second);
    reports.Note(InNormalState(form), form->geometry(), PresentFrame(form));
    if (known == KnownNormalMargins().end() && reports.Settled())
        KnownNormalMargins()[kind] = *reports.Margins();
}

// Shrinks the frame of `form`, client area with it, to the monitors where it is larger than
// they hold; then keeps its corners on the monitors. `frame` is its frame now.
void FitFrameToMonitors(QWidget* form, const WinRect& frame) {
    const WinRect fitted = FitSizeToMonitors(frame);
    if (fitted != frame)
        form->resize(std::max(1, form->width() - (frame.Width() - fitted.Width())),
                     std::max(1, form->height() - (frame.Height() - fitted.Height())));
    const WinRect placed = KeepCornersOnMonitors(fitted);
    if (placed.left != frame.left || placed.top != frame.top) MoveWindowTo(form, placed.left, placed.top);
}

// Fits a form once more as soon as the window system reports it framed in its normal state as
// final (NormalFrameReports::Restored), and then lets go: where the window system frames it at
// once, as it shows, else at the report by which the window manager tells that it has framed
// it. A form maximised by then is fitted once it is restored: its normal place may stick out as
// much as a form shown normal. The fit runs once the report's event is through, and only if the
// form as it is then is still reported so (else a later report decides); it changes the form
// only where its frame sticks out. Never from a report of the maximised window: a move or resize
// from its geometry would give the restored window the maximised size for good.
class FitWhenFramed : public QObject {
public:
    explicit FitWhenFramed(QWidget* form) : QObject(form) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!ReportsWindow(event->type())) return false;
        auto* form = static_cast<QWidget*>(watched);
        if (!form->isVisible()) return false;
        Report(reports_, form);
        if (pending_ || !reports_.Restored()) return false;
        pending_ = true;
        QTimer::singleShot(0, this, [this, form] {
            pending_ = false;
            Report(reports_, form);
            if (!reports_.Restored()) return;
            form->removeEventFilter(this);
            deleteLater();
            FitFrameToMonitors(form, FromQRect(PresentFrame(form)));
        });
        return false;
    }

private:
    NormalFrameReports reports_;
    bool pending_ = false;
};

}  // namespace

void FitFormToMonitors(QWidget* form) {
    if (form == nullptr) return;
    FitFrameToMonitors(form, WindowRect(form));
    if (!form->isVisible() && form->frameGeometry() == form->geometry()) new FitWhenFramed(form);
}

namespace {

constexpr char kNormalPlaceProp[] = "pqNormalFramePlace";
constexpr char kNormalFrameWatchedProp[] = "pqNormalFrameWatched";

// The client's offset inside the frame (the left and top margins).
QPoint FrameOffset(const QWidget* form) {
    return form->geometry().topLeft() - form->frameGeometry().topLeft();
}

// Reports the window to NormalFrameReports for as long as it lives, and keeps the place in its
// normal state that they give on the window.
class NormalFrameWatch : public QObject {
public:
    explicit NormalFrameWatch(QWidget* form) : QObject(form) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!ReportsWindow(event->type())) return false;
        auto* form = static_cast<QWidget*>(watched);
        if (!form->isVisible()) return false;
        Report(reports_, form);
        const QRect place = reports_.Place();
        if (!place.isEmpty() && form->property(kNormalPlaceProp).toRect() != place)
            form->setProperty(kNormalPlaceProp, place);
        return false;
    }

private:
    NormalFrameReports reports_;
};

}  // namespace

void NormalFrameReports::Note(bool normal, const QRect& client, const QRect& frame) {
    restored_ = false;
    normal_ = normal;
    const bool framed = frame != client;
    const QPoint margins = client.topLeft() - frame.topLeft();
    if (!normal) {
        // The new state may come before the new size, with the geometry of the normal state:
        // the last report of the state decides the maximised size.
        maximised_ = client;
        if (framed) maximised_margins_ = margins;
        return;
    }
    // As the window manager maximises a window, the new size may be reported before the new
    // state; as it restores one, the new state before the new size. Openbox, restoring a window
    // that showed maximised, may also report the restored geometry while the frame still has the
    // maximised margins, and the normal frame only with a later report: margins equal to the
    // maximised frame's hold only until others come (a window manager may frame both alike).
    if (!framed || Maximised(client)) return;
    if (!settled_) {
        margins_ = margins;
        settled_ = margins != maximised_margins_;
    }
    if (settled_ ? margins != *margins_ : margins == maximised_margins_) return;
    restored_ = true;
    const QRect place(client.topLeft() - *margins_, client.size());
    if (!places_.empty() && places_.back().place == place) {
        places_.back().confirmed = true;
        return;
    }
    if (places_.size() == kPlacesKept) places_.erase(places_.begin());
    places_.push_back({place, client.topLeft()});
}

void NormalFrameReports::KnowMargins(const QPoint& margins) {
    if (settled_) return;
    margins_ = margins;
    settled_ = true;
}

bool NormalFrameReports::Maximised(const QRect& client) const {
    return maximised_.isValid() &&
           (client.size() == maximised_.size() || client.topLeft() == maximised_.topLeft());
}

QRect NormalFrameReports::Place() const {
    if (places_.empty()) return {};
    if (normal_) return places_.back().place;
    // The maximised place or size reported before the maximised state placed nothing, nor did
    // the client's shift inside the frame as its borders went: the place before holds.
    const Placed* last = nullptr;
    for (auto it = places_.rbegin(); it != places_.rend(); ++it) {
        if (Maximised(QRect(it->client, it->place.size()))) continue;
        if (last == nullptr) {
            last = &*it;
            if (last->confirmed || !margins_) return last->place;
            continue;
        }
        const QPoint shift = last->client - it->client;
        const bool shifted = it->place.size() == last->place.size() && std::abs(shift.x()) <= margins_->x() &&
                             std::abs(shift.y()) <= margins_->y();
        return shifted ? it->place : last->place;
    }
    return last != nullptr ? last->place : QRect();
}

void KeepNormalFrameMargins(QWidget* form) {
    if (form == nullptr || form->property(kNormalFrameWatchedProp).toBool()) return;
    form->setProperty(kNormalFrameWatchedProp, true);
    new NormalFrameWatch(form);
}

QPoint NormalFramePosition(const QWidget* form) {
    if (form == nullptr) return {};
    if (InNormalState(form)) return form->geometry().topLeft() - FrameOffset(form);
    const QRect place = form->property(kNormalPlaceProp).toRect();
    if (!place.isEmpty()) return place.topLeft();
    // A window that has not been restored yet (it showed maximised) still holds the position it
    // was given, its frame's, as its normal one.
    return (form->normalGeometry().isValid() ? form->normalGeometry() : form->geometry()).topLeft();
}

WinRect NormalFramePlacement(const QWidget* form) {
    if (form == nullptr) return {};
    if (InNormalState(form)) {
        const QPoint frame = NormalFramePosition(form);
        return WinRect::FromSize(frame.x(), frame.y(), form->width(), form->height());
    }
    const QRect place = form->property(kNormalPlaceProp).toRect();
    if (!place.isEmpty()) return FromQRect(place);
    // Not restored yet: the place it was given (NormalFramePosition).
    const QRect given = form->normalGeometry().isValid() ? form->normalGeometry() : form->geometry();
    return FromQRect(given);
}

void RestoreFramePlacement(QWidget* form, const WinRect& place) {
    if (form == nullptr) return;
    form->setWindowState(form->windowState() &
                         ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    form->resize(std::max(1, place.Width()), std::max(1, place.Height()));
    // Before the form has a native window, its position is its frame's: the window system
    // puts the frame there as it frames the window, margins and all.
    form->move(place.left, place.top);
    FitFormToMonitors(form);
}
