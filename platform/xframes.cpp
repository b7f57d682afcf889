#include "platform/xframes.h"

#ifdef PQ_HAVE_XCB
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QThread>
#include <Qt>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include <qguiapplication_platform.h>
#include <xcb/xcb.h>

#include "platform/framereports.h"
#include "platform/workarea.h"

namespace {

// The window manager's frames round the watched windows, as the X server reports them and in
// the order it reports them: the frame window is the top-level window that holds the client
// window, whose ConfigureNotify events this program asks for; its rectangle is the outer one,
// its X border included. The client area's size comes from the client window's own
// ConfigureNotify events, the state from the _NET_WM_STATE the window manager puts on it (a
// window maximised in one direction only is not in its normal state either). The frame that the
// window manager declares round the client (_NET_FRAME_EXTENTS) may lie inside the frame window
// by margins that change with the state: each geometry is handed on as that frame
// (DeclaredFrames), learnt from the readings of the window as one whole.
class XFrameFollower final : public XFrames, public QAbstractNativeEventFilter {
public:
    // The frames of this program's X connection; null on another window system.
    static XFrameFollower* Follower() {
        static XFrameFollower* frames = nullptr;
        const auto* x11 =
            qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
        if (connection == nullptr) return nullptr;
        if (frames == nullptr || frames->connection_ != connection) {
            frames = new XFrameFollower(connection);  // lives as long as the program
            qGuiApp->installNativeEventFilter(frames);
            // Qt drops a ConfigureNotify that a later one of the same window follows in its
            // queue (and a motion that another follows) before any filter sees it: the move
            // made last before a maximise would then never be seen.
            QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
        }
        return frames;
    }

    // Follows the client window `client` for `watch` (in place of any window it followed).
    void Watch(xcb_window_t client, XFrameListener* watch) override {
        Forget(watch);
        Client& c = clients_[client] = Client{};
        c.watch = watch;
        FindFrame(client);
    }

    void Forget(const XFrameListener* watch) override {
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
    std::optional<FrameNow> Now(xcb_window_t client) override {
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
    QRect AsReported(xcb_window_t client, const QRect& outer, const QSize& size) const override {
        const auto c = clients_.find(client);
        if (c == clients_.end()) return outer;
        return c->second.declared.Declared(outer, size).value_or(outer);
    }

    std::optional<QMargins> NewFrameMargins(Kind kind) override {
        const auto known = new_margins_.find(kind);
        if (known != new_margins_.end()) return known->second;
        std::optional<QMargins> margins;
        if (!unanswered_) {
            margins = AskNewFrameMargins(kind);
            unanswered_ = !margins;
        }
        new_margins_[kind] = margins;
        return margins;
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
        XFrameListener* watch = nullptr;
        xcb_window_t frame = 0;  // none while the window is not framed
        QRect frame_rect;
        QSize client_size;
        bool shown = false;  // the frame is mapped: the window manager has made it
        DeclaredFrames declared;  // the frames declared round it, by the readings of it
    };

    explicit XFrameFollower(xcb_connection_t* connection) : connection_(connection) {}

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

    // Whether the window manager names `atom` among those it supports (_NET_SUPPORTED).
    bool Supports(xcb_atom_t atom) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
        if (reply == nullptr) return false;
        bool supported = false;
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            supported = std::find(atoms, atoms + count, atom) != atoms + count;
        }
        std::free(reply);
        return supported;
    }

    // Asks the window manager for the frame it would put round a new window of `kind`: an
    // unmapped stand-in window of that type is made, the request sent for it, and its
    // _NET_FRAME_EXTENTS read until the window manager sets them, for at most kAnswerLimitMs.
    std::optional<QMargins> AskNewFrameMargins(Kind kind) {
        constexpr int kAnswerLimitMs = 500;
        const xcb_atom_t request = Atom("_NET_REQUEST_FRAME_EXTENTS");
        if (request == XCB_ATOM_NONE || !Supports(request)) return std::nullopt;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // The types as Qt names them for such a window.
        xcb_atom_t types[2] = {Atom("_NET_WM_WINDOW_TYPE_NORMAL"), Atom("_NET_WM_WINDOW_TYPE_NORMAL")};
        if (kind == Kind::Dialog) types[0] = Atom("_NET_WM_WINDOW_TYPE_DIALOG");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, kind == Kind::Dialog ? 2 : 1, types);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = request;
        xcb_send_event(connection_, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
        const QDeadlineTimer limit(kAnswerLimitMs);
        std::optional<QMargins> margins;
        while (!(margins = ExtentsOf(window)) && !limit.hasExpired()) QThread::msleep(2);
        xcb_destroy_window(connection_, window);
        xcb_flush(connection_);
        return margins;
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
    std::map<Kind, std::optional<QMargins>> new_margins_;  // NewFrameMargins, by kind
    bool unanswered_ = false;  // the window manager did not answer a request for frame margins
};

void XFrameFollower::Report(xcb_window_t client) {
    const auto found = clients_.find(client);
    if (found == clients_.end()) return;
    const Client& c = found->second;
    if (c.watch == nullptr || c.frame == 0 || !c.shown || !c.client_size.isValid()) return;
    if (!c.declared.Knows(c.frame_rect.size(), c.client_size)) Now(client);
    if (const auto frame = c.declared.Declared(c.frame_rect, c.client_size)) c.watch->GeometryReported(*frame, c.client_size);
}

void XFrameFollower::ReportState(const Client& c, Qt::WindowStates states, Qt::Orientations maximised) {
    if (c.watch != nullptr) c.watch->StateReported(states, maximised);
}

}  // namespace

XFrames* XFrames::Instance() {
    return XFrameFollower::Follower();
}
#else
XFrames* XFrames::Instance() {
    return nullptr;
}
#endif
