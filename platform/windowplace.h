// Where the program's windows rest: each window that remembers its place is watched as long as
// it lives (what the window system reports of it, judged by NormalFrameReports), and the place
// it stores and is given back comes from there.
#pragma once

#include <optional>

#include "platform/framereports.h"
#include "platform/workarea.h"

class QWidget;

// Fits a form's frame, title bar and borders included, to the monitors: a frame larger than
// the box round all monitors' work areas shrinks, with the client area inside it, to the work
// area of its monitor (FitSizeToMonitors), then the frame's corners are kept on the monitors.
// The window system frames a window only once it is shown: until then the frame's margins are
// those the window manager names for a new window of the kind (XFrames::NewFrameMargins), else
// those of another framed window of the program, else none (the frame taken for the client
// area). The size is held short of covering the work area both ways (SizeShortOfWorkArea), once
// here and again as the form shows, and the form is fitted once more from its frame as the
// window system gives it, once a geometry of the window in its normal state is reported (at
// once where it shows normal, once restored where it shows maximised).
void FitFormToMonitors(QWidget* form);
// Follows what the window system reports of `form` as long as it lives (NormalFrameReports):
// the window manager's frame round it (the frame it declares round the client, without the
// invisible borders its frame window may hold) and its client area's size as the X server gives
// them, in the order it gives them, and the window's state. Once for a form; every window that remembers
// its place calls it as it is built.
void WatchNormalFramePlace(QWidget* form);
// The place a window remembers of itself, as the main window has always stored it: the left
// and top of its frame and the width and height of its client area, in its normal state (the
// place NormalFrameReports gives); right and bottom are left and top plus that width and
// height. A window that no geometry has placed yet (not framed, or shown maximised and never
// restored) keeps the place it was given.
WinRect NormalFramePlacement(const QWidget* form);
// `form` as the window system has it now, read as one whole while the window manager may be
// changing it; none while no window manager frames it (or before WatchNormalFramePlace).
std::optional<FrameNow> WindowFrameNow(const QWidget* form);
// Puts `form`, a window without a native window yet, at such a remembered place in its normal
// state, and fits it to the monitors (FitFormToMonitors): its frame's left and top there once
// the window manager frames it. A frame asked for at the screen's origin is asked for by the
// client area as the form shows, inside the margins the window manager names, where it names
// them. A window left maximised is maximised by its owner after the last change of its size or
// place, as it is shown: a size set after the maximised state would take the frame's place for
// the client's once it is restored.
void RestoreFramePlacement(QWidget* form, const WinRect& place);
