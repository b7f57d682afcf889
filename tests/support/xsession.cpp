#include "tests/support/xsession.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMargins>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifdef PQ_HAVE_XCB
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include "tests/support/desktopfaces.h"
#include "tests/support/selfrun.h"

namespace {

// Limits of waits that end as soon as the program is ready; only a broken set-up reaches them.
constexpr int kStartLimitMs = 30000;
// The same for the server's display number and the window manager's coming up, waits that also
// end at once where the program ends. Their start-up is work of the session's one processor
// (Mesa's set-up and xkbcomp in Xvfb, mutter's compositor), which other sessions may share: on a
// loaded machine some took more than 30 s.
constexpr int kProgramStartLimitMs = 300000;

// The number of lines of the server's and the window manager's output that a failure to start
// quotes.
constexpr int kLogLines = 20;

// The last `count` lines of the file `path`, each indented, or what stands for none.
std::string LastLines(const QString& path, int count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return " (no file)";
    const QStringList lines =
        QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) return " (nothing)";
    std::string text;
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - count); i < lines.size(); ++i)
        text += "\n    " + lines[i].left(300).toStdString();
    return text;
}

// Whether `process` has ended. Its state alone does not tell until the event loop has run.
bool Ended(QProcess& process) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(0);
}

#ifdef PQ_HAVE_XCB
xcb_connection_t* ConnectTo(const QProcessEnvironment& env);
#endif

// How a window manager is started: its program and arguments, whether it needs a D-Bus session
// bus of its own (it is then run under dbus-run-session), and whether it takes the first key
// typed for a change of the keyboard map (SettleKeyboard).
struct WindowManagerStart {
    const char* name;
    QStringList arguments;
    bool session_bus;
    bool settle_keyboard;
};

const std::vector<WindowManagerStart>& WindowManagerStarts() {
    static const std::vector<WindowManagerStart> starts = {
        {"openbox", {QStringLiteral("--sm-disable")}, false, true},
        {"mutter", {QStringLiteral("--x11"), QStringLiteral("--replace")}, true, false},
        {"xfwm4", {QStringLiteral("--compositor=off")}, true, false},
        {"icewm", {}, false, false},
        {"fluxbox", {}, false, false},
        {"metacity", {QStringLiteral("--replace")}, true, false},
        {"marco", {QStringLiteral("--replace")}, true, false},
        {"kwin_x11", {QStringLiteral("--replace")}, true, false},
    };
    return starts;
}

}  // namespace

// Every window manager
// of the desktops names a check window of its own on the root window once it manages the screen
// (_NET_SUPPORTING_WM_CHECK), and the check window names itself back; the window goes with the
// window manager's connection to the server, while the name on the root may stay.
std::string NoWindowManager(const QProcessEnvironment& env) {
    const std::string on = " on " + env.value(QStringLiteral("DISPLAY")).toStdString();
#ifdef PQ_HAVE_XCB
    xcb_connection_t* connection = ConnectTo(env);
    if (connection == nullptr) return "no X server answers" + on;
    const xcb_atom_t atom = XAtomNamed(connection, "_NET_SUPPORTING_WM_CHECK");
    // The window that `window` names in the property; 0 for none, -1 where `window` is gone.
    const auto named = [&](xcb_window_t window) -> int64_t {
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, atom, XCB_ATOM_WINDOW, 0, 1), &error);
        std::free(error);
        if (reply == nullptr) return -1;
        const int64_t value = reply->format == 32 && xcb_get_property_value_length(reply) == 4
                                  ? *static_cast<const uint32_t*>(xcb_get_property_value(reply))
                                  : 0;
        std::free(reply);
        return value;
    };
    const int64_t check =
        atom == XCB_ATOM_NONE ? 0 : named(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
    const int64_t back = check > 0 ? named(static_cast<xcb_window_t>(check)) : 0;
    xcb_disconnect(connection);
#else
    const auto named = [&](const QStringList& which) {
        return XInfoNumber(XToolOutput(env, QStringLiteral("xprop"),
                                       which + QStringList{QStringLiteral("_NET_SUPPORTING_WM_CHECK")}),
                           QStringLiteral("window id #"));
    };
    const int64_t check = named({QStringLiteral("-root")});
    const int64_t back = check > 0 ? named({QStringLiteral("-id"), QString::number(check)}) : 0;
#endif
    if (check <= 0)
        return "the root window names no window manager's check window (_NET_SUPPORTING_WM_CHECK)" + on;
    if (back == check) return {};
    const std::string window = "the window manager's check window " + std::to_string(check) +
                               " that the root window names (_NET_SUPPORTING_WM_CHECK)" + on;
    if (back < 0) return window + " is gone: the window manager has ended";
    return window + " names " + (back == 0 ? std::string("no window") : "window " + std::to_string(back)) +
           " back, not itself";
}

QStringList KnownWindowManagers() {
    QStringList names;
    for (const WindowManagerStart& start : WindowManagerStarts()) names << QString::fromLatin1(start.name);
    return names;
}

QStringList WindowManagers() {
    const QString chosen = qEnvironmentVariable("PQ_TEST_WINDOW_MANAGERS").simplified();
    if (!chosen.isEmpty()) return chosen.split(QLatin1Char(' '));
    return {QStringLiteral("openbox"), QStringLiteral("mutter"), QStringLiteral("xfwm4"), QStringLiteral("icewm")};
}

XSession::XSession(const QSize& screen, const QString& window_manager, Processors processors)
    : window_manager_name_(window_manager) {
    if (!dir_.isValid() || !QDir().mkpath(dir_.filePath(QStringLiteral("runtime")))) {
        error_ = "no temporary folder for the X session";
        return;
    }
    // A runtime folder as the programs want it: the user's own.
    QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (const QString face = qEnvironmentVariable("PQ_TEST_X_FACE").trimmed(); !face.isEmpty()) {
        if (!PreferFaceIn(face_, face, dir_.filePath(QStringLiteral("fonts.conf")))) {
            error_ = "no fontconfig file for " + face.toStdString();
            return;
        }
    }
    if (processors == Processors::kOne && !qEnvironmentVariableIsSet("PQ_TEST_X_ALL_CORES")) {
        cpu_ = ::sched_getcpu();
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (cpu_ < 0 || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(cpu_, &allowed))
            cpu_ = -1;
    }
    if (StartServer(screen) && StartWindowManager(window_manager)) {
        for (const WindowManagerStart& start : WindowManagerStarts())
            if (window_manager == QLatin1String(start.name) && start.settle_keyboard) SettleKeyboard();
    }
}

void XSession::StartTestProgram(QProcess& process, QProcessEnvironment env, const QStringList& args) const {
    StartTestProgramAgain(process, std::move(env), args, ProgramSetup());
}

std::function<void()> XSession::ProgramSetup() const {
    const int cpu = cpu_;
    // Runs in the forked child: only calls that are safe there.
    return [cpu] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (cpu >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            ::sched_setaffinity(0, sizeof one, &one);
        }
    };
}

XSession::~XSession() {
    StopGroup(window_manager_);
    Stop(server_);
}

void XSession::KillWindowManager() {
    const qint64 group = window_manager_.processId();
    if (group <= 0) return;
    ::kill(static_cast<pid_t>(-group), SIGKILL);
    window_manager_.waitForFinished(5000);
}

void XSession::StopGroup(QProcess& process) {
    const qint64 group = process.processId();
    if (group <= 0) return;
    ::kill(static_cast<pid_t>(-group), SIGTERM);
    if (!process.waitForFinished(5000)) process.waitForFinished(0);
    // What is left of the group (the bus and its helpers) ends now.
    ::kill(static_cast<pid_t>(-group), SIGKILL);
    process.waitForFinished(5000);
}

void XSession::Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool XSession::StartServer(const QSize& screen) {
    // Where a client of the display reaches another server than the one started, the server is
    // started again (the next one takes a number whose abstract name no server holds), three
    // starts in all.
    for (int start = 1;; ++start) {
        // The server writes the display number it took to a pipe once clients can connect.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            error_ = "no pipe for the X server's display number";
            return false;
        }
        const int write_end = fds[1];
        server_.setProgram(QStringLiteral("Xvfb"));
        // Not "-nolisten local": the abstract socket is what keeps the number the server's own.
        server_.setArguments({QStringLiteral("-displayfd"), QString::number(write_end),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
                              QStringLiteral("-fbdir"), dir_.path(), QStringLiteral("-ardelay"),
                              QStringLiteral("660"), QStringLiteral("-arinterval"), QStringLiteral("40")});
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.setStandardOutputFile(dir_.filePath(QStringLiteral("xvfb.log")), QIODevice::Append);
        server_.setChildProcessModifier([write_end, setup = ProgramSetup()] {
            ::fcntl(write_end, F_SETFD, 0);  // the server inherits the pipe's write end
            setup();
        });
        server_.start();
        ::close(write_end);
        const bool started = server_.waitForStarted(kStartLimitMs);

        std::string number;
        bool closed = false;  // the server closed the pipe without a number: it ended
        QElapsedTimer timer;
        timer.start();
        while (started && timer.elapsed() < kProgramStartLimitMs &&
               (number.empty() || number.back() != '\n')) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1) {
                closed = true;
                break;
            }
            number += c;
        }
        ::close(fds[0]);
        if (number.size() < 2 || number.back() != '\n') {
            if (!started)
                Fail("the X server (Xvfb) did not start");
            else if (closed)
                Fail("the X server (Xvfb) gave no display number: it ended");
            else
                Fail("the X server (Xvfb) gave no display number within " +
                     std::to_string(kProgramStartLimitMs / 1000) + " s");
            return false;
        }
        number.pop_back();
        display_ = QStringLiteral(":") + QString::fromStdString(number);
        const std::string other = OtherServer();
        if (other.empty()) return true;
        if (start == 3 || Ended(server_)) {
            Fail(other);
            return false;
        }
        Stop(server_);
    }
}

namespace {
std::function<QString(const QString&)> clients_reach;  // XSessionClientsReach's, while one lives
}  // namespace

XSessionClientsReach::XSessionClientsReach(std::function<QString(const QString& display)> reach) {
    clients_reach = std::move(reach);
}

XSessionClientsReach::~XSessionClientsReach() {
    clients_reach = nullptr;
}

std::string XSession::OtherServer() {
#ifdef PQ_HAVE_XCB
    QProcessEnvironment env = Environment();
    if (clients_reach) env.insert(QStringLiteral("DISPLAY"), clients_reach(display_));
    xcb_connection_t* connection = ConnectTo(env);
    if (connection == nullptr) return "no X server answers on " + display_.toStdString();
    // The process at the other end of the socket: the server's own pid where it is the
    // session's.
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool known =
        ::getsockopt(xcb_get_file_descriptor(connection), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    xcb_disconnect(connection);
    const qint64 own_pid = server_.processId();  // 0 once it has ended
    if (known && peer.pid > 0 && peer.pid == own_pid) return {};
    const std::string own = own_pid > 0 && !Ended(server_)
                                ? "the session's own (process " + std::to_string(own_pid) + ")"
                                : std::string("the session's own, which has ended");
    // A process of another PID namespace shows as 0.
    if (!known || peer.pid <= 0)
        return display_.toStdString() + " reaches an X server whose process is out of sight, not " + own;
    QFile command(QStringLiteral("/proc/%1/cmdline").arg(peer.pid));
    const QByteArray line =
        command.open(QIODevice::ReadOnly) ? command.readAll().replace('\0', ' ').trimmed() : QByteArray();
    return display_.toStdString() + " reaches another X server (process " + std::to_string(peer.pid) + ": " +
           line.left(200).toStdString() + ") than " + own;
#else
    return {};
#endif
}

void XSession::Fail(const std::string& what) {
    error_ = what;
    error_ += "\nthe X server's output:" + LastLines(dir_.filePath(QStringLiteral("xvfb.log")), kLogLines);
    error_ += "\nthe window manager's output:" +
              LastLines(dir_.filePath(QStringLiteral("window-manager.log")), kLogLines);
}

bool XSession::StartWindowManager(const QString& name) {
    const WindowManagerStart* start = nullptr;
    for (const WindowManagerStart& known : WindowManagerStarts())
        if (name == QLatin1String(known.name)) start = &known;
    const std::string called = "the window manager (" + name.toStdString() + ")";
    if (start == nullptr) {
        Fail(called + " is not one the tests know");
        return false;
    }
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
    window_manager_.setProcessEnvironment(env);
    if (start->session_bus) {
        window_manager_.setProgram(QStringLiteral("dbus-run-session"));
        window_manager_.setArguments(QStringList{QStringLiteral("--"), name} + start->arguments);
    } else {
        window_manager_.setProgram(name);
        window_manager_.setArguments(start->arguments);
    }
    window_manager_.setProcessChannelMode(QProcess::MergedChannels);
    window_manager_.setStandardOutputFile(dir_.filePath(QStringLiteral("window-manager.log")));
    // In a process group of its own, which ends whole with the session: dbus-run-session leaves
    // its bus daemon running when it is ended itself, and the bus starts helpers of its own.
    window_manager_.setChildProcessModifier([setup = ProgramSetup()] {
        setup();
        ::setpgid(0, 0);
    });
    window_manager_.start();
    if (!window_manager_.waitForStarted(kStartLimitMs)) {
        Fail(called + " did not start");
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (!NoWindowManager(Environment()).empty()) {
        // Once the server has ended, its number may go to another server, whose window manager
        // would then be taken for this one.
        if (Ended(server_)) {
            Fail("the X server (Xvfb) ended as " + called + " started on " + display_.toStdString());
            return false;
        }
        if (Ended(window_manager_) || timer.elapsed() > kProgramStartLimitMs) {
            Fail(called + " did not come up on " + display_.toStdString());
            return false;
        }
        QThread::msleep(10);
    }
    if (const std::string other = OtherServer(); !other.empty()) {
        Fail(other);
        return false;
    }
    return true;
}

bool XSession::SettleKeyboard() {
    // openbox takes the first key typed after it starts for a change of the keyboard map and
    // grabs its key bindings again; a key that comes while it does (the close key) reaches the
    // focused window instead. So one key that no binding uses is typed here, then the number of
    // desktops is raised by one and set back: openbox handles that request after the map
    // notice, so once the number shows the change, its bindings are grabbed again. (A switch
    // of desktops would do as well, but shows openbox's desktop pop-up for a while, in the
    // middle of the screen, where it takes a test's first clicks.)
    const auto desktops = [this] {
        return Output(QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")}).trimmed();
    };
    // The number shows once the window manager has set its desktops up, which may come after
    // it names its check window.
    bool number = false;
    int count = 0;
    WaitFor([&] { return (count = desktops().toInt(&number)), number; }, kStartLimitMs);
    if (!number) {
        Fail("the window manager (" + window_manager_name_.toStdString() + ") gave no number of desktops on " +
             display_.toStdString());
        return false;
    }
    if (!XDo({QStringLiteral("key"), QStringLiteral("shift")})) {
        Fail("no first key on " + display_.toStdString());
        return false;
    }
    for (const QString& wanted : {QString::number(count + 1), QString::number(count)}) {
        // Asked again each second while the number is another: a window manager still starting
        // may set its desktops from its configuration after the request (seen once in many
        // runs on a loaded machine).
        QElapsedTimer asked;
        bool sent = false;
        const bool changed = WaitFor(
            [&] {
                if (!asked.isValid() || asked.elapsed() > 1000) {
                    sent = XDo({QStringLiteral("set_num_desktops"), wanted}) || sent;
                    asked.start();
                }
                return sent && desktops() == wanted;
            },
            kStartLimitMs);
        if (!changed) {
            Fail("the window manager (" + window_manager_name_.toStdString() + ") did not make the desktops " +
                 wanted.toStdString());
            return false;
        }
    }
    return true;
}

QProcessEnvironment XSession::UserEnvironment(const QString& home) const {
    QProcessEnvironment env = Environment();
    QDir().mkpath(home + "/run");
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    return env;
}

QProcessEnvironment XSession::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(face_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
    // No session bus: without an address the D-Bus library would try to start one for the
    // display (dbus-launch).
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("no-session-bus")));
    // The X keyboard library reads atom names with strndup from buffers without an end mark,
    // which AddressSanitizer's strict string checks take for an overflow.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
    return env;
}

QImage XSession::Screen() const {
    QFile file(dir_.filePath(QStringLiteral("Xvfb_screen0")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray d = file.readAll();
    // An XWD file: a header of 32-bit big-endian words, a colour table, then the pixels.
    auto word = [&d](int i) {
        const auto* p = reinterpret_cast<const uint8_t*>(d.constData()) + 4 * i;
        return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    };
    if (d.size() < 100) return {};
    const uint32_t header = word(0), width = word(4), height = word(5), byte_order = word(7);
    const uint32_t bits = word(11), line = word(12), colours = word(19);
    const qsizetype start = header + 12 * colours;
    if (bits != 32 || d.size() < start + static_cast<qsizetype>(line) * height) return {};
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    for (uint32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(d.constData()) + start + y * line;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + 4 * x;
            out[x] = byte_order == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[1], p[2], p[3]);
        }
    }
    return image;
}

bool XSession::XDo(const QStringList& args) const {
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.start(QStringLiteral("xdotool"), args);
    return tool.waitForFinished(kStartLimitMs) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

QString XSession::Output(const QString& tool, const QStringList& args) const {
    return XToolOutput(Environment(), tool, args);
}

QRect XSession::FrameOf(int64_t id) const {
    return XFrameOf(Environment(), id);
}

namespace {

// Waits until the focused window is the one `is_it` takes, which `what` describes.
testing::AssertionResult WaitForFocusOn(const QProcessEnvironment& env, const std::function<bool(const XFocus&)>& is_it,
                                        const QString& what, int ms) {
    XFocus focus;
    if (WaitFor(
            [&] {
                focus = XFocusedWindow(env);
                return is_it(focus);
            },
            ms))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "waited " << ms << " ms for " << what.toStdString()
                                       << " to hold the input focus; it is on window " << focus.id << " named \""
                                       << focus.name.toStdString() << "\"";
}

}  // namespace

testing::AssertionResult XSession::WaitForFocus(const QString& name, int ms) const {
    const QRegularExpression pattern(name);
    return WaitForFocusOn(
        Environment(), [&](const XFocus& focus) { return focus.id > 0 && pattern.match(focus.name).hasMatch(); },
        QStringLiteral("the window named /%1/").arg(name), ms);
}

testing::AssertionResult XSession::WaitForFocus(int64_t id, int ms) const {
    return WaitForFocusOn(
        Environment(), [id](const XFocus& focus) { return focus.id == id; },
        QStringLiteral("the window %1").arg(id), ms);
}

testing::AssertionResult XSession::WaitForEnd(QProcess& program, int ms) const {
    if (program.state() == QProcess::NotRunning || program.waitForFinished(ms))
        return testing::AssertionSuccess();
    std::string shown;
    const QStringList ids =
        Output("xdotool", {"search", "--onlyvisible", "--name", "."}).split('\n', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const QString name = Output("xdotool", {"getwindowname", id}).trimmed();
        const QString state = Output("xprop", {"-id", id, "_NET_WM_STATE"}).section('=', 1).trimmed();
        shown += "\n  " + id.toStdString() + " \"" + name.toStdString() + "\"" +
                 (state.isEmpty() ? std::string() : " " + state.toStdString());
    }
    static int shots = 0;
    const QString file = QDir::temp().filePath(
        QStringLiteral("pq-realx-%1-%2.png").arg(QCoreApplication::applicationPid()).arg(++shots));
    const QImage screen = Screen();
    const bool saved = !screen.isNull() && screen.save(file, "PNG");
    return testing::AssertionFailure() << "the program did not end within " << ms << " ms; windows shown:"
                                       << (shown.empty() ? std::string(" none") : shown) << "\nthe screen: "
                                       << (saved ? file.toStdString() : std::string("(not readable)"));
}

bool WaitFor(const std::function<bool()>& done, int ms, bool take_events) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms) return false;
        if (take_events) QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

QString XToolOutput(const QProcessEnvironment& env, const QString& tool, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(tool, args);
    if (!p.waitForFinished(kStartLimitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

int64_t XInfoNumber(const QString& info, const QString& label) {
    const qsizetype at = info.indexOf(label);
    if (at < 0) return -1;
    const QString rest = info.mid(at + label.size()).trimmed();
    const QString first = rest.left(rest.indexOf(QRegularExpression("\\s")));
    bool ok = false;
    const int64_t value =
        first.startsWith("0x") ? first.mid(2).toLongLong(&ok, 16) : first.toLongLong(&ok, 10);
    return ok ? value : -1;
}

int64_t XTopLevelOf(const QProcessEnvironment& env, int64_t id) {
    for (int depth = 0; depth < 10; ++depth) {
        const QString tree = XToolOutput(env, "xwininfo", {"-tree", "-id", QString::number(id)});
        const int64_t root = XInfoNumber(tree, "Root window id:");
        const int64_t parent = XInfoNumber(tree, "Parent window id:");
        if (root < 0 || parent < 0) return -1;
        if (parent == root) break;
        id = parent;
    }
    return id;
}

QRect XFrameOf(const QProcessEnvironment& env, int64_t id) {
    const QStringList extents = XToolOutput(env, "xprop", {"-id", QString::number(id), "_NET_FRAME_EXTENTS"})
                                    .section('=', 1)
                                    .split(',', Qt::SkipEmptyParts);
    if (extents.size() == 4) {
        const QRect client = XWindowRect(env, id);
        if (!client.isValid()) return {};
        return client.marginsAdded(QMargins(extents[0].trimmed().toInt(), extents[2].trimmed().toInt(),
                                            extents[1].trimmed().toInt(), extents[3].trimmed().toInt()));
    }
    const int64_t top = XTopLevelOf(env, id);
    return top < 0 ? QRect() : XWindowRect(env, top);
}

XFocus XFocusedWindow(const QProcessEnvironment& env) {
    XFocus focus;
    bool ok = false;
    const int64_t id = XToolOutput(env, "xdotool", {"getwindowfocus"}).trimmed().toLongLong(&ok);
    if (!ok) return focus;
    focus.id = id;
    focus.name = XToolOutput(env, "xdotool", {"getwindowname", QString::number(id)}).trimmed();
    return focus;
}

QRect XWindowRect(const QProcessEnvironment& env, int64_t id) {
    const QString info = XToolOutput(env, "xwininfo", {"-id", QString::number(id)});
    const int64_t left = XInfoNumber(info, "Absolute upper-left X:");
    const int64_t top = XInfoNumber(info, "Absolute upper-left Y:");
    const int64_t width = XInfoNumber(info, "Width:");
    const int64_t height = XInfoNumber(info, "Height:");
    const int64_t border = XInfoNumber(info, "Border width:");
    if (width < 0 || height < 0 || border < 0) return {};
    // xwininfo gives the place of the window's inside.
    return QRect(static_cast<int>(left - border), static_cast<int>(top - border), static_cast<int>(width + 2 * border),
                 static_cast<int>(height + 2 * border));
}

#ifdef PQ_HAVE_XCB
uint32_t XAtomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_connection_t* ProgramXConnection() {
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

namespace {

// A connection of its own to the X server of the display of `env`; null when there is none.
xcb_connection_t* ConnectTo(const QProcessEnvironment& env) {
    const QByteArray display = env.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection) == 0) return connection;
    xcb_disconnect(connection);
    return nullptr;
}

// Sends a client message of `type` about `window`, with `data`, to `to` for the clients that
// select `mask` there (none: its owner).
void SendClientMessage(xcb_connection_t* connection, xcb_window_t to, uint32_t mask, xcb_window_t window,
                       xcb_atom_t type, std::initializer_list<uint32_t> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    int i = 0;
    for (const uint32_t word : data) message.data.data32[i++] = word;
    xcb_send_event(connection, 0, to, mask, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Waits up to `ms` until an event that `is_it` takes comes on `connection`, or until `give_up`
// (where given) holds while none has come; this program's own event loop runs meanwhile where
// `take_events` says so.
bool WaitForEvent(xcb_connection_t* connection, const std::function<bool(const xcb_generic_event_t*)>& is_it, int ms,
                  bool take_events = true, const std::function<bool()>& give_up = nullptr) {
    bool seen = false;
    const auto done = [&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            seen = seen || is_it(event);
            std::free(event);
        }
        return seen || xcb_connection_has_error(connection) != 0 || (give_up && give_up());
    };
    WaitFor(done, ms, take_events);
    return seen;
}

}  // namespace
#endif

testing::AssertionResult WaitForWindowManager(const QProcessEnvironment& env, int ms, bool take_events) {
#ifdef PQ_HAVE_XCB
    if (const std::string none = NoWindowManager(env); !none.empty())
        return testing::AssertionFailure() << "no window manager to wait for: " << none;
    xcb_connection_t* connection = ConnectTo(env);
    if (connection == nullptr) return testing::AssertionFailure() << "no connection to the X server";
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // A top-level window of this call's own, never mapped: the window manager, which redirects
    // the configure requests of the root's children, carries out a change of its width on its
    // behalf, in turn with what reached it before. (Not every window manager answers a request
    // for frame extents: fluxbox and kwin_x11 do not.)
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const uint32_t width = 2;
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH, &width);
    xcb_flush(connection);
    // A window manager that ends before the request reaches it leaves it to the server; one that
    // ends after takes it with it.
    std::string none;
    const bool answered = WaitForEvent(
        connection,
        [&](const xcb_generic_event_t* event) {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            return (event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY && e->window == window && e->width == width;
        },
        ms, take_events, [&] { return !(none = NoWindowManager(env)).empty(); });
    xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
    if (none.empty()) none = NoWindowManager(env);
    if (!none.empty()) return testing::AssertionFailure() << "the window manager ended during the wait for it: " << none;
    if (answered) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the window manager did not carry out a configure request within " << ms
                                       << " ms";
#else
    (void)env;
    (void)ms;
    (void)take_events;
    return testing::AssertionSuccess();
#endif
}

bool XRequestsCarriedOut() {
#ifdef PQ_HAVE_XCB
    xcb_connection_t* connection = ProgramXConnection();
    if (connection == nullptr) return true;
    // A request with a reply: the server answers it after every request sent before it.
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool answered = reply != nullptr;
    std::free(reply);
    return answered;
#else
    return true;
#endif
}

testing::AssertionResult WaitForProgram(const QProcessEnvironment& env, int64_t window, int ms) {
#ifdef PQ_HAVE_XCB
    xcb_connection_t* connection = ConnectTo(env);
    if (connection == nullptr) return testing::AssertionFailure() << "no connection to the X server";
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The program (Qt) sends its answer to the root window, for those that watch its structure.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t protocols = XAtomNamed(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = XAtomNamed(connection, "_NET_WM_PING");
    const auto id = static_cast<xcb_window_t>(window);
    testing::AssertionResult result = testing::AssertionSuccess();
    for (uint32_t time = 1; time <= 2 && result; ++time) {
        SendClientMessage(connection, id, XCB_EVENT_MASK_NO_EVENT, id, protocols, {ping, time, id});
        const bool answered = WaitForEvent(
            connection,
            [&](const xcb_generic_event_t* event) {
                const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
                return (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && e->type == protocols &&
                       e->data.data32[0] == ping && e->data.data32[1] == time && e->data.data32[2] == id;
            },
            ms);
        if (!answered)
            result = testing::AssertionFailure() << "the program of window " << window << " did not answer a ping within "
                                                 << ms << " ms";
        else
            result = WaitForWindowManager(env, ms);
    }
    xcb_disconnect(connection);
    return result;
#else
    (void)env;
    (void)window;
    (void)ms;
    return testing::AssertionSuccess();
#endif
}

testing::AssertionResult WaitForRelease(const QProcessEnvironment& env, const std::vector<int64_t>& windows,
                                        const std::vector<int64_t>& frames, int ms) {
    const std::set<int64_t> ours(windows.begin(), windows.end());
    std::string held;
    const bool released = WaitFor(
        [&] {
            held.clear();
            // "_NET_CLIENT_LIST(WINDOW): window id # 0x1000007, 0x1200003"
            const QString list = XToolOutput(env, "xprop", {"-root", "_NET_CLIENT_LIST"}).section('#', 1);
            for (const QString& item : list.split(',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const QString hex = item.trimmed();
                const int64_t id = hex.startsWith("0x") ? hex.mid(2).toLongLong(&ok, 16) : -1;
                if (ok && ours.count(id) != 0) held += " window " + std::to_string(id) + " managed;";
            }
            for (const int64_t frame : frames)
                if (XWindowRect(env, frame).isValid()) held += " frame window " + std::to_string(frame) + " still there;";
            return held.empty();
        },
        ms);
    if (released) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the window manager did not let go of the ended program's windows within "
                                       << ms << " ms:" << held;
}

#ifdef PQ_HAVE_XCB
struct XEventsTaken::Filter : QAbstractNativeEventFilter {
    xcb_window_t window = 0;
    xcb_atom_t atom = 0;
    bool seen = false;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        seen = seen || (e->window == window && e->atom == atom);
        return false;
    }
};
#else
struct XEventsTaken::Filter {
    bool seen = true;
};
#endif

XEventsTaken::XEventsTaken(const QWidget* window) {
#ifdef PQ_HAVE_XCB
    xcb_connection_t* connection = ProgramXConnection();
    if (connection == nullptr || window == nullptr) return;
    const xcb_atom_t atom = XAtomNamed(connection, "PQ_TEST_EVENTS_TAKEN");
    if (atom == XCB_ATOM_NONE) return;
    filter_ = std::make_unique<Filter>();
    filter_->window = static_cast<xcb_window_t>(window->winId());
    filter_->atom = atom;
    qGuiApp->installNativeEventFilter(filter_.get());
    static uint32_t count = 0;
    ++count;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, filter_->window, atom, XCB_ATOM_CARDINAL, 32, 1, &count);
    xcb_flush(connection);
#else
    if (window != nullptr) filter_ = std::make_unique<Filter>();
#endif
}

XEventsTaken::~XEventsTaken() {
#ifdef PQ_HAVE_XCB
    if (filter_ && qGuiApp != nullptr) qGuiApp->removeNativeEventFilter(filter_.get());
#endif
}

bool XEventsTaken::Taken() const {
    return filter_ && filter_->seen;
}

bool ProgramHasTakenEvents(const QWidget* window, int ms) {
    const XEventsTaken round(window);
    const bool taken = WaitFor([&] { return round.Taken(); }, ms);
    // What the events taken posted runs too.
    QCoreApplication::processEvents();
    return taken;
}
