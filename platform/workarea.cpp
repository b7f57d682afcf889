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
#include <limits>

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

void KeepFormCornersOnMonitors(QWidget* form) {
    if (form == nullptr) return;
    const WinRect r = KeepCornersOnMonitors(WindowRect(form));
    MoveWindowTo(form, r.left, r.top);
}

namespace {

// Shrinks the frame of `form`, client area with it, to the monitors where it is larger than
// they hold.
void FitFrameSizeToMonitors(QWidget* form) {
    const WinRect frame = WindowRect(form);
    const WinRect fitted = FitSizeToMonitors(frame);
    if (fitted == frame) return;
    form->resize(std::max(1, form->width() - (frame.Width() - fitted.Width())),
                 std::max(1, form->height() - (frame.Height() - fitted.Height())));
}

// Fits a form once more as soon as it shows with a frame round it in its normal state, and
// then lets go: where the window system frames it at once, as it shows, else at the move,
// resize or change of state by which the window manager tells that it has framed it. The fit
// runs once that event is through, so that the form's frame and client area agree, and changes
// the form only where its frame sticks out. A form maximised by then is fitted once it is
// restored: its normal place may stick out as much as a form shown normal.
class FitWhenFramed : public QObject {
public:
    explicit FitWhenFramed(QWidget* form) : QObject(form) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
            type == QEvent::WindowStateChange) {
            auto* form = static_cast<QWidget*>(watched);
            if (!pending_ && form->isVisible() && form->frameGeometry() != form->geometry()) {
                pending_ = true;
                QTimer::singleShot(0, this, [this, form] {
                    pending_ = false;
                    if (form->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
                        return;
                    form->removeEventFilter(this);
                    deleteLater();
                    FitFrameSizeToMonitors(form);
                    const WinRect frame = WindowRect(form);
                    const WinRect placed = KeepCornersOnMonitors(frame);
                    if (placed != frame) MoveWindowTo(form, placed.left, placed.top);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool pending_ = false;
};

}  // namespace

void FitFormToMonitors(QWidget* form) {
    if (form == nullptr) return;
    FitFrameSizeToMonitors(form);
    KeepFormCornersOnMonitors(form);
    if (!form->isVisible() && form->frameGeometry() == form->geometry()) new FitWhenFramed(form);
}

namespace {

constexpr char kNormalMarginsProp[] = "pqNormalFrameMargins";
constexpr char kNormalMarginsWatchedProp[] = "pqNormalFrameWatched";

bool InNormalState(const QWidget* form) {
    return !(form->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

// The client's offset inside the frame (the left and top margins).
QPoint FrameOffset(const QWidget* form) {
    return form->geometry().topLeft() - form->frameGeometry().topLeft();
}

// The frame round `form` as the window system has it now: the widget's own frame is brought up
// to date only as the window moves or is resized, the window's margins as soon as the window
// manager has changed its frame.
QRect PresentFrame(const QWidget* form) {
    const QWindow* window = form->windowHandle();
    return window != nullptr ? form->geometry().marginsAdded(window->frameMargins()) : form->frameGeometry();
}

// Reports the window to NormalFrameMargins as it shows, moves, is resized, changes its state or
// repaints (which it does once the window manager has framed it anew), until the margins are
// settled.
class NormalFrameWatch : public QObject {
public:
    explicit NormalFrameWatch(QWidget* form) : QObject(form) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
            type == QEvent::WindowStateChange || type == QEvent::UpdateRequest) {
            auto* form = static_cast<QWidget*>(watched);
            if (!form->isVisible()) return false;
            margins_.Note(InNormalState(form), form->geometry(), PresentFrame(form));
            if (const std::optional<QPoint> margins = margins_.Margins()) form->setProperty(kNormalMarginsProp, *margins);
            if (margins_.Settled()) {
                form->removeEventFilter(this);
                deleteLater();
            }
        }
        return false;
    }

private:
    NormalFrameMargins margins_;
};

}  // namespace

void NormalFrameMargins::Note(bool normal, const QRect& client, const QRect& frame) {
    if (settled_) return;
    // As the window manager maximises a window, the new frame may be reported before the new
    // state; as it restores a window that showed maximised, the new state before the new
    // frame (the geometry still the maximised one).
    // As it restores a window that showed maximised, it may also report the normal state and
    // the restored geometry while the frame still has the maximised margins, and the normal
    // frame only with a later report: margins equal to the maximised frame's hold only until
    // others come (a window manager may frame both states alike).
    if (!normal) {
        maximised_ = client;
        if (frame != client) maximised_margins_ = client.topLeft() - frame.topLeft();
        return;
    }
    if (frame == client || client == maximised_) return;
    margins_ = client.topLeft() - frame.topLeft();
    settled_ = margins_ != maximised_margins_;
}

void KeepNormalFrameMargins(QWidget* form) {
    if (form == nullptr || form->property(kNormalMarginsWatchedProp).toBool()) return;
    form->setProperty(kNormalMarginsWatchedProp, true);
    new NormalFrameWatch(form);
}

QPoint NormalFramePosition(const QWidget* form) {
    if (form == nullptr) return {};
    if (InNormalState(form)) return form->geometry().topLeft() - FrameOffset(form);
    const QRect restored = form->normalGeometry().isValid() ? form->normalGeometry() : form->geometry();
    // A window that has not been framed in its normal state yet (it showed maximised) still
    // holds the position it was given, its frame's, as its normal one.
    const QVariant kept = form->property(kNormalMarginsProp);
    return kept.isValid() ? restored.topLeft() - kept.toPoint() : restored.topLeft();
}

WinRect NormalFramePlacement(const QWidget* form) {
    if (form == nullptr) return {};
    const QRect restored =
        !InNormalState(form) && form->normalGeometry().isValid() ? form->normalGeometry() : form->geometry();
    const QPoint frame = NormalFramePosition(form);
    return WinRect::FromSize(frame.x(), frame.y(), restored.width(), restored.height());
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
