// The window manager's frames round this program's windows, as the X server reports them (the
// frame window that holds each client, the client's size and its _NET_WM_STATE), in the order it
// reports them; and a window as the X server has it at one moment. On another window system, or
// in a build without xcb, there is none.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <Qt>
#include <cstdint>
#include <optional>

#include "platform/framereports.h"

// Takes what the X server reports of one window: each geometry of the frame that the window
// manager declares round it, with its client area's size, and each state.
class XFrameListener {
public:
    virtual void GeometryReported(const QRect& frame, const QSize& client) = 0;
    // `maximised`: in which directions a maximised window is maximised.
    virtual void StateReported(Qt::WindowStates states, Qt::Orientations maximised) = 0;

protected:
    ~XFrameListener() = default;
};

class XFrames {
public:
    // An X window's id (xcb_window_t).
    using Window = uint32_t;

    // The frames of this program's X connection; null on another window system.
    static XFrames* Instance();

    // Follows the client window `client` for `listener` (in place of any window it followed).
    virtual void Watch(Window client, XFrameListener* listener) = 0;
    // Stops following the windows of `listener`.
    virtual void Forget(const XFrameListener* listener) = 0;
    // `client` as the server has it now: its frame, its size and its state, read under a grab of
    // the server; none where no window manager frames it.
    virtual std::optional<FrameNow> Now(Window client) = 0;
    // The frame that the reports of `client` give for a reading of it (DeclaredFrames), the
    // frame window `outer` itself where they give none.
    virtual QRect AsReported(Window client, const QRect& outer, const QSize& size) const = 0;

    // The kinds of window that NewFrameMargins asks about (_NET_WM_WINDOW_TYPE).
    enum class Kind { Normal, Dialog };
    // The margins of the frame that the window manager puts round a new window of `kind`, as it
    // answers _NET_REQUEST_FRAME_EXTENTS for an unmapped stand-in window before the program
    // maps its own: asked once for each kind and remembered. None where the window manager does
    // not name the request as supported or does not answer it within a bound (then it is not
    // asked again).
    virtual std::optional<QMargins> NewFrameMargins(Kind kind) = 0;

protected:
    ~XFrames() = default;
};
