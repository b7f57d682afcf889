// A private X session for tests of key handling that depends on the window system: a virtual
// X server (Xvfb) on a display number that it picks itself among the free ones, so test
// processes side by side never share a display, and a window manager on it (openbox unless a
// test names another of WindowManagers()). Keys
// typed there with xdotool go through the server's own keyboard handling, auto-repeat
// included (660 ms delay, 25 repeats a second, set here so that the server's defaults do not
// matter). Both programs end with the object, or with the test process should it die.
//
// The session's programs, and the program that a test runs on the display, share one
// processor (one that the test may use): as on a loaded machine, the window then often
// handles a key's release before the X server's next event is queued, which is how key
// repeats reach a window unflagged. PQ_TEST_X_ALL_CORES=1 in the environment lets them run on
// every processor the test may use.
//
// PQ_TEST_X_FACE in the environment names a face (such as "DejaVu Sans", the default face of a
// plain Debian desktop) that every program on the display prefers for sans-serif, the window
// manager among them; a test program run there checks as it starts that the face is in force.
//
// The screen is read from the frame-buffer file that the server keeps up to date (-fbdir), so a
// test sees the pixels a user would.
//
// An X client on Linux (libxcb 1.15, and Xlib through it) reaches ":n" by the abstract socket
// "@/tmp/.X11-unix/Xn" first and by the socket file only where no server holds that name; it
// takes no socket path for a display. Abstract names are shared by every root and container in
// the machine's network namespace, though each may have a /tmp of its own; so the server listens
// on both, and the abstract name keeps its number from every other server there (with -displayfd
// Xvfb keeps no lock file, and its socket file replaces one left at the path). The session is
// ready once a connection made as its clients make it reaches the server's own process; where it
// reaches another, the server is started again, three starts in all.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
struct xcb_connection_t;

// The window managers a session can run, by the names of their programs: openbox (LXDE and
// LXQt), mutter (GNOME on Xorg), xfwm4 (Xfce), icewm, fluxbox, metacity, marco (MATE) and
// kwin_x11 (KDE Plasma).
QStringList KnownWindowManagers();
// The window managers that the tests which try more than one run under: openbox, mutter, xfwm4
// and icewm, unless PQ_TEST_WINDOW_MANAGERS in the environment names others (apart by blanks;
// scripts/realx-wms).
QStringList WindowManagers();

class XSession {
public:
    // The processors of the session's programs: one they share (as described above), or every
    // one the test may use, as on a desktop, where a program takes the window manager's events
    // while the window manager is still at work on its window.
    enum class Processors { kOne, kAll };

    // A screen of `screen` pixels (1024x768 unless a test needs another size) under the window
    // manager `window_manager` (one of KnownWindowManagers()).
    explicit XSession(const QSize& screen = QSize(1024, 768), const QString& window_manager = QStringLiteral("openbox"),
                      Processors processors = Processors::kOne);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool Ready() const { return error_.empty(); }
    // Why the session could not be started, with the last lines that the server and the window
    // manager wrote.
    const std::string& Error() const { return error_; }
    // ":n".
    const QString& Display() const { return display_; }
    // The process of the session's X server; 0 once it has ended.
    qint64 ServerProcess() const { return server_.processId(); }
    // Ends the window manager and every process of its group at once (SIGKILL), as a window
    // manager that crashes ends: for tests of what sees it gone.
    void KillWindowManager();
    // The environment of a program that is to run on the display: the test's own with the
    // display, the xcb platform, a runtime folder of the session's, no D-Bus session bus and
    // no strict string checks of AddressSanitizer (the X keyboard library trips them).
    QProcessEnvironment Environment() const;
    // Environment() for a user whose home is `home`: its runtime folder (made, the user's own),
    // settings under config/ and notes under cache/ there.
    QProcessEnvironment UserEnvironment(const QString& home) const;
    // For QProcess::setChildProcessModifier of a program that is to run on the display: it
    // ends with the test process and runs on the session's processor.
    std::function<void()> ProgramSetup() const;
    // Starts this test program again on the display, in `env` (Environment() with the caller's
    // additions) less the running test's shard, filter and output settings, so that it runs
    // just what `args` name; its output and errors are merged.
    void StartTestProgram(QProcess& process, QProcessEnvironment env, const QStringList& args) const;
    // The screen as the server holds it now (a null image when it cannot be read).
    QImage Screen() const;
    // Runs xdotool with these arguments on the display; true when it ended with status 0.
    bool XDo(const QStringList& args) const;
    // The output of an X tool run on the display (XToolOutput).
    QString Output(const QString& tool, const QStringList& args) const;
    // The window manager's frame round the window `id` on the display (XFrameOf).
    QRect FrameOf(int64_t id) const;
    // Waits up to `ms` until the window whose title matches `name` (a regular expression, as
    // xdotool's --name takes it) holds the keyboard's input focus: keys typed after that reach
    // it. A failure names the window waited for and the one that held the focus.
    testing::AssertionResult WaitForFocus(const QString& name, int ms) const;
    // The same for the window `id`.
    testing::AssertionResult WaitForFocus(int64_t id, int ms) const;
    // Waits up to `ms` until `program`, run on the display, has ended. A failure names the
    // windows still shown on the display (title and state) and the file that a screenshot of
    // the display was written to.
    testing::AssertionResult WaitForEnd(QProcess& program, int ms) const;

private:
    bool StartServer(const QSize& screen);
    // Empty where a client of the display reaches the session's own server; else what it
    // reaches.
    std::string OtherServer();
    // Ends the start with `what` as the error, followed by the last lines that the server and
    // the window manager wrote (their files go with the session's folder).
    void Fail(const std::string& what);
    bool StartWindowManager(const QString& name);
    bool SettleKeyboard();
    static void Stop(QProcess& process);
    // Ends `process` and every process of its group (it leads one of its own).
    static void StopGroup(QProcess& process);

    QTemporaryDir dir_;
    QProcess server_;
    QProcess window_manager_;
    QString display_;
    QString window_manager_name_;
    QProcessEnvironment face_;  // what makes the programs prefer PQ_TEST_X_FACE
    std::string error_;
    int cpu_ = -1;  // the processor of the session; -1: all the test may use
};

// For tests of the session itself: while one lives, a session's check of the server that its
// clients reach (as it starts) connects to the display that `reach` gives for the session's own
// display, in place of that display, as if the session's clients reached that display's server.
class XSessionClientsReach {
public:
    explicit XSessionClientsReach(std::function<QString(const QString& display)> reach);
    ~XSessionClientsReach();
    XSessionClientsReach(const XSessionClientsReach&) = delete;
    XSessionClientsReach& operator=(const XSessionClientsReach&) = delete;
};

// Waits until `done` holds or `ms` have passed, letting the test's own event loop run meanwhile
// unless `take_events` is false (it then takes none of the events that come).
bool WaitFor(const std::function<bool()>& done, int ms, bool take_events = true);

// The output of an X tool (xwininfo, xprop, xdotool) run in `env`, which names the display;
// empty when it failed.
QString XToolOutput(const QProcessEnvironment& env, const QString& tool, const QStringList& args);
// The number after `label` in xwininfo's output; -1 when there is none.
int64_t XInfoNumber(const QString& info, const QString& label);
// The top-level window that holds the window `id`: the window manager's frame window round a
// managed window (the window itself while it has none); -1 when there is no such window.
int64_t XTopLevelOf(const QProcessEnvironment& env, int64_t id);
// The window manager's frame round the window `id` on the screen: as the window manager
// declares it round the window (_NET_FRAME_EXTENTS), which is where a program's move puts it;
// where it declares none, the top-level window that holds it. (mutter's frame window holds
// invisible resize borders round the frame it declares.)
QRect XFrameOf(const QProcessEnvironment& env, int64_t id);
// The rectangle on the screen of the window `id` itself, its border included.
QRect XWindowRect(const QProcessEnvironment& env, int64_t id);
// The window that holds the keyboard's input focus, as xdotool's getwindowfocus names it (a
// program's own top-level window, not the window manager's frame round it), and its title;
// id -1 when it cannot be read.
struct XFocus {
    int64_t id = -1;
    QString name;
};
XFocus XFocusedWindow(const QProcessEnvironment& env);

// Why no window manager runs on the display of `env` (the root window names no check window of
// one, _NET_SUPPORTING_WM_CHECK, or that window is gone or does not name itself back); empty where
// one does.
std::string NoWindowManager(const QProcessEnvironment& env);
// Waits up to `ms` until the window manager on the display of `env` has handled every request
// and event that reached it before the call: it is asked to size a top-level window of the
// call's own that is never shown (a configure request, which the window manager redirects and
// carries out in turn, after what came before). A move, a size or a state that a program or a
// pager asked for is then carried out, or the window manager declined it. With `take_events`
// false this program's own event loop does not run meanwhile: it takes none of the events that
// the X server sends it. It fails where no window manager runs on the display, before the
// request or after it (the X server carries the request out itself where none redirects it):
// the root window names no check window (_NET_SUPPORTING_WM_CHECK), or that window is gone (it
// goes with the window manager's connection) or does not name itself back.
testing::AssertionResult WaitForWindowManager(const QProcessEnvironment& env, int ms, bool take_events = true);
// Returns once the X server has carried out every request that this program (on the xcb
// platform) sent it before the call: a round trip on its own connection, which takes none of the
// events that come meanwhile. A move or a message to the window manager has then reached the
// window manager. False where the server did not answer.
bool XRequestsCarriedOut();
// Waits up to `ms` until the program that shows the window `window` on the display of `env` has
// taken every event that the X server sent it before the call, and the window manager has
// handled what the program asked of it in answer: the program answers the window manager's ping
// (_NET_WM_PING) in its event loop, after what came before, and the window manager is then
// waited for (WaitForWindowManager); twice, for what the program did after the events it took.
testing::AssertionResult WaitForProgram(const QProcessEnvironment& env, int64_t window, int ms);
// Waits up to `ms` until the window manager on the display of `env` has let go of the windows
// `windows` of a program that has ended: none of them is in its list of managed windows
// (_NET_CLIENT_LIST) and the frame windows it held them in, `frames`, are gone. Until then it may
// still act on a window id that a program started next has been given again.
testing::AssertionResult WaitForRelease(const QProcessEnvironment& env, const std::vector<int64_t>& windows,
                                        const std::vector<int64_t>& frames, int ms);
// A round trip through the X server to this program (on the xcb platform): a property changed
// on `window` as it is made comes back to the program after every event that the server sent it
// before (the server keeps its events in order). Once the program has taken it in its event loop,
// keys typed and the window manager's reports sent before have been handled.
class XEventsTaken {
public:
    explicit XEventsTaken(const QWidget* window);
    ~XEventsTaken();
    XEventsTaken(const XEventsTaken&) = delete;
    XEventsTaken& operator=(const XEventsTaken&) = delete;
    bool Taken() const;

private:
    struct Filter;
    std::unique_ptr<Filter> filter_;
};
// Waits up to `ms` until this program has taken every event that the X server sent it before
// the call (XEventsTaken), then runs what they posted.
bool ProgramHasTakenEvents(const QWidget* window, int ms);
// The atom of `name` on the server of `connection` (0, None, where the server gives none).
uint32_t XAtomNamed(xcb_connection_t* connection, const char* name);
// This program's own X connection; null on another window system.
xcb_connection_t* ProgramXConnection();
