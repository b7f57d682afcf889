// Monitor work areas (a monitor's rectangle without the task bar or panels) and the window
// placement arithmetic built on them. The arithmetic works on plain rectangles over a list of
// monitors, so tests can inject any arrangement of monitors; the QWidget forms apply it to
// windows in screen coordinates.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>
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

// A window whose frame covers the work area may be taken for one maximised as it is mapped
// (xfwm4 where it covers it both ways, kwin_x11 either way) and may then never come back to its
// size. The client size to open a fitted window at, `frame` its frame at client size `client`
// and `remembered` the client size before the fit: one pixel less in a direction where the fit
// shrank it to cover the work area; then, where the frame still covers the work area both ways,
// one pixel less in height, else in width. Never below `minimum`, nor less where it is there.
QSize SizeShortOfWorkArea(const WinRect& frame, const QSize& client, const QSize& remembered,
                          const QSize& minimum, const WinRect& work);

// The same on windows (their frames, in screen coordinates).
WinRect WindowRect(const QWidget* window);
void MoveWindowTo(QWidget* window, int left, int top);
void CenterControlOver(QWidget* control, const QWidget* other);
void KeepControlOnMonitor(QWidget* control);
// The conversions between the window system's rectangles and Qt's.
WinRect ToWinRect(const QRect& r);
QRect ToQRect(const WinRect& r);
// Shrinks the frame of `form`, client area with it, to the monitors where it is larger than
// they hold (FitSizeToMonitors); then keeps its corners on the monitors. `frame` is its frame now.
void FitFrameToMonitors(QWidget* form, const WinRect& frame);
