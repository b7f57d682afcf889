// The windows that remember their place, under a real X server with each window manager of
// WindowManagers() (openbox, mutter, xfwm4, icewm): the main window, the adjustment window, the
// model-image window, the repeater-settings window, the auto-save list, the key-load window and
// the floating memory-channel window. Each is opened, moved and
// closed, the program quit and started again, three times; then three times more maximised and
// closed maximised, reopened maximised, un-maximised, maximised and un-maximised again, three
// times in all, all through the window manager. Every time the window manager's frame comes
// back where it was left (kept in the work area), at the size it was left when that fits; on a
// small screen (800x600) and a large one (1280x1024). Each start also finds stored where each
// window was left: the left and top of its frame and its client area's size in its normal state,
// never below the window's minimum.
//
// Each move is waited for: in a direction in which the window fits in the work area its frame
// gets exactly to the place asked; in one in which it is as large as the work area or larger the
// window manager places it, and its frame covers the work area there (but for a move off the
// edge, below). Each move leaves the frame elsewhere than the one before (and than where the
// window opened), but for a move to where it already is (back to the edge of a window that the
// window manager kept there); a move that does not land fails the row. A window as wide or as
// high as the work area (the main window on the small screen; the auto-save list there, under a
// face as wide as DejaVu Sans) moves off the work area's edge in that direction and up or down
// (or sideways) by up to 25 px, and back. As it comes back, in the direction in which it fits
// it is exactly where it was left; in the other the window manager places it: it covers the
// work area there. (kwin_x11 restores such a window at the work area's top left corner where it
// opened maximised or from a record the test wrote: under kwin_x11 alone that corner passes
// too.)
//
// In the second start on the small screen the auto-save list is made as high as the work area
// (in its normal state, through the window manager) and closed: in the next start it opens in
// its normal state, as high as the work area, and maximised and un-maximised through the window
// manager (where it offers that) it is back there. In the third start the adjustment window, the key-load window and
// the auto-save list (dialog windows) are left exactly at the work area's top left corner and
// must come back there.
//
// In the first start the auto-save list (on the small screen as wide as the work area, so that
// only the window system's reports of its moves tell where it rests) is closed while the window
// system does not show it: shaded through the window manager, or, under icewm, left on its
// desktop as a pager switches to another; the program closes it before it has taken the window
// manager's reports of that. It comes back where it was left.
//
// In the first start after a maximised close each tool window is also closed once as it opens,
// maximised, without being restored: it keeps the place it was left at.
//
// A window closed maximised is moved last before the maximise: in the first such start the
// maximise is asked for as soon as the window manager has handled the move, before the program
// has taken the window manager's reports of it; in the
// others the last move is a small one, no longer than the frame's margins (1 px sideways, 20 px
// down). In the last start that closes maximised the adjustment window's record is gone: it opens
// for the first time in that start, is moved twice and closed maximised, and comes back where
// it was left, as every window opened after it does.
//
// The first start finds records below their windows' minimum: the memory-channel window's
// 0,0,0,0 (what a docked run of the program stores) and the adjustment window's with no size
// (small screen) or a negative one (large screen). Both open at their minimum with their
// buttons whole, at the record's place in the work area, the title bar on the screen.
//
// The start after the first maximised close finds the memory-channel window's record, left
// maximised, replaced by one below its minimum (no size on the small screen, a negative one on
// the large screen) that still says maximised: the window opens maximised, and un-maximised
// through the window manager it is at least at its minimum, at the record's place kept in the
// work area. The adjustment, repeater-settings and auto-save list windows' records, left
// maximised, are replaced by ones whose normal place lies off the screen: un-maximised, each is
// inside the work area, as it would open from the same record in its normal state (one larger
// than the work area in a direction where the window manager puts it, in the work area in the
// other direction).
//
// The starts that close normal after the first maximise and restore the main window through the
// window manager before they move it last. Two starts end with the main window minimised
// through the window manager (the floating memory-channel window with it, and the
// repeater-settings window, left open in those starts, where the window manager minimises
// transients with their window), the first by SIGTERM, the second by a close request to the
// window manager (as a task bar or a logout sends it), and the last start by SIGINT: each window
// keeps the place it was left at.
//
// Three more rows size the main window in one step through the window manager, as a keyboard
// resize or a tiling request does, and close it maximised at later starts: a few pixels short of
// the work area (every window manager), as high as the work area (those whose frame windows hold
// invisible borders round the frame: mutter, marco, metacity) and, on the small screen, nearly
// as large as the work area (mutter maximises such a window as it maps it). Each start finds
// stored the place and size the window was left at.
//
// Each start is this test program started again on the session's display with the scenario
// (PQ_PLACE_ROUND), which runs the program as main() does (RunProgram) on the settings folder
// of the test and handles all six windows in that one process. Where it left each window goes
// to a file beside the settings for the next start to check. Windows are moved and maximised
// by asking the window manager, as the program asks it; a drag could stick at the edges of the
// screen and of other windows (the window manager's resistance).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QFile>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifdef PQ_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "cells/cellcapsule.h"
#include "common/indEnviron.h"
#include "mainwin/TForm1.h"
#include "mainwin/indMain.h"
#include "mainwin/startup.h"
#include "platform/closesignals.h"
#include "platform/dock.h"
#include "platform/messagebox.h"
#include "platform/settingsfile.h"
#include "tools/iuiKeyLoadWin.h"
#include "tools/iuiMdlImgWin.h"
#include "tools/iuiRptSetWin.h"
#include "tools/iuiWinAd.h"
#include "tests/support/testutil.h"
#include "tests/support/xsession.h"

namespace {

constexpr int kWaitMs = 60000;   // only a broken set-up waits this long
constexpr char kHomeVar[] = "PQ_PLACE_HOME";
constexpr char kRoundVar[] = "PQ_PLACE_ROUND";
constexpr int kRounds = 7;               // starts: the first opening and six restarts
constexpr int kFirstMaximisedClose = 3;  // from this start on every window is closed maximised
constexpr int kUnmaximiseTimes = 3;      // un-maximised so often once it opens maximised
// The start whose memory-channel record says maximised with a size below the minimum, and the
// record's place (near the bottom right: kept in on the small screen).
constexpr int kMaximisedBelowMinimum = kFirstMaximisedClose + 1;
constexpr QPoint kMaximisedBelowMinimumAt(520, 410);
// The start in which the adjustment window opens for the first time in the run (its record
// gone), is moved twice, the second time by 40 px in one move, and is closed maximised.
constexpr int kAdjustOpensFirst = kFirstMaximisedClose + 2;
// The start that leaves the dialog windows exactly at the work area's top left corner.
constexpr int kCornerRound = 2;
const std::vector<std::string>& CornerWindows() {
    static const std::vector<std::string> names = {"adjust", "keyload", "autosave"};
    return names;
}
// The start that makes the window that PQ_PLACE_FULL_HEIGHT names (if any) as high as the work
// area before it closes in its normal state; the start after checks it.
constexpr char kFullHeightVar[] = "PQ_PLACE_FULL_HEIGHT";
constexpr int kFullHeightRound = 1;
static_assert(kFullHeightRound + 1 < kRounds && kFullHeightRound < kFirstMaximisedClose,
              "closed normal, checked in a start after");
// The start that closes the auto-save list in its normal state while the window system does not
// show it (HideOf); the start after checks it.
constexpr int kHiddenCloseRound = 0;
constexpr char kHiddenCloseWindow[] = "autosave";
static_assert(kHiddenCloseRound + 1 < kRounds && kHiddenCloseRound < kFirstMaximisedClose &&
                  kHiddenCloseRound != kFullHeightRound && kHiddenCloseRound != kCornerRound,
              "closed normal, checked in a start after");

// How a start ends: the main window closed by the program, or minimised and then the program
// ended by a signal or by the window manager's close request.
enum class End { kClose, kTerm, kCloseRequest, kInt };
End EndOf(int round) {
    switch (round) {
    case 1:
        return End::kTerm;
    case 2:
        return End::kCloseRequest;
    case kRounds - 1:
        return End::kInt;
    default:
        return End::kClose;
    }
}

// The windows whose records in the first start are below their minimum, and where those put
// their frames.
const std::map<std::string, QPoint>& BelowMinimumAt() {
    static const std::map<std::string, QPoint> places = {{"channel", {0, 0}}, {"adjust", {100, 100}}};
    return places;
}

// Whether the windows are left maximised in the start `round` (all but the last one from
// kFirstMaximisedClose on).
bool ClosesMaximised(int round) {
    return round >= kFirstMaximisedClose && round + 1 < kRounds;
}

// The settings of the user at `home`: the program's own folders for them.
indEnviron::Places PlacesOf(const QString& home) {
    const std::string h = home.toStdString();
    ::mkdir((h + "/locks").c_str(), 0700);
    return {SettingsStore(h + "/config/PQ6110K/settings.conf", true),
            SettingsStore(h + "/machine.conf", false), h + "/locks"};
}

std::string Text(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

std::string Text(const QPoint& p) { return "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")"; }

std::string Text(const QRect& r) {
    return Text(r.size()) + " at " + Text(r.topLeft());
}

// Where each window was left: its frame, and whether it was maximised (its frame then the one
// it had before); or the place of a record that the test wrote for it. One line a window in the
// file: name, left, top, width, height, maximised, the client area's width and height, and
// whether the test wrote the record.
struct Left {
    QRect frame;
    bool maximised = false;
    QSize client;  // the client area's size in the normal state
    bool written = false;  // a record of the test's, not a place the window was left at
};
using LeftPlaces = std::map<std::string, Left>;

LeftPlaces ReadLeft(const QString& path) {
    LeftPlaces places;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return places;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(' ', Qt::SkipEmptyParts);
        if (f.size() != 9) continue;
        places[f[0].toStdString()] = {QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()),
                                      f[5] == "1", QSize(f[6].toInt(), f[7].toInt()), f[8] == "1"};
    }
    return places;
}

void WriteLeft(const QString& path, const LeftPlaces& places) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream out(&file);
    for (const auto& [name, left] : places)
        out << QString::fromStdString(name) << ' ' << left.frame.x() << ' ' << left.frame.y() << ' '
            << left.frame.width() << ' ' << left.frame.height() << ' ' << (left.maximised ? 1 : 0) << ' '
            << left.client.width() << ' ' << left.client.height() << ' ' << (left.written ? 1 : 0) << '\n';
}

// ---- In the program's process on the display ----

// The window manager of the session (PQ_PLACE_WINDOW_MANAGER, which the test process sets).
const QString& PlaceWindowManager() {
    static const QString name = qEnvironmentVariable("PQ_PLACE_WINDOW_MANAGER");
    return name;
}

// The environment of this process, which names its display.
const QProcessEnvironment& ThisDisplay() {
    static const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    return env;
}

// The window manager's frame round `window`, and whether it is there: the window is mapped
// and framed, and the program's client area has the size of the X server's (a window as large
// as the work area has the same frame maximised or not).
struct Framed {
    QRect frame;
    bool shown = false;
};
Framed FrameOf(QWidget* window) {
    Framed f;
    if (!window || !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed()) return f;
    const auto id = static_cast<int64_t>(window->winId());
    f.frame = XFrameOf(ThisDisplay(), id);
    const QRect client = XWindowRect(ThisDisplay(), id);
    // (Qt's own idea of the place may stay behind the window manager's under some of them.)
    f.shown = f.frame.isValid() && f.frame != client && client.size() == window->size();
    return f;
}

// Names on the output the window `window` and the frame window that the window manager holds it
// in: once the program has ended, the test process waits until the window manager has let go of
// them before the next start, whose windows may be given the same ids.
void NoteWindow(QWidget* window) {
    const auto id = static_cast<int64_t>(window->winId());
    std::printf("  window %lld %lld\n", static_cast<long long>(id),
                static_cast<long long>(XTopLevelOf(ThisDisplay(), id)));
    std::fflush(stdout);
}

// What the window manager and the program each hold of `window`, for a failure's message.
std::string Seen(QWidget* window) {
    const Framed f = FrameOf(window);
    return "the frame " + Text(f.frame) + ", the client " + Text(XWindowRect(ThisDisplay(), window->winId())) +
           "; the program: frame " + Text(window->frameGeometry()) + ", client " + Text(window->geometry()) +
           (window->isMaximized() ? ", maximised" : "") + "; " +
           XToolOutput(ThisDisplay(), "xprop",
                       {"-id", QString::number(window->winId()), "_NET_WM_STATE", "_NET_FRAME_EXTENTS", "_NET_WM_WINDOW_TYPE"})
               .simplified()
               .toStdString();
}

// Whether the window manager lets `window` be maximised (not every one maximises a dialog or a
// tool window without a maximise button), as it declares on the window once it manages it.
bool MaximiseAllowed(QWidget* window) {
    return XToolOutput(ThisDisplay(), "xprop", {"-id", QString::number(window->winId()), "_NET_WM_ALLOWED_ACTIONS"})
        .contains("_NET_WM_ACTION_MAXIMIZE_VERT");
}

bool MinimisedOnScreen(QWidget* window) {
    return XToolOutput(ThisDisplay(), "xprop", {"-id", QString::number(window->winId()), "_NET_WM_STATE"})
        .contains("_NET_WM_STATE_HIDDEN");
}

bool MaximisedOnScreen(QWidget* window) {
    const QString state =
        XToolOutput(ThisDisplay(), "xprop", {"-id", QString::number(window->winId()), "_NET_WM_STATE"});
    return state.contains("MAXIMIZED_VERT") && state.contains("MAXIMIZED_HORZ");
}

// Whether `window` is maximised on the screen and the program has the maximised state. (The
// program's own idea of the maximised client area may stay behind the server's: a window
// fitted to a small screen as it was restored keeps its requested size in Qt until Qt takes
// the window manager's answer. What it stores never comes from it.)
bool MaximisedAndSeen(QWidget* window) {
    return window->isMaximized() && MaximisedOnScreen(window);
}

#ifdef PQ_HAVE_XCB
// Sends the window manager a request about `window` (`window` null: about the screen) on the
// root window, as a pager or a task bar does.
bool AskWindowManager(QWidget* window, const char* type, std::initializer_list<uint32_t> data) {
    xcb_connection_t* connection = ProgramXConnection();
    if (connection == nullptr) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window != nullptr ? static_cast<xcb_window_t>(window->winId()) : root;
    message.type = XAtomNamed(connection, type);
    int i = 0;
    for (const uint32_t word : data) message.data.data32[i++] = word;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}
#endif

// Puts the maximised state on `window` or takes it off through the window manager, as a user's
// double click on the title bar, its maximise button or a pager does: the _NET_WM_STATE request
// to the root window, after which the window manager changes the frame and tells the program
// (the program's own request changes its state by itself). Without xcb to send it, the program
// changes it.
bool MaximiseThroughWindowManager(QWidget* window, bool maximised) {
#ifdef PQ_HAVE_XCB
    xcb_connection_t* connection = ProgramXConnection();
    if (connection == nullptr) return false;
    // Add or remove, both directions, from a pager: the user's own request.
    return AskWindowManager(window, "_NET_WM_STATE",
                            {maximised ? 1u : 0u, XAtomNamed(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                             XAtomNamed(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"), 2u});
#else
    window->setWindowState(maximised ? window->windowState() | Qt::WindowMaximized
                                     : window->windowState() & ~Qt::WindowMaximized);
#endif
    return true;
}

// Takes the maximised state off `window` through the window manager and waits until neither the
// X server nor the program shows it maximised.
testing::AssertionResult UnmaximiseThroughWindowManager(QWidget* window) {
    if (!MaximiseThroughWindowManager(window, false)) return testing::AssertionFailure() << "no request sent";
    if (!WaitFor([&] { return !MaximisedOnScreen(window) && !window->isMaximized(); }, kWaitMs))
        return testing::AssertionFailure() << "the window manager un-maximises it: " << Seen(window);
    return testing::AssertionSuccess();
}

// Minimises `window` through the window manager, as its minimise button does.
bool MinimiseThroughWindowManager(QWidget* window) {
#ifdef PQ_HAVE_XCB
    return AskWindowManager(window, "WM_CHANGE_STATE", {3});  // IconicState
#else
    window->showMinimized();
    return true;
#endif
}

// Moves the frame of `window` to `to`: under openbox and fluxbox as the program moves it; under
// the others through the window manager, as a pager or a drag of the title bar does
// (_NET_MOVERESIZE_WINDOW for the frame's top left corner): xfwm4 does not act on a program's
// move of a window that it has just restored, and fluxbox makes the window taller by its title
// bar at each such request.
bool Move(QWidget* window, const QPoint& to) {
#ifdef PQ_HAVE_XCB
    const QString& wm = PlaceWindowManager();
    if (wm != QLatin1String("openbox") && wm != QLatin1String("fluxbox"))
        return AskWindowManager(
            window, "_NET_MOVERESIZE_WINDOW",
            {1u | (1u << 8) | (1u << 9) | (2u << 12), static_cast<uint32_t>(to.x()), static_cast<uint32_t>(to.y())});
#endif
    // Qt moves a top-level window's frame by the frame's margins it took at the window's last move
    // or resize since the window manager framed it; before, it moves the client there (a window
    // just shown on a loaded machine, or one that fluxbox framed where the program had put it,
    // neither moved nor resized since). The margins that the window has now then give the
    // client's place.
    QMargins margins;
    if (!WaitFor(
            [&] {
                if (window->frameGeometry() != window->geometry()) return true;
                margins = window->windowHandle() != nullptr ? window->windowHandle()->frameMargins() : QMargins();
                return !margins.isNull();
            },
            kWaitMs))
        return false;
    window->move(to + QPoint(margins.left(), margins.top()));
    return true;
}

// Asks the window manager to close `window`, as a task bar's close or a logout does.
bool CloseThroughWindowManager(QWidget* window) {
#ifdef PQ_HAVE_XCB
    return AskWindowManager(window, "_NET_CLOSE_WINDOW", {0, 2});  // now, from a pager
#else
    return window->close();
#endif
}

// How a window is hidden before the close of kHiddenCloseRound: shaded through the window
// manager (_NET_WM_STATE_SHADED: its frame holds the title bar alone), or left on its desktop as
// a pager switches to another one (its frame unmapped).
enum class Hide { kShade, kOtherDesktop };

// How the window manager of the session hides the auto-save list, a modal dialog; none where it
// can do neither.
std::optional<Hide> HideOf(const QString& window_manager) {
    // icewm leaves a request to shade a dialog undone.
    if (window_manager == QLatin1String("icewm")) return Hide::kOtherDesktop;
    return Hide::kShade;
}

// Whether the X server shows `window` as the program reads a shown window: the window manager's
// frame window round it mapped and viewable, and as large as the client area at least (a shaded
// frame is lower).
bool ShownOnScreen(QWidget* window) {
    const auto id = static_cast<int64_t>(window->winId());
    const int64_t top = XTopLevelOf(ThisDisplay(), id);
    if (top < 0 || top == id) return false;
    const QString info = XToolOutput(ThisDisplay(), "xwininfo", {"-id", QString::number(top)});
    const QRect client = XWindowRect(ThisDisplay(), id);
    return info.contains(QLatin1String("IsViewable")) && client.isValid() &&
           XInfoNumber(info, "Width:") >= client.width() && XInfoNumber(info, "Height:") >= client.height();
}

// The desktop that the window manager shows (_NET_CURRENT_DESKTOP); -1 where it names none.
int CurrentDesktop() {
    const QString value = XToolOutput(ThisDisplay(), "xprop", {"-root", "_NET_CURRENT_DESKTOP"}).section('=', 1);
    bool ok = false;
    const int desktop = value.trimmed().toInt(&ok);
    return ok ? desktop : -1;
}

// Asks the window manager to show the desktop `desktop`, as a pager does.
bool SwitchDesktop(int desktop) {
#ifdef PQ_HAVE_XCB
    return AskWindowManager(nullptr, "_NET_CURRENT_DESKTOP", {static_cast<uint32_t>(desktop), 0});
#else
    (void)desktop;
    return false;
#endif
}

// Asks the window manager to shade `window`, as a double click on its title bar does under most.
bool ShadeThroughWindowManager(QWidget* window) {
#ifdef PQ_HAVE_XCB
    xcb_connection_t* connection = ProgramXConnection();
    if (connection == nullptr) return false;
    return AskWindowManager(window, "_NET_WM_STATE", {1u, XAtomNamed(connection, "_NET_WM_STATE_SHADED"), 0u, 2u});
#else
    (void)window;
    return false;
#endif
}

// The screen's work area as the window manager gives it; the whole screen where it gives none
// (kwin_x11 without a desktop's panels).
QRect WorkArea() {
    const QStringList area =
        XToolOutput(ThisDisplay(), "xprop", {"-root", "_NET_WORKAREA"}).section('=', 1).split(',');
    if (area.size() < 4) return QGuiApplication::primaryScreen()->geometry();
    return QRect(area[0].trimmed().toInt(), area[1].trimmed().toInt(), area[2].trimmed().toInt(),
                 area[3].trimmed().toInt());
}

// Where a frame of `size` left at `at` lies once kept in the work area: moved in where it sticks
// out, at the work area's left and top when it is larger.
QPoint KeptIn(const QRect& work, QPoint at, const QSize& size) {
    at.setX(std::max(std::min(at.x(), work.right() + 1 - size.width()), work.left()));
    at.setY(std::max(std::min(at.y(), work.bottom() + 1 - size.height()), work.top()));
    return at;
}

// Whether `frame` covers the work area `work` in the direction `direction`.
bool Covers(const QRect& work, const QRect& frame, Qt::Orientation direction) {
    return direction == Qt::Horizontal ? frame.left() <= work.left() && frame.right() >= work.right()
                                       : frame.top() <= work.top() && frame.bottom() >= work.bottom();
}

// Whether `frame` is back at `left` kept in the work area `work`. In a direction in which it is
// larger than the work area the window manager places it (icewm puts the client at the work
// area's left edge, its frame's border off the screen): it covers the work area there. In a
// direction in which it fits it is exactly at the kept place; but kwin_x11 restores a window
// larger than the work area that it mapped maximised (`restored`: it has just been taken out of
// the maximised state it opened in) or that comes from a record the test wrote at the work
// area's top left corner, not where it was asked for: under kwin_x11 that corner passes too.
bool BackAt(const QRect& work, const Left& left, const QRect& frame, bool restored) {
    const QPoint kept = KeptIn(work, left.frame.topLeft(), frame.size());
    const bool wide = frame.width() > work.width();
    const bool high = frame.height() > work.height();
    const bool kwin_corner =
        PlaceWindowManager() == QLatin1String("kwin_x11") && (left.written || restored) && (wide || high);
    const bool x = wide ? Covers(work, frame, Qt::Horizontal)
                        : frame.x() == kept.x() || (kwin_corner && frame.x() == work.left());
    const bool y = high ? Covers(work, frame, Qt::Vertical)
                        : frame.y() == kept.y() || (kwin_corner && frame.y() == work.top());
    return x && y;
}

// The frame of `window` back where it was left, at the size it was left when that fits (in the
// work area `work`); `restored`: the window manager has just taken it out of the maximised state
// it opened in.
void ExpectBack(const QRect& work, const std::string& name, QWidget* window, const Left& left, bool restored = false) {
    Framed now;
    const bool back = WaitFor(
        [&] {
            now = FrameOf(window);
            return now.shown && BackAt(work, left, now.frame, restored);
        },
        kWaitMs);
    std::printf("  %-9s left %s%s, back %s\n", name.c_str(), Text(left.frame).c_str(),
                left.maximised ? " maximised" : "", Text(now.frame).c_str());
    EXPECT_TRUE(back) << "left at " << Text(left.frame) << ", it comes back at " << Text(now.frame);
    if (left.frame.isEmpty()) {
        // A record below the minimum: un-maximised, the window is at least at its minimum.
        EXPECT_GE(window->width(), window->minimumWidth());
        EXPECT_GE(window->height(), window->minimumHeight());
        EXPECT_GT(window->minimumHeight(), 0);
    }
    if (!left.frame.isEmpty() && work.contains(left.frame)) {
        EXPECT_TRUE(now.frame.size() == left.frame.size())
            << "left at " << Text(left.frame) << ", it comes back at " << Text(now.frame);
    }
}

// What a start does with a window before it closes: sizes it in one step (as a keyboard
// resize or a tiling request does: the window manager's _NET_MOVERESIZE_WINDOW) so that its
// frame lies at the work area's left or top and ends `short_by` pixels short of the work area's
// other edge in that direction (0: it fills the work area there), or leaves it as it opened;
// then closes it maximised or in its normal state.
struct Sizing {
    std::optional<Qt::Orientation> direction;
    int short_by = 0;
    bool maximise = false;

    QString Text() const {
        return QStringLiteral("%1 %2 %3")
            .arg(!direction ? QStringLiteral("-") : *direction == Qt::Horizontal ? QStringLiteral("w") : QStringLiteral("h"))
            .arg(short_by)
            .arg(maximise ? 1 : 0);
    }
    static Sizing From(const QString& text) {
        const QStringList f = text.split(' ', Qt::SkipEmptyParts);
        Sizing sizing;
        if (f.size() != 3) return sizing;
        if (f[0] == QLatin1String("w")) sizing.direction = Qt::Horizontal;
        if (f[0] == QLatin1String("h")) sizing.direction = Qt::Vertical;
        sizing.short_by = f[1].toInt();
        sizing.maximise = f[2] == QLatin1String("1");
        return sizing;
    }
};

// Sizes the frame of `window` (named `name` in the output) as `sizing` says, through the window
// manager, and waits until the frame and the client area (the X server's and the program's) are
// at that size; the frame where it then is.
QRect SizeThroughWindowManager(const std::string& name, QWidget* window, const Sizing& sizing, const QRect& work) {
    const QRect frame = FrameOf(window).frame;
    const QSize margins = frame.size() - XWindowRect(ThisDisplay(), window->winId()).size();
    QRect target = frame;
    if (sizing.direction == Qt::Horizontal) {
        target.setLeft(work.left());
        target.setWidth(work.width() - sizing.short_by);
    } else {
        target.setTop(work.top());
        target.setHeight(work.height() - sizing.short_by);
    }
    const QSize client = target.size() - margins;
#ifdef PQ_HAVE_XCB
    // The frame's left and top, the client area's size; from a pager.
    EXPECT_TRUE(AskWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                                 {1u | (0xfu << 8) | (2u << 12), static_cast<uint32_t>(target.x()),
                                  static_cast<uint32_t>(target.y()), static_cast<uint32_t>(client.width()),
                                  static_cast<uint32_t>(client.height())}));
#else
    window->setGeometry(QRect(target.topLeft(), client));
#endif
    // The program's event loop runs meanwhile: it answers what the window manager asks of it as
    // it sizes the window (mutter sizes the frame once the program has drawn the client at its
    // new size), and takes the new size.
    EXPECT_TRUE(XRequestsCarriedOut()) << "the X server answers";
    Framed now;
    const bool sized = WaitFor(
        [&] {
            now = FrameOf(window);
            return now.shown && now.frame == target && window->size() == client;
        },
        kWaitMs);
    std::printf("  %-9s sized to %s, the frame is %s\n", name.c_str(), Text(target).c_str(), Text(now.frame).c_str());
    // The start's case: a window manager that sizes it otherwise leaves nothing to try.
    EXPECT_TRUE(sized) << "sized to the frame " << Text(target) << " and the client " << Text(client)
                       << ", the window manager sized it otherwise: " << Seen(window);
    return now.frame;
}

class Scenario {
public:
    Scenario(QString home, int round)
        : home_(std::move(home)),
          round_(round),
          close_maximised_(ClosesMaximised(round)),
          reopen_at_once_(round == kFirstMaximisedClose + 1),
          full_height_(qEnvironmentVariable(kFullHeightVar).toStdString()),
          before_(ReadLeft(LeftFile(home_))),
          work_(WorkArea()) {}

    static QString LeftFile(const QString& home) { return home + "/left-places.txt"; }

    // The window `name` as it opens: framed by the window manager, its frame back where it was
    // left. One left maximised opens maximised and is un-maximised through the window manager,
    // then maximised and un-maximised again, kUnmaximiseTimes un-maximises in all (one, where the
    // window manager does not offer to maximise it): each time its frame comes back there.
    void CheckOpening(const std::string& name, QWidget* window) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WaitFor([&] { return FrameOf(window).shown; }, kWaitMs)) << "the window shows framed: " << Seen(window);
        NoteWindow(window);
        // What the window queued as it was framed (it keeps its frame on the monitor) runs
        // before anything else is done with it, as it would in the program's event loop.
        QCoreApplication::processEvents();
        const auto was = before_.find(name);
        if (was == before_.end()) return;
        const Left& left = was->second;
        if (round_ == kFullHeightRound + 1 && name == full_height_) {
            ASSERT_NO_FATAL_FAILURE(CheckFullHeight(name, window, left));
            return;
        }
        // mutter maximises a window whose frame covers more than four fifths of the work area as
        // it maps it, whatever the program asks (its own rule, as it does for a window the
        // program opens nearly as large as the screen): taken out of that state, a window that
        // opens in its normal state (the main window does not remember being maximised) is back
        // where it was left.
        if ((!left.maximised || name == "main") && MaximisedOnScreen(window) && PlaceWindowManager() == QLatin1String("mutter") &&
            int64_t{left.frame.width()} * left.frame.height() * 5 > int64_t{work_.width()} * work_.height() * 4) {
            ASSERT_TRUE(UnmaximiseThroughWindowManager(window));
            CheckBack(name, window, left, true);
            return;
        }
        // The main window does not remember being maximised; a window that the window manager
        // does not maximise (it shows it framed in its normal state) opens in its normal state.
        if (!left.maximised || name == "main" || !MaximisedOnScreen(window)) {
            CheckBack(name, window, left);
            return;
        }
        EXPECT_TRUE(WaitFor([&] { return window->isMaximized(); }, kWaitMs)) << "left maximised, it opens maximised";
        for (int time = 1; time <= kUnmaximiseTimes; ++time) {
            SCOPED_TRACE("un-maximised through the window manager, time " + std::to_string(time));
            ASSERT_TRUE(UnmaximiseThroughWindowManager(window));
            CheckBack(name, window, left, true);
            if (time == kUnmaximiseTimes || ::testing::Test::HasFailure() || !MaximiseAllowed(window)) break;
            ASSERT_TRUE(MaximiseThroughWindowManager(window, true));
            ASSERT_TRUE(WaitFor([&] { return MaximisedAndSeen(window); }, kWaitMs))
                << "the window manager maximises it: " << Seen(window);
        }
    }

    void CheckBack(const std::string& name, QWidget* window, const Left& left, bool restored = false) {
        ExpectBack(work_, name, window, left, restored);
    }

    // The window made as high as the work area in its normal state and closed so, as it opens:
    // in its normal state, back where it was left and as high as the work area; maximised and
    // un-maximised through the window manager (where it offers to maximise it), it is back there.
    void CheckFullHeight(const std::string& name, QWidget* window, const Left& left) {
        SCOPED_TRACE("left as high as the work area in its normal state");
        EXPECT_FALSE(MaximisedOnScreen(window) || window->isMaximized())
            << "left in its normal state, it opens maximised: " << Seen(window);
        if (MaximisedOnScreen(window)) {
            ASSERT_TRUE(UnmaximiseThroughWindowManager(window));
        }
        // A window that would cover the work area both ways (the list is wider than it) opens a
        // pixel short of it in height, so that no window manager takes it for a maximised one.
        auto as_high = [&](const char* what) {
            const QRect frame = FrameOf(window).frame;
            const bool wide = frame.width() >= work_.width();
            EXPECT_TRUE(frame.top() == work_.top() &&
                        (frame.height() == work_.height() || (wide && frame.height() == work_.height() - 1)))
                << what << ", the frame " << Text(frame) << " is not as high as the work area " << Text(work_);
        };
        CheckBack(name, window, left);
        as_high("opened");
        if (!MaximiseAllowed(window)) return;
        ASSERT_TRUE(MaximiseThroughWindowManager(window, true));
        ASSERT_TRUE(WaitFor([&] { return MaximisedAndSeen(window); }, kWaitMs))
            << "the window manager maximises it: " << Seen(window);
        ASSERT_TRUE(UnmaximiseThroughWindowManager(window));
        // kwin_x11 restores a window that was as high as the work area (and fits in its width) at
        // two thirds of the screen's height where it chooses, whatever the program asked (seen
        // at its left and top, and a pixel past the work area's bottom): there the window is
        // checked to be restored at that height with its title bar in the work area.
        const QRect frame = FrameOf(window).frame;
        if (PlaceWindowManager() == QLatin1String("kwin_x11") && frame.width() < work_.width()) {
            std::printf("  %-9s left %s, un-maximised %s\n", name.c_str(), Text(left.frame).c_str(), Text(frame).c_str());
            EXPECT_LT(frame.height(), work_.height()) << "un-maximised, the frame " << Text(frame);
            EXPECT_TRUE(work_.contains(frame.topLeft()) && work_.contains(frame.topRight()))
                << "un-maximised, the frame " << Text(frame) << " has its title bar off " << Text(work_);
            return;
        }
        CheckBack(name, window, left, true);
        as_high("un-maximised");
    }

    // What the last start stored of each window it left: the left and top of its frame and the
    // size of its client area in its normal state, also when it was closed maximised or was as
    // wide or as high as the work area. Records below the minimum and those the test wrote
    // itself aside: what the program does with those shows as the window opens.
    void CheckStoredPlaces() {
        indEnviron& env = *Environ();
        for (const auto& [name, left] : before_) {
            if (left.frame.isEmpty() || left.written) continue;
            SCOPED_TRACE(name + " left " + Text(left.frame) + (left.maximised ? " maximised" : ""));
            const stFormPosition* record = env.FindFormPosition(RecordName(name));
            QRect stored = record != nullptr ? QRect(record->Left, record->Top, record->Width, record->Height) : QRect();
            if (name == "main") stored = QRect(env.MainLeft, env.MainTop, env.MainWidth, env.MainHeight);
            if (name == "image") stored.setSize(QSize(env.MdlImgWinWidth, env.MdlImgWinHeight));
            EXPECT_EQ(Text(stored.size()), Text(left.client)) << "the size stored";
            EXPECT_EQ(Text(stored.topLeft()), Text(left.frame.topLeft())) << "the place stored";
        }
    }

    static std::string RecordName(const std::string& name) {
        static const std::map<std::string, std::string> records = {
            {"channel", "GI_Sheet_None"},
            {"adjust", iuiWinAd::kSheetKey},
            {"image", iuiMdlImgWin::kSheetKey},
            {"repeater", iuiRptSetWin::SheetKeyOf(25)},
            {"autosave", "GI_Sheet_AutoSaveList"},
            {"keyload", iuiKeyLoadWin::kSheetKey}};
        const auto found = records.find(name);
        return found != records.end() ? found->second : std::string();
    }

    // The window `name`, from a record below its minimum in the first start, as it opens: at
    // its minimum, its buttons inside it, its frame at the record's place kept in the work area.
    void CheckOpeningAtMinimum(const std::string& name, QWidget* window) {
        const auto at = BelowMinimumAt().find(name);
        if (round_ != 0 || at == BelowMinimumAt().end()) return;
        SCOPED_TRACE(name + ", from a record below its minimum");
        EXPECT_EQ(Text(window->size()), Text(window->minimumSize()));
        for (const QPushButton* b : window->findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(window)) continue;
            const QRect inside(b->mapTo(window, QPoint(0, 0)), b->size());
            EXPECT_TRUE(window->rect().contains(inside))
                << "button " << b->text().toStdString() << " at " << Text(inside) << " in "
                << Text(window->rect());
        }
        const Framed framed = FrameOf(window);
        EXPECT_EQ(Text(framed.frame.topLeft()), Text(KeptIn(work_, at->second, framed.frame.size())))
            << "the frame at " << Text(framed.frame);
        EXPECT_TRUE(work_.contains(framed.frame.topLeft())) << "the title bar on the screen";
    }

    // Moves the window to another place in the work area (where it fits) as the window manager
    // moves it, maximises it in the starts that close it so, and notes where it was left: where
    // the X server shows its frame once the window manager has handled the last move. Each move
    // is waited for: in a direction in which the window fits in the work area until its frame is
    // exactly where it was asked to go; in one in which it does not, until the window manager
    // has handled the move, and its frame then covers the work area there (icewm keeps a window
    // wider than the work area at its left edge). Each move must leave the frame elsewhere than
    // the one before, and the first elsewhere than where the window opened. In the first start
    // that closes it maximised, the maximise is asked for as soon as the window manager has
    // handled the move, before the program has taken its reports; in the others the last move
    // before the maximise is a small one, no longer than the frame's own margins (1 px sideways,
    // 20 px down, or back where it does not fit). The adjustment window opened for the first time
    // in its start moves twice, the second time by 40 px. A window as wide or as high as the work
    // area first moves 40 px off the work area's edge there (where the window manager may or may
    // not take it) and up to 25 px up or down from where it is (or sideways where it does not fit
    // in height), then back. In kCornerRound the dialog windows go to the work area's top left corner.
    void MoveAndLeave(const std::string& name, QWidget* window, int index) {
        SCOPED_TRACE(name);
        // mutter maximises a window as large as the work area as it maps it: a user takes it
        // back to its normal state first.
        if (MaximisedOnScreen(window)) {
            ASSERT_TRUE(MaximiseThroughWindowManager(window, false));
            ASSERT_TRUE(WaitFor([&] { return !MaximisedOnScreen(window) && !window->isMaximized() && FrameOf(window).shown; },
                                kWaitMs))
                << "the window manager un-maximises it: " << Seen(window);
        }
        const QRect frame = FrameOf(window).frame;
        const QSize room = work_.size() - frame.size();
        auto spot = [&](int room, int start, int step) {
            return room > 0 ? start + (step * (round_ + 1) + 29 * index) % (room + 1) : start;
        };
        QPoint target(spot(room.width(), work_.left(), 47), spot(room.height(), work_.top(), 31));
        const auto& corner = CornerWindows();
        if (round_ == kCornerRound && std::find(corner.begin(), corner.end(), name) != corner.end())
            target = work_.topLeft();
        // A step from `left` into the room there is for it, forward where it fits, else back.
        auto step = [](int step, int left, int room) { return left + step <= room ? step : left >= step ? -step : 0; };
        const bool at_once = round_ == kFirstMaximisedClose;
        // Where each move goes, and whether it goes off the work area's edge in the direction in
        // which the window does not fit.
        struct Step {
            QPoint to;
            bool off = false;
        };
        std::vector<Step> moves;
        if (round_ == kAdjustOpensFirst && name == "adjust") {
            moves.push_back({target});
            target += QPoint(step(40, target.x() - work_.left(), room.width()),
                             step(40, target.y() - work_.top(), room.height()));
        }
        const bool wide = room.width() <= 0;
        const bool high = room.height() <= 0;
        if (wide || high) {
            // Off the edge where it fills the work area, and elsewhere than where it is in the
            // other direction (the window manager may keep it at the edge).
            const QPoint at = moves.empty() ? frame.topLeft() : moves.back().to;
            QPoint off = target;
            if (wide) off.rx() += 40;
            if (high) off.ry() += 40;
            // A step of up to 25 px from `left` in the room there is (at least 1 px): back towards
            // the work area's start where there is room, else on, else as far as there is room.
            auto sideways = [](int left, int room) {
                const int step = std::min(25, room);
                return left >= step ? -step : left + step <= room ? step : room - left >= left ? room - left : -left;
            };
            if (wide && !high) off.setY(at.y() + sideways(at.y() - work_.top(), room.height()));
            if (high && !wide) off.setX(at.x() + sideways(at.x() - work_.left(), room.width()));
            moves.push_back({off, true});
        }
        moves.push_back({target});
        const bool maximise = close_maximised_ && MaximiseAllowed(window);
        if (maximise && !at_once)
            moves.push_back({target + QPoint(step(1, target.x() - work_.left(), room.width()),
                                             step(20, target.y() - work_.top(), room.height()))});
        Framed moved{frame, true};
        for (const Step& move_step : moves) {
            const QPoint& to = move_step.to;
            const QRect before = moved.frame;
            ASSERT_TRUE(Move(window, to));
            // The move has reached the window manager, and the window manager has carried it
            // out (or declined it); where the window fits, its frame gets to the place asked. In
            // the first maximised close the program takes none of the window manager's reports
            // of the move meanwhile: they come to it right before the maximise's.
            ASSERT_TRUE(XRequestsCarriedOut()) << "the X server answers";
            ASSERT_TRUE(WaitForWindowManager(ThisDisplay(), kWaitMs, !at_once));
            const bool landed = WaitFor(
                [&] {
                    moved = FrameOf(window);
                    return moved.shown && (wide || moved.frame.x() == to.x()) && (high || moved.frame.y() == to.y());
                },
                kWaitMs, !at_once);
            std::printf("  %-9s moved to (%d,%d), the frame is %s\n", name.c_str(), to.x(), to.y(),
                        Text(moved.frame).c_str());
            const std::string move = "moved to " + Text(to);
            ASSERT_TRUE(moved.shown) << move << ", the window is not shown framed: " << Seen(window);
            ASSERT_TRUE(landed) << move << ", the frame does not get there: " << Seen(window);
            // Off the edge, the window manager may take the frame there or keep it on the work
            // area; back at the edge, it covers the work area.
            ASSERT_TRUE(!wide || move_step.off || Covers(work_, moved.frame, Qt::Horizontal))
                << move << ", the frame does not cover the work area " << Text(work_) << " in width: " << Seen(window);
            ASSERT_TRUE(!high || move_step.off || Covers(work_, moved.frame, Qt::Vertical))
                << move << ", the frame does not cover the work area " << Text(work_) << " in height: " << Seen(window);
            // Each move leaves the frame elsewhere, but for one to where it already is (back at
            // the edge of a window that the window manager kept there as it was moved off).
            const bool there = !move_step.off && (wide ? Covers(work_, before, Qt::Horizontal) : before.x() == to.x()) &&
                               (high ? Covers(work_, before, Qt::Vertical) : before.y() == to.y());
            ASSERT_TRUE(there || moved.frame != before)
                << move << ", the frame is still where "
                << (&move_step == &moves.front() ? "the window opened" : "the move before left it") << ", "
                << Text(before);
        }
        after_[name] = {moved.frame, maximise, window->size()};
        if (maximise) {
            ASSERT_TRUE(MaximiseThroughWindowManager(window, true));
            ASSERT_TRUE(WaitFor([&] { return MaximisedAndSeen(window); }, kWaitMs))
                << "the window manager maximises it: " << Seen(window);
        }
    }

    // Opens a window and hands it to `use`; from inside its run when it runs modally.
    using Opener = std::function<void(const std::function<void(QWidget*)>& use)>;

    // A tool window: checked as it opens, moved, left and closed. In the start after the first
    // maximised close it is first closed as it opens, maximised, never shown restored: it
    // keeps the place it was left at for the opening after.
    void Handle(const std::string& name, int index, const Opener& open) {
        const auto was = before_.find(name);
        if (reopen_at_once_ && was != before_.end() && was->second.maximised) {
            open([&](QWidget* window) {
                ASSERT_NE(window, nullptr) << name << " opens";
                ASSERT_TRUE(WaitFor([&] { return FrameOf(window).shown || MaximisedOnScreen(window); }, kWaitMs))
                    << name << " shows";
                if (MaximisedOnScreen(window)) {
                    ASSERT_TRUE(WaitFor([&] { return window->isMaximized(); }, kWaitMs))
                        << name << " left maximised opens maximised";
                }
                ASSERT_TRUE(WaitFor([&] { return FrameOf(window).shown; }, kWaitMs))
                    << name << " shows framed: " << Seen(window);
                NoteWindow(window);
                ASSERT_NO_FATAL_FAILURE(Close(name, window));
            });
            if (::testing::Test::HasFatalFailure()) return;
        }
        open([&](QWidget* window) {
            ASSERT_NE(window, nullptr) << name << " opens";
            ASSERT_NO_FATAL_FAILURE(CheckOpening(name, window));
            CheckOpeningAtMinimum(name, window);
            ASSERT_NO_FATAL_FAILURE(MoveAndLeave(name, window, index));
            if (round_ == kFullHeightRound && name == full_height_) {
                const QRect frame = SizeThroughWindowManager(name, window, {Qt::Vertical, 0, false}, work_);
                if (::testing::Test::HasFailure()) return;
                after_[name] = {frame, false, window->size()};
                std::printf("  %-9s left %s\n", name.c_str(), Text(frame).c_str());
            }
            // In the starts that end minimised, the repeater-settings window is left open: it
            // goes with the program's end (minimised with the main window where the window
            // manager minimises a window's transients with it).
            if (EndOf(round_) != ::End::kClose && name == "repeater") return;
            const QSize minimum = window->minimumSize();
            if (round_ == kHiddenCloseRound && name == kHiddenCloseWindow)
                ASSERT_NO_FATAL_FAILURE(CloseHidden(name, window));
            else
                ASSERT_NO_FATAL_FAILURE(Close(name, window));
            ExpectStoredAtLeast(name, minimum);
        });
    }

    // The size that the window `name` stored as it closed is at least `minimum`, its minimum.
    static void ExpectStoredAtLeast(const std::string& name, const QSize& minimum) {
        indEnviron& env = *Environ();
        QSize stored(env.MdlImgWinWidth, env.MdlImgWinHeight);
        if (name != "image") {
            const stFormPosition* record = env.FindFormPosition(RecordName(name));
            ASSERT_NE(record, nullptr) << name << " stores its place as it closes";
            stored = QSize(record->Width, record->Height);
        }
        EXPECT_TRUE(stored.width() >= minimum.width() && stored.height() >= minimum.height())
            << name << " stored the size " << Text(stored) << ", below its minimum " << Text(minimum);
    }

    // Hides `window` through the window manager as HideOf says and waits until the X server no
    // longer shows it as the program reads a shown window; then the program closes it (as Esc
    // typed meanwhile does) before it has taken the window manager's reports of the hide: it
    // stores where it rests from the reports of before alone (under mutter, with those of the
    // shade taken, it does not). The desktop switched away from is shown again once the window
    // has closed.
    static void CloseHidden(const std::string& name, QWidget* window) {
        const std::optional<Hide> hide = HideOf(PlaceWindowManager());
        if (!hide) {
            Close(name, window);
            return;
        }
        SCOPED_TRACE(*hide == Hide::kShade ? "closed shaded" : "closed on a desktop not shown");
        ASSERT_TRUE(ProgramHasTakenEvents(window, kWaitMs)) << name << ": the program takes the window system's events";
        const int desktop = CurrentDesktop();
        const int other = desktop > 0 ? desktop - 1 : desktop + 1;
        if (*hide == Hide::kShade) {
            ASSERT_TRUE(ShadeThroughWindowManager(window));
        } else {
            ASSERT_GE(desktop, 0) << "the window manager names the desktop it shows";
            ASSERT_TRUE(SwitchDesktop(other));
        }
        ASSERT_TRUE(XRequestsCarriedOut()) << "the X server answers";
        ASSERT_TRUE(WaitForWindowManager(ThisDisplay(), kWaitMs, false));
        const bool hidden = WaitFor(
            [&] {
                return !ShownOnScreen(window) &&
                       (*hide == Hide::kShade ? XToolOutput(ThisDisplay(), "xprop",
                                                            {"-id", QString::number(window->winId()), "_NET_WM_STATE"})
                                                    .contains("_NET_WM_STATE_SHADED")
                                              : CurrentDesktop() == other);
            },
            kWaitMs, false);
        ASSERT_TRUE(hidden) << name << ": the window manager hides it: " << Seen(window) << "; desktop " << CurrentDesktop()
                            << ", "
                            << XToolOutput(ThisDisplay(), "xprop",
                                           {"-id", QString::number(window->winId()), "_NET_WM_DESKTOP"})
                                   .toStdString();
        QPointer<QWidget> form(window);
        form->close();
        ASSERT_TRUE(WaitFor([&] { return !form || !form->isVisible(); }, kWaitMs)) << name << " closes";
        if (*hide == Hide::kOtherDesktop) {
            ASSERT_TRUE(SwitchDesktop(desktop));
            QWidget* main = Environ()->View.MainForm;
            ASSERT_TRUE(WaitFor([&] { return CurrentDesktop() == desktop && main != nullptr && FrameOf(main).shown; },
                                kWaitMs))
                << "the window manager shows the desktop " << desktop << " again";
        }
    }

    static void Close(const std::string& name, QWidget* window) {
        ASSERT_TRUE(ProgramHasTakenEvents(window, kWaitMs)) << name << ": the program takes the window system's events";
        QPointer<QWidget> form(window);
        form->close();
        ASSERT_TRUE(WaitFor([&] { return !form || !form->isVisible(); }, kWaitMs)) << name << " closes";
    }

    // The whole start: the main window and the memory-channel window as the program opens
    // them, the other windows one after the other, the main window last; then the quit.
    int Run(TForm1& form) {
        ScriptedMessageBoxes boxes;  // what a box would ask (a missing radio) is answered
        indMain& main = *TheMain();
        indEnviron& env = *Environ();
        [&] {
            ASSERT_TRUE(work_.isValid()) << "no work area from the window manager";
            CheckStoredPlaces();
            ASSERT_NO_FATAL_FAILURE(CheckOpening("main", &form));

            // A bank's channel page: the memory-channel window floats beside it.
            main.ShowSheet("[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0");
            QWidget* floating = nullptr;
            ASSERT_TRUE(WaitFor(
                [&] {
                    floating = env.View.MchWindowForm ? FloatingWindowOf(env.View.MchWindowForm) : nullptr;
                    return floating && floating->isVisible();
                },
                kWaitMs))
                << "the memory-channel window floats";
            ASSERT_NO_FATAL_FAILURE(CheckOpening("channel", floating));
            CheckOpeningAtMinimum("channel", floating);
            ASSERT_NO_FATAL_FAILURE(MoveAndLeave("channel", floating, 1));  // closed by the quit

            // The tool windows as their commands open them; the auto-save list runs modally and
            // is used from inside its run.
            auto modeless = [](const std::function<QWidget*()>& make) -> Opener {
                return [make](const std::function<void(QWidget*)>& use) { use(make()); };
            };
            const cmcCellCapsule capsule;
            const Opener adjust = modeless([&] {
                main.ShowAdjustWindow();
                return env.View.AdjustWindowForm.data();
            });
            const Opener image = modeless([&] {
                main.ShowModelImageWindow(capsule);
                return env.View.ModelImageWindowForm.data();
            });
            const Opener repeater = modeless([&] {
                main.ShowRepeaterSetWindow(capsule, 25);
                return env.View.RepeaterWindowForm.data();
            });
            const Opener keyload = modeless([&] {
                main.ShowKeyLoadWindow(capsule);
                return env.View.KeyLoadWindowForm.data();
            });
            const Opener autosave = [&](const std::function<void(QWidget*)>& use) {
                QTimer::singleShot(0, &form, [&] {
                    QPointer<QWidget> list = env.View.AutoSaveListForm.data();
                    use(list);
                    if (list && list->isVisible()) list->close();
                });
                main.ShowAutoSaveList();
            };
            ASSERT_NO_FATAL_FAILURE(Handle("adjust", 2, adjust));
            ASSERT_NO_FATAL_FAILURE(Handle("image", 3, image));
            ASSERT_NO_FATAL_FAILURE(Handle("repeater", 4, repeater));
            ASSERT_NO_FATAL_FAILURE(Handle("autosave", 5, autosave));
            ASSERT_NO_FATAL_FAILURE(Handle("keyload", 6, keyload));

            if (!close_maximised_ && round_ > 0 && MaximiseAllowed(&form)) {
                // Maximised and restored through the window manager before its last move: the
                // restore is no place of the maximised window.
                SCOPED_TRACE("main maximised and restored");
                ASSERT_TRUE(MaximiseThroughWindowManager(&form, true));
                ASSERT_TRUE(WaitFor([&] { return MaximisedAndSeen(&form); }, kWaitMs)) << Seen(&form);
                ASSERT_TRUE(MaximiseThroughWindowManager(&form, false));
                ASSERT_TRUE(WaitFor([&] { return !MaximisedOnScreen(&form) && !form.isMaximized() && FrameOf(&form).shown; },
                                    kWaitMs))
                    << Seen(&form);
            }
            ASSERT_NO_FATAL_FAILURE(MoveAndLeave("main", &form, 0));
            ASSERT_TRUE(ProgramHasTakenEvents(&form, kWaitMs)) << "the program takes the window system's events";
            WriteLeft(LeftFile(home_), after_);
            ASSERT_NO_FATAL_FAILURE(End(form));
        }();
        if (form.isVisible() && !Signalled()) form.close();
        return 0;
    }

    // Set by the close-signal handler of the start.
    static bool& Signalled() {
        static bool signalled = false;
        return signalled;
    }

    // Ends the start as EndOf says: the main window minimised through the window manager and
    // the program ended by a signal or the window manager's close request; else closed (by Run).
    void End(QWidget& form) {
        const ::End end = EndOf(round_);
        if (end == ::End::kClose) return;
        SCOPED_TRACE("minimised, then ended");
        ASSERT_TRUE(MinimiseThroughWindowManager(&form));
        ASSERT_TRUE(WaitFor([&] { return MinimisedOnScreen(&form) && form.isMinimized(); }, kWaitMs))
            << "the window manager minimises the main window";
        ASSERT_TRUE(ProgramHasTakenEvents(&form, kWaitMs)) << "the program takes the window system's events";
        if (end == ::End::kCloseRequest) {
            ASSERT_TRUE(CloseThroughWindowManager(&form));
            ASSERT_TRUE(WaitFor([&] { return !form.isVisible(); }, kWaitMs)) << "the close request closes it";
            return;
        }
        ::kill(::getpid(), end == ::End::kTerm ? SIGTERM : SIGINT);
        ASSERT_TRUE(WaitFor([] { return Signalled(); }, kWaitMs)) << "the program takes the signal";
    }

private:
    QString home_;
    int round_;
    bool close_maximised_;
    bool reopen_at_once_;
    std::string full_height_;  // the window made as high as the work area in kFullHeightRound
    LeftPlaces before_;
    LeftPlaces after_;
    QRect work_;
};

TEST(RealWindowPlaceOnDisplay, OneStart) {
    const QString home = qEnvironmentVariable(kHomeVar);
    if (home.isEmpty()) GTEST_SKIP() << "runs on the display of RealWindowPlace";
    Scenario scenario(home, qEnvironmentVariableIntValue(kRoundVar));
    StartupOptions options;
    options.places = PlacesOf(home);
    options.program_folder = BinDir() + "/";
    options.run = [&](TForm1& form) { return scenario.Run(form); };
    // As the program's main() does; the signals caught whatever the test process was started
    // with (a job in the background of a shell ignores SIGINT).
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    ASSERT_TRUE(InstallCloseSignals([] {
        Scenario::Signalled() = true;
        EndProgramBySignal();
    }));
    EXPECT_EQ(RunProgram(options), 0);
    RemoveCloseSignals();
}

// ---- A main window sized near the work area's size, in the program's process ----

constexpr char kStepVar[] = "PQ_PLACE_STEP";

// One start: checks what the last start stored of the main window (where it left it), sizes
// the window as PQ_PLACE_STEP says, maximises it where asked, and notes where it left it.
int RunSizingStart(TForm1& form, const QString& home, const Sizing& sizing) {
    ScriptedMessageBoxes boxes;
    [&] {
        const QRect work = WorkArea();
        ASSERT_TRUE(work.isValid()) << "no work area from the window manager";
        LeftPlaces left = ReadLeft(Scenario::LeftFile(home));
        indEnviron& env = *Environ();
        if (const auto was = left.find("main"); was != left.end()) {
            SCOPED_TRACE("main left " + Text(was->second.frame) + (was->second.maximised ? " maximised" : ""));
            EXPECT_EQ(Text(QRect(env.MainLeft, env.MainTop, env.MainWidth, env.MainHeight)),
                      Text(QRect(was->second.frame.topLeft(), was->second.client)))
                << "the place and size stored";
        }
        // The program's event loop takes the window system's events as they come, as it does
        // while nothing else runs, until the window manager has framed the window: the program
        // may then see the window manager's frame window before the window manager has made it
        // the frame.
        QEventLoop loop;
        QTimer framed;
        QObject::connect(&framed, &QTimer::timeout, &loop, [&] {
            if (form.frameGeometry() != form.geometry()) loop.quit();
        });
        framed.start(5);
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_TRUE(WaitFor([&] { return FrameOf(&form).shown; }, kWaitMs)) << "the window shows framed: " << Seen(&form);
        NoteWindow(&form);
        QCoreApplication::processEvents();
        const auto maximised_in_a_direction = [&] {
            return XToolOutput(ThisDisplay(), "xprop", {"-id", QString::number(form.winId()), "_NET_WM_STATE"})
                .contains("_NET_WM_STATE_MAXIMIZED_");
        };
        // A window that the window manager does not maximise as it maps it opens where it was left.
        if (const auto was = left.find("main"); was != left.end() && !maximised_in_a_direction())
            ExpectBack(work, "main", &form, was->second);
        if (sizing.direction && maximised_in_a_direction()) {
            // A window manager may maximise a window nearly as large as the work area as it maps
            // it, in both directions (mutter) or in one (kwin_x11): a user sizing it takes it
            // back to its normal state first.
            ASSERT_TRUE(MaximiseThroughWindowManager(&form, false));
            ASSERT_TRUE(WaitFor([&] { return !maximised_in_a_direction() && !form.isMaximized() && FrameOf(&form).shown; },
                                kWaitMs))
                << "the window manager un-maximises it: " << Seen(&form);
        }
        if (sizing.direction) {
            const QRect frame = SizeThroughWindowManager("main", &form, sizing, work);
            if (::testing::Test::HasFailure()) return;
            left["main"] = {frame, sizing.maximise, form.size()};
        }
        std::printf("  main      left %s%s\n", Text(left["main"].frame).c_str(), sizing.maximise ? " maximised" : "");
        if (sizing.maximise) {
            ASSERT_TRUE(MaximiseThroughWindowManager(&form, true));
            ASSERT_TRUE(WaitFor([&] { return MaximisedAndSeen(&form); }, kWaitMs))
                << "the window manager maximises it: " << Seen(&form);
        }
        ASSERT_TRUE(ProgramHasTakenEvents(&form, kWaitMs)) << "the program takes the window system's events";
        if (sizing.direction) WriteLeft(Scenario::LeftFile(home), left);
    }();
    form.close();
    return 0;
}

TEST(RealWindowPlaceOnDisplay, OneSizing) {
    const QString home = qEnvironmentVariable(kHomeVar);
    if (home.isEmpty()) GTEST_SKIP() << "runs on the display of RealWindowPlace";
    const Sizing sizing = Sizing::From(qEnvironmentVariable(kStepVar));
    StartupOptions options;
    options.places = PlacesOf(home);
    options.program_folder = BinDir() + "/";
    options.run = [&](TForm1& form) { return RunSizingStart(form, home, sizing); };
    EXPECT_EQ(RunProgram(options), 0);
}

// ---- In the test process ----

// Takes the record of the window `record` out of the settings file of the user at `home`.
bool ForgetRecord(const QString& home, const std::string& record) {
    QFile file(home + "/config/PQ6110K/settings.conf");
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    file.close();
    QStringList kept;
    const QString prefix = QString::fromStdString("\"" + record + "_");
    for (const QString& line : lines)
        if (!line.startsWith(prefix, Qt::CaseInsensitive)) kept.push_back(line);
    if (kept.size() == lines.size() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(kept.join('\n').toUtf8()) >= 0;
}

// Runs the start `test` of RealWindowPlaceOnDisplay on the session's display for the user at
// `home`, with `vars` in its environment besides the session's, and prints where it left each
// window and where each came back; `what` names the start in the output.
void RunStart(const XSession& x, const QString& home, const QString& window_manager, const char* test,
              const std::map<QString, QString>& vars, const std::string& what) {
    QElapsedTimer took;
    took.start();
    QProcessEnvironment env = x.UserEnvironment(home);
    env.insert(kHomeVar, home);
    env.insert("PQ_PLACE_WINDOW_MANAGER", window_manager);
    for (const auto& [name, value] : vars) env.insert(name, value);
    QProcess program;
    x.StartTestProgram(program, env, {QStringLiteral("--gtest_filter=RealWindowPlaceOnDisplay.") + test});
    ASSERT_TRUE(program.waitForStarted(kWaitMs));
    // Long enough for a start whose windows fail to come back, each after a wait of kWaitMs.
    const testing::AssertionResult ended = x.WaitForEnd(program, 10 * kWaitMs);
    if (!ended) std::cout << program.readAll().toStdString();
    ASSERT_TRUE(ended);
    const std::string output = program.readAll().toStdString();
    const bool passed = program.exitCode() == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos;
    if (!passed) std::cout << output;
    std::printf("%s %s: %lld ms\n", qPrintable(window_manager), what.c_str(), static_cast<long long>(took.elapsed()));
    ASSERT_TRUE(passed) << "the start's windows came back where they were left";
    // The next start only once the window manager has let go of this one's windows.
    std::vector<int64_t> windows, frames;
    for (const QString& line : QString::fromStdString(output).split('\n')) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        if (line.startsWith("  window ") && f.size() == 3) {
            windows.push_back(f[1].toLongLong());
            frames.push_back(f[2].toLongLong());
        }
    }
    ASSERT_TRUE(WaitForRelease(env, windows, frames, kWaitMs));
    // Where each window was moved, where it was left and where it came back.
    for (const QString& line : QString::fromStdString(output).split('\n'))
        if (line.startsWith("  ") && (line.contains(" left ") || line.contains(" moved to ") || line.contains(" sized to ")))
            std::printf("%s\n", qPrintable(line));
}

// The starts one after the other on a screen of `screen` pixels; the records below the minimum
// have the size `below_size`, the maximised records off the screen the place `off_screen`;
// `full_height` names the window made as high as the work area in kFullHeightRound (none if
// empty).
void StartAfterStart(const QString& window_manager, const QSize& screen, const QSize& below_size,
                     const QPoint& off_screen, const QString& full_height = QString()) {
    XSession x(screen, window_manager);
    ASSERT_TRUE(x.Ready()) << x.Error();
    QTemporaryDir dir;
    const QString home = dir.path() + "/home";
    {
        // The first start's question answered before; the memory-channel window undocked.
        indEnviron seed(kAppMutexName, kAppSettingsKey, kAppSettingsKey, PlacesOf(home));
        seed.ModelOptionInit = 1;
        seed.MchWinWanted = 1;
        seed.FloatingCheck = 1;
        const QPoint channel = BelowMinimumAt().at("channel");
        seed.StoreFormPosition("GI_Sheet_None", channel.x(), channel.y(), 0, 0, 0, 0, 0, 0, 0, 0);
        const QPoint adjust = BelowMinimumAt().at("adjust");
        seed.StoreFormPosition(iuiWinAd::kSheetKey, adjust.x(), adjust.y(), below_size.width(),
                               below_size.height(), 0, 0, 0, 0, 0, 0);
    }
    for (int round = 0; round < kRounds; ++round) {
        const bool maximised = ClosesMaximised(round);
        SCOPED_TRACE("start " + std::to_string(round) + (maximised ? ", closed maximised" : ""));
        if (round == kMaximisedBelowMinimum) {
            // The memory-channel window left maximised, its record below its minimum; the
            // adjustment, repeater-settings and auto-save list windows left maximised, their
            // normal places off the screen. (Only those the window manager did maximise: not
            // every one maximises a tool window, and a window it does not offer to maximise could
            // not be taken back from the maximised state there.)
            ASSERT_TRUE(ClosesMaximised(round - 1));
            const QPoint channel = kMaximisedBelowMinimumAt;
            const QSize off_size(400, 300);
            LeftPlaces left = ReadLeft(Scenario::LeftFile(home));
            const auto was_maximised = [&left](const char* name) {
                const auto it = left.find(name);
                return it != left.end() && it->second.maximised;
            };
            {
                indEnviron seed(kAppMutexName, kAppSettingsKey, kAppSettingsKey, PlacesOf(home));
                if (was_maximised("channel")) {
                    seed.StoreFormPosition("GI_Sheet_None", channel.x(), channel.y(), below_size.width(),
                                           below_size.height(), 0, 0, 0, 0, 2, 0);
                    left["channel"] = {QRect(channel, below_size), true, QSize(), true};
                }
                for (const char* name : {"adjust", "repeater", "autosave"}) {
                    if (!was_maximised(name)) continue;
                    seed.StoreFormPosition(Scenario::RecordName(name), off_screen.x(), off_screen.y(),
                                           off_size.width(), off_size.height(), 0, 0, 0, 0, 2, 0);
                    left[name] = {QRect(off_screen, off_size), true, off_size, true};
                }
            }
            ASSERT_NO_FATAL_FAILURE(WriteLeft(Scenario::LeftFile(home), left));
        }
        if (round == kAdjustOpensFirst) {
            // The adjustment window's record gone: it opens as for the first time in this start.
            ASSERT_TRUE(ClosesMaximised(round));
            ASSERT_TRUE(ForgetRecord(home, Scenario::RecordName("adjust")));
            LeftPlaces left = ReadLeft(Scenario::LeftFile(home));
            left.erase("adjust");
            ASSERT_NO_FATAL_FAILURE(WriteLeft(Scenario::LeftFile(home), left));
        }
        ASSERT_NO_FATAL_FAILURE(RunStart(x, home, window_manager, "OneStart",
                                         {{kRoundVar, QString::number(round)}, {kFullHeightVar, full_height}},
                                         "start " + std::to_string(round) + (maximised ? ", closed maximised" : "")));
    }
}

class RealWindowPlace : public ::testing::TestWithParam<std::string> {};

TEST_P(RealWindowPlace, WindowsComeBackWhereTheyWereLeftOnASmallScreen) {
    StartAfterStart(QString::fromStdString(GetParam()), QSize(800, 600), QSize(0, 0), QPoint(99999, 99999),
                    QStringLiteral("autosave"));
}

TEST_P(RealWindowPlace, WindowsComeBackWhereTheyWereLeftOnALargeScreen) {
    StartAfterStart(QString::fromStdString(GetParam()), QSize(1280, 1024), QSize(-400, -300), QPoint(1100, 900));
}

// The starts of `sizings` one after the other on a screen of `screen` pixels, each checking what
// the one before stored of the main window, and a last start that only checks it.
void SizeAfterSize(const QString& window_manager, const QSize& screen, const std::vector<Sizing>& sizings) {
    XSession x(screen, window_manager, XSession::Processors::kAll);
    ASSERT_TRUE(x.Ready()) << x.Error();
    QTemporaryDir dir;
    const QString home = dir.path() + "/home";
    {
        indEnviron seed(kAppMutexName, kAppSettingsKey, kAppSettingsKey, PlacesOf(home));
        seed.ModelOptionInit = 1;
    }
    std::vector<Sizing> starts = sizings;
    starts.push_back(Sizing{});
    for (size_t i = 0; i < starts.size(); ++i) {
        const std::string what = "start " + std::to_string(i) + " (" + starts[i].Text().toStdString() + ")";
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(
            RunStart(x, home, window_manager, "OneSizing", {{kStepVar, starts[i].Text()}}, what));
    }
}

// A main window sized in one step so that its frame ends a few pixels short of the work area's
// height or width, then maximised and closed, stores the place and size it had: short of the
// work area, it covers it in no direction, whatever invisible borders the window manager's frame
// window holds round its frame (mutter, marco, metacity).
TEST_P(RealWindowPlace, AWindowNearlyFillingTheWorkAreaKeepsItsSizeAtAMaximisedClose) {
    SizeAfterSize(QString::fromStdString(GetParam()), QSize(1280, 1024),
                  {{Qt::Vertical, 1, true}, {Qt::Vertical, 10, true}, {Qt::Horizontal, 1, true}, {Qt::Vertical, 5, true}});
}

// A main window sized to fill the work area's height, closed, then maximised and closed at each
// later start, keeps its place: it never walks by the invisible borders round its frame.
TEST_P(RealWindowPlace, AWindowFillingTheWorkAreaInHeightStaysWhereItIsAtEachMaximisedClose) {
    if (GetParam() != "mutter" && GetParam() != "marco" && GetParam() != "metacity")
        GTEST_SKIP() << "window managers with invisible borders";
    std::vector<Sizing> sizings = {{Qt::Vertical, 0, false}};
    sizings.insert(sizings.end(), 10, Sizing{std::nullopt, 0, true});
    SizeAfterSize(QString::fromStdString(GetParam()), QSize(1280, 1024), sizings);
}

// On a small screen a main window nearly as large as the work area, closed, then at each later
// start closed maximised (mutter maximises such a window as it maps it: it is never seen in its
// normal state there), keeps the place and size it had.
TEST_P(RealWindowPlace, AWindowNearlyAsLargeAsTheScreenKeepsItsPlaceAtAMaximisedClose) {
    SizeAfterSize(QString::fromStdString(GetParam()), QSize(800, 600),
                  {{Qt::Vertical, 30, false}, {std::nullopt, 0, true}, {std::nullopt, 0, true}});
}

std::vector<std::string> WindowManagerNames() {
    std::vector<std::string> names;
    for (const QString& name : WindowManagers()) names.push_back(name.toStdString());
    return names;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RealWindowPlace, ::testing::ValuesIn(WindowManagerNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
