// Monitor work areas (a monitor's rectangle without the task bar or panels) and the window
// placement arithmetic built on them. The arithmetic works on plain rectangles over a list of
// monitors, so tests can inject any arrangement of monitors; the QWidget forms apply it to
// windows in screen coordinates.
#pragma once

#include <QPoint>
#include <QRect>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// The largest coordinate or size a screen can hold (the window system's coordinates are 16-bit).
// Window geometry from outside (the settings file) is clamped to it before any arithmetic, so
// sums of such values never overflow.
inline constexpr int kScreenLimit = 32767;
inline int ClampToScreen(int value) {
    return std::clamp(value, -kScreenLimit, kScreenLimit);
}

// A rectangle as the window system gives it: right and bottom lie just outside.
struct WinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // Each value is first clamped to what a screen can hold.
    static WinRect FromSize(int left, int top, int width, int height) {
        left = ClampToScreen(left);
        top = ClampToScreen(top);
        return {left, top, left + ClampToScreen(width), top + ClampToScreen(height)};
    }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const WinRect&) const = default;
};

struct MonitorArea {
    WinRect monitor;
    WinRect work;
};

// The monitors, the primary one first: from the screens of the application unless tests have
// put a list in place. Never empty (a 1024x768 monitor stands in when there is no screen).
std::vector<MonitorArea> Monitors();
// Puts a fixed list of monitors in force (an empty list: the real screens again).
void SetMonitorsForTest(std::vector<MonitorArea> monitors);

// Work areas of the monitor nearest a point, a rectangle (the largest overlap, else the
// nearest), a window (the desktop's, that is the primary monitor's, when null).
WinRect DesktopWorkArea();
WinRect WorkAreaOfPoint(int x, int y);
WinRect WorkAreaOfRect(const WinRect& rect);
WinRect WorkAreaOfWindow(const QWidget* window);
WinRect WorkAreaOfForm(const QWidget* form);

// Pure placement arithmetic.
// Moves `rect` into `work` where it sticks out; a rectangle larger than the work area ends at
// the work area's left and top.
WinRect KeepRectInWorkArea(const WinRect& rect, const WinRect& work);
// Centres `rect` over `other`, then keeps it in the work area of its monitor.
WinRect CenterRectOver(const WinRect& rect, const WinRect& other);
// Shifts a form so that each of its four corners lies in the work area of the monitor nearest
// that corner.
WinRect KeepCornersOnMonitors(const WinRect& form);
// A rectangle larger than the box round all monitors' work areas (whose corners can therefore
// never all lie on them) shrinks, its left and top kept, to at most the work area of its
// monitor; any other rectangle stays as it is (a window may span monitors).
WinRect FitSizeToMonitors(const WinRect& rect);

// The same on windows (their frames, in screen coordinates).
WinRect WindowRect(const QWidget* window);
void MoveWindowTo(QWidget* window, int left, int top);
void CenterControlOver(QWidget* control, const QWidget* other);
void KeepControlOnMonitor(QWidget* control);
// Fits a form's frame, title bar and borders included, to the monitors: a frame larger than
// the box round all monitors' work areas shrinks, with the client area inside it, to the work
// area of its monitor (FitSizeToMonitors), then the frame's corners are kept on the monitors.
// The window system frames a window only once it is shown, and only then are the frame's
// margins known: until then the frame is taken for the client area, and the form is fitted
// once more when it shows with its frame.
void FitFormToMonitors(QWidget* form);
// Follows what the window system reports of `form` as long as it lives (NormalFrameReports):
// the margins of the window manager's frame round it in its normal state (neither maximised,
// minimised nor full screen), and its place in that state. A maximised window's frame has other
// margins (as a rule no borders), and the window manager may report the maximised size before
// the maximised state: neither places the restored frame. Once for a form; every window that
// remembers its place calls it as it is built.
void KeepNormalFrameMargins(QWidget* form);
// Judges what the window system reports of a window as it comes: its state, its client area and
// its frame (equal while the window is not framed).
//
// The margins of the first report of a framed window in its normal state are taken, unless they
// are the maximised frame's, which hold only until others come. A report in the normal state
// whose client area has the maximised size or lies at the maximised place is the window on its
// way between the states, reported before or after its new state (a restored window reports
// the normal state first and its restored place and size later, one of them first; a maximised
// one may report its new place or size first): it is never the normal geometry.
//
// A report is the restored geometry, final, when the window is in its normal state, framed, its
// client area neither of the maximised size nor at the maximised place, and its margins neither
// the maximised frame's nor, once they are settled, other than the normal frame's. Only such a
// report places the window in its normal state; a window manager that frames both states alike
// gives none after a maximised state (its windows keep the place they were given).
class NormalFrameReports {
public:
    // One report: whether the window is in its normal state, its client area and its frame.
    void Note(bool normal, const QRect& client, const QRect& frame);
    // The normal frame's margins as known already (another window's, framed alike): they are
    // taken as settled.
    void KnowMargins(const QPoint& margins);
    // The margins taken (the client area's offset in the frame); none before.
    std::optional<QPoint> Margins() const { return margins_; }
    // Whether the margins taken are final: no later report changes them.
    bool Settled() const { return settled_; }
    // Whether the last report is the restored geometry.
    bool Restored() const { return restored_; }
    // The window's place in its normal state from the last restored report that was not the
    // window on its way to the maximised state: its frame's left and top and its client area's
    // size; empty before. As it starts to maximise a window, the window manager may shift the
    // client inside the frame (the borders go) before it reports the new state, and that report
    // may still carry the normal frame's margins: a place reported only once, just before the
    // maximised state, of the same size and less than the margins off the place before it, is
    // that shift, and the place before it holds.
    QRect Place() const;

private:
    bool normal_ = true;  // the state of the last report
    QRect maximised_;
    std::optional<QPoint> maximised_margins_;
    std::optional<QPoint> margins_;
    bool settled_ = false;
    bool restored_ = false;
    // The places of the last restored reports, the newest last: a window manager that
    // maximises a window may report its maximised place or size in the normal state first.
    // Whether a client area has the maximised size or lies at the maximised place.
    bool Maximised(const QRect& client) const;

    static constexpr size_t kPlacesKept = 4;
    struct Placed {
        QRect place;             // the frame's left and top, the client area's size
        QPoint client;           // the client area's left and top
        bool confirmed = false;  // reported again, the same, by a later report
    };
    std::vector<Placed> places_;
};
// Where the frame of `form` lies in its normal state: the present one while it is in it; else
// the place of the last restored report (NormalFrameReports); a window not yet restored (shown
// maximised) still holds the frame position it was placed at as its normal one.
QPoint NormalFramePosition(const QWidget* form);

// The place a window remembers of itself, as the main window has always stored it: the left
// and top of its frame (NormalFramePosition) and the width and height of its client area, in
// its normal state; right and bottom are left and top plus that width and height.
WinRect NormalFramePlacement(const QWidget* form);
// Puts `form`, a window without a native window yet, at such a remembered place in its normal
// state, and fits it to the monitors (FitFormToMonitors): its frame's left and top there once
// the window manager frames it. A window left maximised is maximised by its owner after the
// last change of its size or place, as it is shown: a size set after the maximised state
// would take the frame's place for the client's once it is restored.
void RestoreFramePlacement(QWidget* form, const WinRect& place);
