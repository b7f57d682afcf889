#include "platform/workarea.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifdef PQ_HAVE_XCB
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace {

std::vector<MonitorArea>& InjectedMonitors() {
    static std::vector<MonitorArea> monitors;
    return monitors;
}

WinRect FromQRect(const QRect& r) {
    return WinRect::FromSize(r.x(), r.y(), r.width(), r.height());
}

QRect ToQRect(const WinRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Squared distance from a point to a rectangle (0 inside).
int64_t DistanceSquared(const WinRect& r, int x, int y) {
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

int64_t OverlapArea(const WinRect& a, const WinRect& b) {
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

std::vector<MonitorArea> Monitors() {
    if (!InjectedMonitors().empty()) return InjectedMonitors();
    std::vector<MonitorArea> monitors;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary != nullptr)
            monitors.push_back({FromQRect(primary->geometry()), FromQRect(primary->availableGeometry())});
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen != primary)
                monitors.push_back({FromQRect(screen->geometry()), FromQRect(screen->availableGeometry())});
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
    if (window->isWindow()) return FromQRect(window->frameGeometry());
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
    const Corner corners[] = {{form.right, form.bottom, true, true},
                              {form.left, form.bottom, false, true},
                              {form.right, form.top, true, false},
                              {form.left, form.top, false, false}};
    int dx = 0;
    int dy = 0;
    for (const Corner& c : corners) {
        const WinRect work = WorkAreaOfPoint(c.x, c.y);
        if (c.right) {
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
    if (rect.Width() <= box.Width() && rect.Height() <= box.Height()) return rect;
    const WinRect work = WorkAreaOfRect(rect);
    return WinRect::FromSize(rect.left, rect.top, std::min(rect.Width(), work.Width()),
                             std::min(rect.Height(), work.Height()));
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

namespace {

bool InNormalState(const QWidget* form) {
    return NormalFrameReports::Normal(form->windowState());
}

// The events by which the program learns that a window shows (with a native window to follow),
// moves, is resized or changes its state.
bool ReportsWindow(QEvent::Type type) {
    return type == QEvent::Show || type == QEvent::WinIdChange || type == QEvent::Move ||
           type == QEvent::Resize || type == QEvent::WindowStateChange;
}

// Whether the window system frames the form (its frame and client area differ).
bool IsFramed(const QWidget* form) {
    return form->frameGeometry() != form->geometry();
}

// Shrinks the frame of `form`, client area with it, to the monitors where it is larger than
// they hold; then keeps its corners on the monitors. `frame` is its frame now.
void FitFrameToMonitors(QWidget* form, const WinRect& frame) {
    const WinRect fitted = FitSizeToMonitors(frame);
    if (fitted != frame)
        form->resize(std::max(1, form->width() - (frame.Width() - fitted.Width())),
                     std::max(1, form->height() - (frame.Height() - fitted.Height())));
    const WinRect placed = KeepCornersOnMonitors(fitted);
    if (placed.left != frame.left || placed.top != frame.top) MoveWindowTo(form, placed.left, placed.top);
}

constexpr char kWatchProp[] = "pqNormalFrameWatch";
constexpr char kGivenPlaceProp[] = "pqGivenFramePlace";

class NormalFrameWatch;

#ifdef PQ_HAVE_XCB
// The window manager's frames round the watched windows, as the X server reports them and in
// the order it reports them: the frame window is the top-level window that holds the client
// window, whose ConfigureNotify events this program asks for; its rectangle is the outer one,
// its X border included. The client area's size comes from the client window's own
// ConfigureNotify events, the state from the _NET_WM_STATE the window manager puts on it (a
// window maximised in one direction only is not in its normal state either). The frame that the
// window manager declares round the client (_NET_FRAME_EXTENTS) may lie inside the frame window
// by margins that change with the state: each geometry is handed on as that frame
// (DeclaredFrames), learnt from the readings of the window as one whole.
class XFrames : public QAbstractNativeEventFilter {
public:
    // The frames of this program's X connection; null on another window system.
    static XFrames* Instance() {
        static XFrames* frames = nullptr;
        const auto* x11 =
            qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
        if (connection == nullptr) return nullptr;
        if (frames == nullptr || frames->connection_ != connection) {
            frames = new XFrames(connection);  // lives as long as the program
            qGuiApp->installNativeEventFilter(frames);
            // Qt drops a ConfigureNotify that a later one of the same window follows in its
            // queue (and a motion that another follows) before any filter sees it: the move
            // made last before a maximise would then never be seen.
            QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
        }
        return frames;
    }

    // Follows the client window `client` for `watch` (in place of any window it followed).
    void Watch(xcb_window_t client, NormalFrameWatch* watch) {
        Forget(watch);
        Client& c = clients_[client] = Client{};
        c.watch = watch;
        FindFrame(client);
    }

    void Forget(const NormalFrameWatch* watch) {
        for (auto it = clients_.begin(); it != clients_.end();) {
            if (it->second.watch != watch) {
                ++it;
                continue;
            }
            frames_.erase(it->second.frame);
            it = clients_.erase(it);
        }
    }

    // `client` as the server has it now: its frame, its size and its state; none where no window
    // manager frames it.
    std::optional<FrameNow> Now(xcb_window_t client) {
        // One reading of a window that the window manager may be changing meanwhile (it moves
        // the frame, then sizes it, declares its frame and states the maximise, each a request
        // of its own): no other client's request is carried out between the reads.
        const ServerGrab grab(connection_);
        const xcb_window_t top = TopLevelOf(client);
        if (top == 0 || top == client || !Shown(top)) return std::nullopt;
        const auto frame = GeometryOf(top);
        const auto inside = GeometryOf(client);
        const auto states = StateOf(client);
        const auto origin = RootOrigin(client);
        if (!frame || !inside || !states || !origin) return std::nullopt;
        const QRect outer = Outer(*frame);
        const QSize size(inside->width, inside->height);
        // A frame declared without any margins is none: openbox clears the extents as it lets
        // go of a window that is closing while its frame still holds it.
        QRect declared = outer;
        if (const auto extents = ExtentsOf(client); extents && !extents->isNull())
            declared = QRect(*origin, size).marginsAdded(*extents);
        if (const auto c = clients_.find(client); c != clients_.end()) c->second.declared.Learn(outer, declared, size);
        return FrameNow{declared, outer, size, states->states};
    }

    // The frame that the reports of `client` give for a reading of it (DeclaredFrames), the
    // frame window `outer` itself where they give none.
    QRect AsReported(xcb_window_t client, const QRect& outer, const QSize& size) const {
        const auto c = clients_.find(client);
        if (c == clients_.end()) return outer;
        return c->second.declared.Declared(outer, size).value_or(outer);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || message == nullptr) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (const auto frame = frames_.find(e->window); frame != frames_.end()) {
                Client& c = clients_[frame->second];
                c.frame_rect = Outer(e->x, e->y, e->width, e->height, e->border_width);
                Report(frame->second);
            } else if (const auto client = clients_.find(e->window); client != clients_.end()) {
                const QSize size(e->width, e->height);
                if (client->second.client_size != size) {
                    client->second.client_size = size;
                    Report(client->first);
                }
            }
            break;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY: {
            // Both events carry the window at the same place.
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (const auto frame = frames_.find(e->window); frame != frames_.end()) {
                Client& c = clients_[frame->second];
                c.shown = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                Report(frame->second);
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (clients_.count(e->window) != 0) FindFrame(e->window);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (e->atom == Atom("_NET_WM_STATE") && clients_.count(e->window) != 0) ReadState(e->window);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (const auto frame = frames_.find(e->window); frame != frames_.end()) {
                clients_[frame->second].frame = 0;
                frames_.erase(frame);
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    struct Client {
        NormalFrameWatch* watch = nullptr;
        xcb_window_t frame = 0;  // none while the window is not framed
        QRect frame_rect;
        QSize client_size;
        bool shown = false;  // the frame is mapped: the window manager has made it
        DeclaredFrames declared;  // the frames declared round it, by the readings of it
    };

    explicit XFrames(xcb_connection_t* connection) : connection_(connection) {}

    // Holds the server for this connection alone while it lives.
    class ServerGrab {
    public:
        explicit ServerGrab(xcb_connection_t* connection) : connection_(connection) {
            xcb_grab_server(connection_);
        }
        ~ServerGrab() {
            xcb_ungrab_server(connection_);
            xcb_flush(connection_);
        }
        ServerGrab(const ServerGrab&) = delete;
        ServerGrab& operator=(const ServerGrab&) = delete;

    private:
        xcb_connection_t* connection_;
    };

    // X gives a window's place as that of its border's outer corner, its size inside the border.
    static QRect Outer(int x, int y, int width, int height, int border) {
        return QRect(x, y, width + 2 * border, height + 2 * border);
    }
    static QRect Outer(const xcb_get_geometry_reply_t& g) { return Outer(g.x, g.y, g.width, g.height, g.border_width); }

    xcb_atom_t Atom(const char* name) {
        xcb_atom_t& atom = atoms_[name];
        if (atom == XCB_ATOM_NONE) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr);
            if (reply != nullptr) atom = reply->atom;
            std::free(reply);
        }
        return atom;
    }

    // The top-level window that holds `client` now, the client itself where no window manager
    // has framed it; 0 where the server does not answer.
    xcb_window_t TopLevelOf(xcb_window_t client) const {
        xcb_window_t window = client;
        for (int depth = 0; depth < 16; ++depth) {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
            if (tree == nullptr) return 0;
            const bool top = tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (top) return window;
            window = parent;
        }
        return 0;
    }

    std::optional<xcb_get_geometry_reply_t> GeometryOf(xcb_window_t window) const {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (reply == nullptr) return std::nullopt;
        const xcb_get_geometry_reply_t geometry = *reply;
        std::free(reply);
        return geometry;
    }

    // Whether `window` is mapped (the window manager shows the frame it has made).
    bool Shown(xcb_window_t window) const {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool shown = reply != nullptr && reply->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(reply);
        return shown;
    }

    // Where the inside of `client` lies on the screen.
    std::optional<QPoint> RootOrigin(xcb_window_t client) const {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, client, root, 0, 0), nullptr);
        if (reply == nullptr) return std::nullopt;
        const QPoint origin(reply->dst_x, reply->dst_y);
        std::free(reply);
        return origin;
    }

    // The frame that the window manager declares round `client` (_NET_FRAME_EXTENTS: left,
    // right, top, bottom); none where it declares none.
    std::optional<QMargins> ExtentsOf(xcb_window_t client) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, client, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
        if (reply == nullptr) return std::nullopt;
        std::optional<QMargins> extents;
        if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            const auto side = [](uint32_t value) { return static_cast<int>(std::min<uint32_t>(value, kScreenLimit)); };
            extents = QMargins(side(v[0]), side(v[2]), side(v[1]), side(v[3]));
        }
        std::free(reply);
        return extents;
    }

    // The state the window manager has put on `client` (_NET_WM_STATE).
    // The state, and the directions of a maximised window.
    struct StateNow {
        Qt::WindowStates states;
        Qt::Orientations maximised;
    };
    std::optional<StateNow> StateOf(xcb_window_t client) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, client, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
            nullptr);
        if (reply == nullptr) return std::nullopt;
        Qt::WindowStates states;
        bool vert = false;
        bool horz = false;
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < count; ++i) {
                vert = vert || atoms[i] == Atom("_NET_WM_STATE_MAXIMIZED_VERT");
                horz = horz || atoms[i] == Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
                if (atoms[i] == Atom("_NET_WM_STATE_FULLSCREEN")) states |= Qt::WindowFullScreen;
                if (atoms[i] == Atom("_NET_WM_STATE_HIDDEN")) states |= Qt::WindowMinimized;
            }
        }
        std::free(reply);
        if (vert || horz) states |= Qt::WindowMaximized;
        return StateNow{states, (horz ? Qt::Horizontal : Qt::Orientations()) | (vert ? Qt::Vertical : Qt::Orientations())};
    }

    void ReadState(xcb_window_t client) {
        if (const auto state = StateOf(client)) ReportState(clients_[client], state->states, state->maximised);
    }

    // Looks up the frame that holds `client` now and asks for its ConfigureNotify and map
    // events; its geometry, the client's and the state are read once, at one moment, and each
    // event tells the next. The state goes first: the reading may be later than the notice of a
    // change of state that still waits (mutter maximises a window as large as the screen as it
    // maps it). A frame counts once it is mapped: the window manager may size and place it after
    // it reparents the window, before it shows it.
    void FindFrame(xcb_window_t client) {
        Client& c = clients_[client];
        frames_.erase(c.frame);
        c.frame = 0;
        std::optional<StateNow> state;
        {
            const ServerGrab grab(connection_);
            state = StateOf(client);
            const xcb_window_t top = TopLevelOf(client);
            if (top != 0 && top != client) {  // else not framed (yet)
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(connection_, top, XCB_CW_EVENT_MASK, &mask);
                const auto frame = GeometryOf(top);
                const auto inside = GeometryOf(client);
                if (frame && inside) {
                    c.frame = top;
                    frames_[top] = client;
                    c.frame_rect = Outer(*frame);
                    c.client_size = QSize(inside->width, inside->height);
                    c.shown = Shown(top);
                }
            }
        }
        if (state) ReportState(c, state->states, state->maximised);
        Report(client);
    }

    // Hands the watch the frame that the window manager declares round `client` at its frame
    // window's last reported geometry (DeclaredFrames), the window read first where no reading
    // showed that geometry's decoration yet; none where the reports give no frame.
    void Report(xcb_window_t client);
    static void ReportState(const Client& c, Qt::WindowStates states, Qt::Orientations maximised);

    xcb_connection_t* connection_;
    std::map<xcb_window_t, Client> clients_;
    std::map<xcb_window_t, xcb_window_t> frames_;  // frame -> client
    std::map<std::string, xcb_atom_t> atoms_;
};
#endif

// Follows one window for as long as it lives: hands its frame's geometries and its state, as
// the window system reports them, to NormalFrameReports, and fits it once from its frame as the
// window system has it, where FitFormToMonitors asked for that.
class NormalFrameWatch : public QObject {
public:
    explicit NormalFrameWatch(QWidget* form) : QObject(form), form_(form) {
        form->setProperty(kWatchProp, QVariant::fromValue(static_cast<QObject*>(this)));
        form->installEventFilter(this);
    }
    ~NormalFrameWatch() override {
#ifdef PQ_HAVE_XCB
        if (XFrames* frames = XFrames::Instance()) frames->Forget(this);
#endif
    }

    static NormalFrameWatch* Of(const QWidget* form) {
        return static_cast<NormalFrameWatch*>(form->property(kWatchProp).value<QObject*>());
    }


    // The window as the window system has it now; none where it is not framed. Without an X
    // server to ask, the window system's reports as the program has them.
    std::optional<FrameNow> Now() const {
#ifdef PQ_HAVE_XCB
        if (XFrames* frames = XFrames::Instance()) {
            if (watched_ == 0) return std::nullopt;
            return frames->Now(static_cast<xcb_window_t>(watched_));
        }
#endif
        if (!IsFramed(form_)) return std::nullopt;
        return FrameNow{form_->frameGeometry(), form_->frameGeometry(), form_->size(), form_->windowState()};
    }

    // The window as the window system has it now, where it rests in its normal state (its client
    // area fits in the frame); none else. The declared frame's place against the frame the
    // reports give in the normal state is kept from it (fluxbox declares its frame a pixel right
    // of and below its frame window, whose border the reports keep).
    std::optional<FrameNow> NormalNow() {
        std::optional<FrameNow> now = Now();
        if (!now || !NormalFrameReports::Normal(now->states) || !NormalFrameReports::Fits(now->outer, now->client))
            return std::nullopt;
        QRect reported = now->frame;
#ifdef PQ_HAVE_XCB
        if (XFrames* frames = XFrames::Instance())
            reported = frames->AsReported(static_cast<xcb_window_t>(watched_), now->outer, now->client);
#endif
        declared_offset_ = now->frame.topLeft() - reported.topLeft();
        return now;
    }

    // Where the window rests as the reports give it (NormalFrameReports::RestingPlace), the
    // frame's left and top those of the frame that the window manager declares; empty before
    // any report placed it.
    QRect RestingPlace() const {
        const QRect place = reports_.RestingPlace();
        return place.isEmpty() ? place : place.translated(declared_offset_);
    }

    void FitOnce() { fit_ = true; }

    // The window system reported a geometry of the frame, or the window's state.
    void GeometryReported(const QRect& frame, const QSize& client) {
        reports_.Geometry(frame, client, ToQRect(WorkAreaOfRect(FromQRect(frame))));
        Reported();
    }
    void StateReported(Qt::WindowStates states, Qt::Orientations maximised) {
        reports_.State(states, maximised);
        Reported();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!ReportsWindow(event->type()) || !form_->isVisible()) return false;
#ifdef PQ_HAVE_XCB
        if (XFrames* frames = XFrames::Instance()) {
            const WId id = form_->internalWinId();
            if (id != 0 && id != watched_) {
                watched_ = id;
                frames->Watch(static_cast<xcb_window_t>(id), this);
            }
            return false;
        }
#endif
        // Another window system: its reports as the program has them, in their order.
        reports_.State(form_->windowState());
        if (IsFramed(form_))
            reports_.Geometry(form_->frameGeometry(), form_->size(),
                              ToQRect(WorkAreaOfRect(FromQRect(form_->frameGeometry()))));
        Reported();
        return false;
    }

private:
    // After each report: where the report placed the window, the declared frame's place against
    // the frame window's is read from the window as it is now, and a fit that waits may act.
    void Reported() {
        if (!reports_.Restored()) return;
        NormalNow();
        MaybeFit();
    }

    // Fits the form once the window system has reported it in its normal state, once the
    // report's event is through, from its frame as the window system has it then; never from
    // a geometry of the maximised window or of one on its way between the states.
    void MaybeFit() {
        if (!fit_ || pending_ || !reports_.Restored()) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            const std::optional<FrameNow> now = NormalNow();
            if (!fit_ || !now) return;
            fit_ = false;
            FitFrameToMonitors(form_, FromQRect(now->frame));
        });
    }

    QWidget* form_;
    NormalFrameReports reports_;
    QPoint declared_offset_;  // of the declared frame's left and top from the reported frame's
    WId watched_ = 0;
    bool fit_ = false;
    bool pending_ = false;
};

#ifdef PQ_HAVE_XCB
void XFrames::Report(xcb_window_t client) {
    const auto found = clients_.find(client);
    if (found == clients_.end()) return;
    const Client& c = found->second;
    if (c.watch == nullptr || c.frame == 0 || !c.shown || !c.client_size.isValid()) return;
    if (!c.declared.Knows(c.frame_rect.size(), c.client_size)) Now(client);
    if (const auto frame = c.declared.Declared(c.frame_rect, c.client_size)) c.watch->GeometryReported(*frame, c.client_size);
}

void XFrames::ReportState(const Client& c, Qt::WindowStates states, Qt::Orientations maximised) {
    if (c.watch != nullptr) c.watch->StateReported(states, maximised);
}
#endif

NormalFrameWatch* WatchOf(QWidget* form) {
    WatchNormalFramePlace(form);
    return NormalFrameWatch::Of(form);
}

// The directions in which a frame covers the work area, as a window maximised in them does.
Qt::Orientations Covered(const QRect& frame, const QRect& work) {
    Qt::Orientations covered;
    if (frame.left() <= work.left() && frame.right() >= work.right()) covered |= Qt::Horizontal;
    if (frame.top() <= work.top() && frame.bottom() >= work.bottom()) covered |= Qt::Vertical;
    return covered;
}

// Whether a frame covers the work area in every one of the directions `maximised`.
bool CoversAll(const QRect& frame, const QRect& work, Qt::Orientations maximised) {
    return maximised != Qt::Orientations() && (Covered(frame, work) & maximised) == maximised;
}

// The frame that `form`, not framed yet, will likely get: its place (a top-level widget's
// position is its frame's until it has a native window) and its size with the margins that the
// window manager gives another window of the program now. A window manager may maximise a window
// whose frame would not fit the screen as it maps it (xfwm4), and not let it be restored.
QRect FrameBeforeShow(const QWidget* form) {
    const QRect frame(form->pos(), form->size());
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == form || !other->isVisible() || !IsFramed(other) || !InNormalState(other)) continue;
        const QRect outer = other->frameGeometry();
        const QRect inner = other->geometry();
        return frame.adjusted(0, 0, outer.width() - inner.width(), outer.height() - inner.height());
    }
    return frame;
}

}  // namespace

void FitFormToMonitors(QWidget* form) {
    if (form == nullptr) return;
    if (!form->isVisible() && !IsFramed(form)) {
        const QSize was = form->size();
        FitFrameToMonitors(form, FromQRect(FrameBeforeShow(form)));
        // A window shrunk to fill the work area in a direction is taken for one maximised in it
        // as it is mapped (xfwm4 where it fills both, kwin_x11 either), and may then never come
        // back to its size: one pixel less in that direction keeps it normal.
        const QRect frame = FrameBeforeShow(form);
        const Qt::Orientations filled = Covered(frame, ToQRect(WorkAreaOfRect(FromQRect(frame))));
        QSize size = form->size();
        if ((filled & Qt::Horizontal) && size.width() < was.width() && size.width() > form->minimumWidth())
            size.rwidth() -= 1;
        if ((filled & Qt::Vertical) && size.height() < was.height() && size.height() > form->minimumHeight())
            size.rheight() -= 1;
        form->resize(size);
        WatchOf(form)->FitOnce();
        return;
    }
    FitFrameToMonitors(form, WindowRect(form));
}

DeclaredFrames::Decoration DeclaredFrames::DecorationOf(const QSize& outer, const QSize& client) {
    return {outer.width() - client.width(), outer.height() - client.height()};
}

void DeclaredFrames::Learn(const QRect& outer, const QRect& declared, const QSize& client) {
    QMargins borders(declared.left() - outer.left(), declared.top() - outer.top(), outer.right() - declared.right(),
                     outer.bottom() - declared.bottom());
    // Invisible borders surround the frame on every side (mutter, marco, metacity). A frame
    // window off the declared frame on some sides only was read between two sizes, sized and
    // its client not yet (fluxbox grows its frame window a pixel down before the client as it
    // maximises a window in height), or it holds no invisible borders.
    const auto within = [](int side) { return side > 0 && side <= kInvisibleBorderLimit; };
    if (!within(borders.left()) || !within(borders.top()) || !within(borders.right()) || !within(borders.bottom()))
        borders = QMargins();
    invisible_[DecorationOf(outer.size(), client)] = borders;
}

bool DeclaredFrames::Knows(const QSize& outer, const QSize& client) const {
    return invisible_.count(DecorationOf(outer, client)) != 0;
}

std::optional<QRect> DeclaredFrames::Declared(const QRect& outer, const QSize& client) const {
    const Decoration decoration = DecorationOf(outer.size(), client);
    if (decoration == Decoration{0, 0}) return std::nullopt;
    const auto found = invisible_.find(decoration);
    if (found == invisible_.end()) return std::nullopt;
    return outer.marginsRemoved(found->second);
}

bool NormalFrameReports::Fits(const QRect& frame, const QSize& client) {
    return client.isValid() && client.width() <= frame.width() && client.height() <= frame.height();
}

void NormalFrameReports::Geometry(const QRect& frame, const QSize& client, const QRect& work) {
    last_ = Reported{frame, client, work};
    since_state_ = true;
    if (!normal_ && maximised_ != Qt::Orientations() && !maximised_geometry_) {
        // The state is read from the server as the program takes its notice, which may be
        // after the window manager has maximised the window: a move reported before the
        // maximised geometry, at the size of the window's place, was made in the normal state.
        // (A resize then, or a move to the work area's top left corner, is the maximise's first
        // step: metacity and kwin_x11 move the frame there before they size it.)
        if (!CoversAll(frame, work, maximised_) &&
            (client != place_.size() || frame.topLeft() == work.topLeft()))
            return;
        if (CoversAll(frame, work, maximised_)) {
            maximised_geometry_ = true;
            PlaceFromPending();
            return;
        }
    } else if (!normal_) {
        return;
    }
    if (!Fits(frame, client)) return;
    if (Covered(frame, work) != Qt::Orientations()) {
        // The window's own, or a maximise's reported before the state: the next change of
        // state tells.
        if (pending_.size() == kPending) pending_.erase(pending_.begin());
        pending_.push_back(Reported{frame, client, work});
        return;
    }
    PlaceAt(*last_);
    pending_.clear();
}

void NormalFrameReports::PlaceAt(const Reported& r) {
    place_ = QRect(r.frame.topLeft(), r.client);
    rest_frame_ = r.frame.size();
}

void NormalFrameReports::PlaceFromPending() {
    // At a maximise, a geometry at the frame's size where the window rested is the window's
    // (a move made last before the maximise, or sent with it, or of a window that already filled
    // the work area in the maximise's direction: fluxbox names such a window maximised in it
    // before it makes it as wide); one sized otherwise is the maximise's (xfwm4 and icewm size
    // the frame before they set the state; fluxbox makes it as high as the work area first). At
    // a minimise, each is the window's.
    const std::optional<QSize> rest = RestSize();
    for (const Reported& r : pending_)
        if (maximised_ == Qt::Orientations() || r.frame.size() == rest) PlaceAt(r);
    pending_.clear();
}

std::optional<QSize> NormalFrameReports::RestSize() const {
    if (rest_frame_) return rest_frame_;
    if (!pending_.empty()) return pending_.front().frame.size();
    return std::nullopt;
}

void NormalFrameReports::State(Qt::WindowStates states, Qt::Orientations maximised) {
    const bool normal = Normal(states);
    if ((states & (Qt::WindowMaximized | Qt::WindowFullScreen)) && maximised == Qt::Orientations())
        maximised = Qt::Horizontal | Qt::Vertical;
    if (states & Qt::WindowMinimized) maximised = {};
    const Qt::Orientations was_maximised = maximised_;
    maximised_ = maximised;
    if (maximised_ == Qt::Orientations()) maximised_geometry_ = false;
    if (normal == normal_) return;
    maximised_geometry_ = false;
    std::optional<Reported> waits;  // a restored geometry that the next change of state judges
    if (!normal) {
        PlaceFromPending();
    } else if (was_maximised != Qt::Orientations() && since_state_ && Fits(last_->frame, last_->client) &&
               !CoversAll(last_->frame, last_->work, was_maximised)) {
        // Back from the maximised state: the geometry reported last, before the state, is the
        // restored one (where the state comes first, the restored geometry comes after it); one
        // that still covers the work area in a direction the window was maximised in may be on
        // its way there, and waits for the next change as any such geometry does. A minimised
        // window comes back where it was.
        if ((Covered(last_->frame, last_->work) & was_maximised) != Qt::Orientations())
            waits = *last_;
        else
            PlaceAt(*last_);
    } else if (!pending_.empty()) {
        PlaceAt(pending_.back());
    }
    pending_.clear();
    if (waits) pending_.push_back(*waits);
    normal_ = normal;
    since_state_ = false;
}

QRect NormalFrameReports::RestingPlace() const {
    if (!normal_ || pending_.empty()) return place_;
    return QRect(pending_.back().frame.topLeft(), pending_.back().client);
}

bool NormalFrameReports::Restored() const {
    return normal_ && last_ && Fits(last_->frame, last_->client) &&
           (!pending_.empty() || place_ == QRect(last_->frame.topLeft(), last_->client));
}

bool NormalFrameReports::Normal(Qt::WindowStates states) {
    return !(states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}


void WatchNormalFramePlace(QWidget* form) {
    if (form == nullptr || NormalFrameWatch::Of(form) != nullptr) return;
    new NormalFrameWatch(form);
}

WinRect NormalFramePlacement(const QWidget* form) {
    if (form == nullptr) return {};
    if (NormalFrameWatch* watch = NormalFrameWatch::Of(form)) {
        // In its normal state the window is where the window system has its frame now; else
        // where the reports of its normal state leave it (hidden as it closes, it rests at the
        // last of them).
        if (const std::optional<FrameNow> now = watch->NormalNow())
            return WinRect::FromSize(now->frame.x(), now->frame.y(), now->client.width(), now->client.height());
        const QRect place = watch->RestingPlace();
        if (!place.isEmpty()) return FromQRect(place);
    }
    // Not placed by any geometry from the window system: in its normal state where the form
    // is (a top-level widget's position is its frame's); else the place it was given.
    const QRect given = form->property(kGivenPlaceProp).toRect();
    if (!InNormalState(form) && given.isValid()) return FromQRect(given);
    return WinRect::FromSize(form->x(), form->y(), form->width(), form->height());
}

std::optional<FrameNow> WindowFrameNow(const QWidget* form) {
    const NormalFrameWatch* watch = form != nullptr ? NormalFrameWatch::Of(form) : nullptr;
    return watch != nullptr ? watch->Now() : std::nullopt;
}

void RestoreFramePlacement(QWidget* form, const WinRect& place) {
    if (form == nullptr) return;
    form->setWindowState(form->windowState() &
                         ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    form->resize(std::max(1, place.Width()), std::max(1, place.Height()));
    // Before the form has a native window, its position is its frame's: the window system
    // puts the frame there as it frames the window, margins and all.
    form->move(place.left, place.top);
    FitFormToMonitors(form);
    form->setProperty(kGivenPlaceProp, QRect(form->pos(), form->size()));
}
