/*
 * Picks the monitor a point, rectangle or window belongs to and works out where a window may rest
 * and how large it may be. Monitors() builds the list afresh for each query, so a change of
 * screens counts from the next call. The monitor is chosen by its full rectangle, but the answer
 * is its work area, so a window under a task bar still belongs to that monitor. The functions that
 * take a QWidget read its rectangle in screen coordinates, pass it through the plain arithmetic
 * and apply the result with resize or MoveWindowTo.
 */
#include "platform/workarea.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Shared by Monitors() and SetMonitorsForTest; while the list is empty, Monitors() asks the real
// screens.
std::vector<MonitorArea>& InjectedMonitors() {
    static std::vector<MonitorArea> monitors;
    return monitors;
}

// Squared distance from a point to a rectangle (0 inside).
int64_t DistanceSquared(const WinRect& r, int x, int y) {
    // Right lies just outside, so the last column inside is right - 1: for a rectangle from 0 to
    // 100, x = 100 is at distance 1, not 0.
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

// Both sides are tested before multiplying, as two negative overlaps would otherwise give a
// positive area.
int64_t OverlapArea(const WinRect& a, const WinRect& b) {
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

// Goes by width and height because QRect::right() is the last pixel inside, one less than
// WinRect's right; FromSize also clamps the values.
WinRect ToWinRect(const QRect& r) {
    return WinRect::FromSize(r.x(), r.y(), r.width(), r.height());
}

QRect ToQRect(const WinRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

std::vector<MonitorArea> Monitors() {
    if (!InjectedMonitors().empty()) return InjectedMonitors();
    std::vector<MonitorArea> monitors;
    // The cast gives null when there is no application or only a console one, and then no screen
    // is asked for.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary != nullptr)
            monitors.push_back({ToWinRect(primary->geometry()), ToWinRect(primary->availableGeometry())});
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen != primary)
                monitors.push_back({ToWinRect(screen->geometry()), ToWinRect(screen->availableGeometry())});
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
        // Strictly nearer, so at equal distance the monitor earlier in the list wins, the primary
        // one first.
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
    // Starting at 0 with a strict comparison, a rectangle that overlaps no monitor leaves best
    // null and falls through to the nearest gap.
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
    // A top-level window is measured with its frame; a child has none, so its own area is mapped
    // to the screen.
    if (window->isWindow()) return ToWinRect(window->frameGeometry());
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
    // A child widget is judged by the top-level window that holds it, not by its own place.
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
    // The far edge is corrected before the near one, so the near one wins when both can't fit: in
    // a work area from 0 to 1000, a width of 1200 at left 100 goes to -200, then to 0.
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
    // The corners share one shift, and each may override the one before, so the order matters: the
    // top left comes last and wins for a form too large to fit. Each corner's monitor is looked up
    // at its unshifted place.
    const Corner corners[] = {{form.right, form.bottom, true, true},
                              {form.left, form.bottom, false, true},
                              {form.right, form.top, true, false},
                              {form.left, form.top, false, false}};
    int dx = 0;
    int dy = 0;
    for (const Corner& c : corners) {
        const WinRect work = WorkAreaOfPoint(c.x, c.y);
        if (c.right) {
            // A positive dx moves the form left. With the work area ending at 1000 and a right
            // edge at 1200, dx becomes 200; later corners are tested with that shift applied.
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
    // Exceeding the box in one direction is enough to limit both to a single monitor. With two
    // work areas 1000 wide side by side, a width of 1800 stays, while 2100 becomes 1000.
    if (rect.Width() <= box.Width() && rect.Height() <= box.Height()) return rect;
    const WinRect work = WorkAreaOfRect(rect);
    return WinRect::FromSize(rect.left, rect.top, std::min(rect.Width(), work.Width()),
                             std::min(rect.Height(), work.Height()));
}

QSize SizeShortOfWorkArea(const WinRect& frame, const QSize& client, const QSize& remembered,
                          const QSize& minimum, const WinRect& work) {
    const bool wide = frame.left <= work.left && frame.right >= work.right;
    const bool high = frame.top <= work.top && frame.bottom >= work.bottom;
    QSize size = client;
    // Only a direction the fit has shrunk gives up a pixel here: a client width of 990 remembered
    // as 1200 opens at 989, unless 990 is already the minimum.
    if (wide && size.width() < remembered.width() && size.width() > minimum.width()) size.rwidth() -= 1;
    if (high && size.height() < remembered.height() && size.height() > minimum.height()) size.rheight() -= 1;
    // Reached with the size unchanged when, for example, the remembered size itself covers the
    // work area; one direction falling short is enough, so height is tried first and width only if
    // height is at its minimum.
    if (wide && high && size == client) {
        if (size.height() > minimum.height())
            size.rheight() -= 1;
        else if (size.width() > minimum.width())
            size.rwidth() -= 1;
    }
    return size;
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

void FitFrameToMonitors(QWidget* form, const WinRect& frame) {
    const WinRect fitted = FitSizeToMonitors(frame);
    // The client area loses what the frame loses, which leaves the margins as they were: a frame
    // cut from 1010 to 1000 takes a client width of 1000 to 990. The result is held to at least 1.
    if (fitted != frame)
        form->resize(std::max(1, form->width() - (frame.Width() - fitted.Width())),
                     std::max(1, form->height() - (frame.Height() - fitted.Height())));
    // Placed from the computed rectangle rather than a new reading of the form, whose reported
    // frame may not yet show the resize.
    const WinRect placed = KeepCornersOnMonitors(fitted);
    if (placed.left != frame.left || placed.top != frame.top) MoveWindowTo(form, placed.left, placed.top);
}
