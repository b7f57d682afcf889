// The judgement of what the window system reports of a window: where it rests in its normal
// state, from its frame's geometries and its states in the order they came, and the frame that
// the window manager declares round it at each geometry. Plain rectangles and states: no widget
// and no window system here, so tests feed it the orders that window managers were traced to give.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <Qt>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The directions in which a frame covers the work area, as a window maximised in them does.
Qt::Orientations Covered(const QRect& frame, const QRect& work);
// Whether a frame covers the work area in every one of the directions `maximised`.
bool CoversAll(const QRect& frame, const QRect& work, Qt::Orientations maximised);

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
    // Where the window rests now, as Place() gives it, judged as a maximise judges the
    // geometries that wait for the next change of state: in its normal state the last of them at
    // the frame's size where the window rests (a window as wide or as tall as the work area rests
    // there until a change of state says otherwise; one sized otherwise is a step of a maximise,
    // a full screen or a restore that the window manager has not named yet), else Place(). What
    // a window closing in its normal state stores where the window system does not show it.
    QRect RestingPlace() const;
    // Whether a window that the window system shows now in its normal state at this geometry
    // rests there: its client area fits in the frame, and a frame that covers the work area in
    // some direction at another size than the window rests at is as much larger than its client
    // as the frame where the window rests (a user sizes a window to fill the work area's height,
    // and the window manager sizes frame and client together). One framed otherwise is a step
    // of a change of state that the window manager has not named yet: xfwm4 and icewm size the
    // frame to the work area before the client, and xfwm4 takes the borders off, before they
    // name the maximise.
    bool RestsAt(const QRect& frame, const QSize& client, const QRect& work) const;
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
    // How much larger the frame is than the client area where the window rests; none exactly
    // where RestSize() gives none.
    std::optional<QSize> RestDecoration() const;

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

// A window as the window system has it at one moment: its frame as the window manager declares
// it round the client (the place the program moves), the window manager's frame window (its
// outer rectangle, invisible borders included), its client area's size and its state.
struct FrameNow {
    QRect frame;
    QRect outer;
    QSize client;
    Qt::WindowStates states;
};
