// Monitor work areas (a monitor's rectangle without the task bar or panels) and the window
// placement arithmetic built on them. The arithmetic works on plain rectangles over a list of
// monitors, so tests can inject any arrangement of monitors; the QWidget forms apply it to
// windows in screen coordinates.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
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
// The window system frames a window only once it is shown: until then the frame is taken for
// the client area, and the form is fitted once more from its frame as the window system gives
// it, once a geometry of the window in its normal state is reported (at once where it shows
// normal, once restored where it shows maximised).
void FitFormToMonitors(QWidget* form);
// Follows what the window system reports of `form` as long as it lives (NormalFrameReports):
// the window manager's frame round it (the frame it declares round the client, without the
// invisible borders its frame window may hold) and its client area's size as the X server gives
// them, in the order it gives them, and the window's state. Once for a form; every window that remembers
// its place calls it as it is built.
void WatchNormalFramePlace(QWidget* form);
// Judges what the window system reports of a window, in the order it reported it: each geometry
// of the window manager's frame round it with its client area's size and the work area of its
// monitor, and each state.
//
// The window's place in its normal state is the frame's left and top and the client area's
// size of the last geometry that the window system gave the window in that state. A geometry
// is one the window can rest at only when its client area fits in the frame: as it maximises,
// restores, minimises or comes back, a window manager sizes the frame and the client apart, and
// may shade and move the frame as it animates the change. Window managers report a change of
// state before or after the geometry that goes with it: a geometry of the normal state that
// covers the work area in some direction waits for the next change of state. If that is a
// maximise (of the window's width, its height or both), such a geometry at the frame's size
// where the window rested is the window's, and one sized otherwise was the maximise's, whole or
// a step of it; if a minimise, each is the window's. Coming back to the normal state from a
// maximised one, the geometry reported last before the state, where the
// client fits and it does not cover the work area in every direction the window was maximised
// in, is the restored one. The state is read as the notice of its change is taken, which may be
// after the window manager has changed it again: a move at the size of the window's place,
// not to the work area's top left corner, reported in a maximised state before the maximised
// geometry (one that covers the work area in every direction of the maximise) is judged as one
// of the normal state. No other geometry of a maximised or minimised
// window is its normal place. (So a window sized by hand to cover the work area in a direction
// and then maximised keeps the place it had before.)
class NormalFrameReports {
public:
    // The frame, the client area's size and the work area of the frame's monitor, as the window
    // system reported them.
    void Geometry(const QRect& frame, const QSize& client, const QRect& work);
    // The window's state as the window system reported it; `maximised` says in which directions
    // a window is maximised (Qt::Horizontal: its width, Qt::Vertical: its height; none given
    // with Qt::WindowMaximized: both).
    void State(Qt::WindowStates states, Qt::Orientations maximised = {});
    // Whether the window is in its normal state and rests at the last geometry reported: a fit
    // may act on it.
    bool Restored() const;
    // The window's place in its normal state: the frame's left and top and the client area's
    // size; empty before any geometry placed it.
    QRect Place() const { return place_; }
    // Where the window rests now, as Place() gives it: in its normal state the last geometry it
    // can rest at also where it waits for the next change of state (a window as wide or as tall
    // as the work area rests there until a maximise says otherwise); Place() else. What a
    // window closing in its normal state stores where the window system no longer shows it.
    QRect RestingPlace() const;
    // Whether a window can rest at this geometry: its client area fits in the frame.
    static bool Fits(const QRect& frame, const QSize& client);
    // Whether `states` is the normal state: neither maximised, minimised nor full screen.
    static bool Normal(Qt::WindowStates states);

private:
    struct Reported {
        QRect frame;
        QSize client;
        QRect work;
    };
    void PlaceAt(const Reported& r);
    // Judges the geometries that wait, at a maximise or a minimise.
    void PlaceFromPending();
    // The frame's size where the window rests: at its place, else where the geometries that
    // wait began.
    std::optional<QSize> RestSize() const;

    bool normal_ = true;
    Qt::Orientations maximised_;  // the directions of a maximised or full-screen window
    QRect place_;
    std::optional<QSize> rest_frame_;  // the frame's size at the place
    static constexpr size_t kPending = 16;
    std::vector<Reported> pending_;  // geometries that the next change of state judges, the newest last
    std::optional<Reported> last_;
    bool since_state_ = false;  // the last geometry came after the last change of state
    bool maximised_geometry_ = false;  // the maximised geometry came since the maximise
};

// The frames that a window manager declares round a client (_NET_FRAME_EXTENTS) for the
// geometries of its frame window that the X server reports. The declared frame may lie inside
// the frame window (the invisible resize borders of mutter, marco and metacity), by margins that
// change with the state; the decoration (how much larger the frame window is than the client)
// tells the frames of the states apart. Each reading of the window as one whole teaches the
// borders at its decoration.
class DeclaredFrames {
public:
    // A reading of the window as one whole: the frame window `outer` round the declared frame
    // `declared` (the frame window itself where the window manager declares none) of a client
    // of size `client`. Where the declared frame does not lie in the frame window by thin
    // borders on every side, the frame window stands for the frame at that decoration.
    void Learn(const QRect& outer, const QRect& declared, const QSize& client);
    // Whether a reading showed the decoration of a frame window of size `outer` round a client
    // of size `client`.
    bool Knows(const QSize& outer, const QSize& client) const;
    // The declared frame of a reported frame window `outer` round a client of size `client`:
    // the frame window less the invisible borders at its decoration. None where no reading
    // showed that decoration (the window manager had sized the frame window and not yet the
    // client, or the other way round, or it has framed the window anew since), or where the
    // frame window only holds the client (no frame yet: mutter makes its frame window at the
    // client's place and size and maps it, then frames the client).
    std::optional<QRect> Declared(const QRect& outer, const QSize& client) const;

private:
    using Decoration = std::pair<int, int>;
    static Decoration DecorationOf(const QSize& outer, const QSize& client);
    // Invisible borders are a few pixels wide; wider ones (or a declared frame outside the
    // frame window) were read while the window manager had sized the frame window and not yet
    // the client, or the other way round.
    static constexpr int kInvisibleBorderLimit = 64;
    std::map<Decoration, QMargins> invisible_;
};

// The place a window remembers of itself, as the main window has always stored it: the left
// and top of its frame and the width and height of its client area, in its normal state (the
// place NormalFrameReports gives); right and bottom are left and top plus that width and
// height. A window that no geometry has placed yet (not framed, or shown maximised and never
// restored) keeps the place it was given.
WinRect NormalFramePlacement(const QWidget* form);
// A window as the window system has it at one moment: its frame as the window manager declares
// it round the client (the place the program moves), the window manager's frame window (its
// outer rectangle, invisible borders included), its client area's size and its state.
struct FrameNow {
    QRect frame;
    QRect outer;
    QSize client;
    Qt::WindowStates states;
};
// `form` as the window system has it now, read as one whole while the window manager may be
// changing it; none while no window manager frames it (or before WatchNormalFramePlace).
std::optional<FrameNow> WindowFrameNow(const QWidget* form);
// Puts `form`, a window without a native window yet, at such a remembered place in its normal
// state, and fits it to the monitors (FitFormToMonitors): its frame's left and top there once
// the window manager frames it. A window left maximised is maximised by its owner after the
// last change of its size or place, as it is shown: a size set after the maximised state
// would take the frame's place for the client's once it is restored.
void RestoreFramePlacement(QWidget* form, const WinRect& place);
