// The program's reading of a window's frame under a real X server and window manager, while the
// window manager moves the window over and over at another client's request (as a pager or a
// drag does): each reading is one whole. The frame that the window manager declares and its
// frame window lie as far apart in every reading as they do at rest. The program keeps that distance from a reading to place
// a window that is maximised later: a reading made of two moments would put it elsewhere.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#ifdef PQ_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "platform/windowplace.h"
#include "platform/workarea.h"
#include "tests/support/xsession.h"

namespace {

constexpr int kWaitMs = 60000;  // only a broken set-up waits this long
// The readings' own limit: on a loaded machine whose processor the session's programs share,
// the window manager moved the window some 350 times in a minute, and the readings took longer.
constexpr int kReadingMs = 300000;
constexpr int kReadings = 3000;       // at least
constexpr int kMovedReadings = 300;   // of them with the window away from where it rested
constexpr char kOnDisplayVar[] = "PQ_TEST_FRAME_READING";

std::string Text(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at (" + std::to_string(r.x()) + "," +
           std::to_string(r.y()) + ")";
}

#ifdef PQ_HAVE_XCB
// Another client on the display that asks the window manager to move one window's frame to
// two places in turn, as fast as the server takes its requests, until it is stopped.
class Mover {
public:
    Mover(xcb_window_t window, QPoint first, QPoint second) : window_(window), places_{first, second} {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_) != 0) return;
        type_ = Atom("_NET_MOVERESIZE_WINDOW");
        thread_ = std::thread([this] { Run(); });
    }
    ~Mover() {
        Stop();
        xcb_disconnect(connection_);
    }
    bool Running() const { return thread_.joinable(); }
    // Stops the moves once the one to the second place is asked for.
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int Moves() const { return moves_; }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    void Run() {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        for (int i = 0; !stop_ || i % 2 != 0; ++i) {
            const QPoint to = places_[i % 2];
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window_;
            message.type = type_;
            // North-west gravity, x and y given, from a pager.
            message.data.data32[0] = 1u | (1u << 8) | (1u << 9) | (2u << 12);
            message.data.data32[1] = static_cast<uint32_t>(to.x());
            message.data.data32[2] = static_cast<uint32_t>(to.y());
            xcb_send_event(connection_, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
            // Each request taken by the server before the next is sent.
            std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
            ++moves_;
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_;
    QPoint places_[2];
    xcb_atom_t type_ = XCB_ATOM_NONE;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> moves_{0};
};
#endif

// ---- In the program's process on the display ----

TEST(RealFrameReadingOnDisplay, EachReadingIsOneWhole) {
    if (qEnvironmentVariable(kOnDisplayVar).isEmpty()) GTEST_SKIP() << "runs on the display of RealFrameReading";
#ifndef PQ_HAVE_XCB
    GTEST_SKIP() << "reads the X server";
#else
    const QPoint first(40, 50);
    const QPoint second(300, 260);
    QWidget window;
    WatchNormalFramePlace(&window);
    window.resize(300, 200);
    window.move(first);
    window.show();
    std::optional<FrameNow> rest;
    ASSERT_TRUE(WaitFor(
        [&] {
            rest = WindowFrameNow(&window);
            // Framed, the frame declared round it (its title bar above it).
            return rest && rest->client == window.size() && rest->frame.height() > rest->client.height();
        },
        kWaitMs))
        << "the window shows framed at its place";
    const QPoint apart = rest->frame.topLeft() - rest->outer.topLeft();

    Mover mover(static_cast<xcb_window_t>(window.winId()), second, first);
    ASSERT_TRUE(mover.Running()) << "the second client connects";
    // As many readings as it takes to see the window moved often: a loaded machine may run the
    // window manager seldom.
    int moved = 0;
    QElapsedTimer waited;
    waited.start();
    for (int i = 0; i < kReadings || moved < kMovedReadings; ++i) {
        ASSERT_LT(waited.elapsed(), kReadingMs) << "the window manager moves the window: " << mover.Moves() << " moves, "
                                                << i << " readings, " << moved << " of them moved";
        const std::optional<FrameNow> now = WindowFrameNow(&window);
        ASSERT_TRUE(now) << "reading " << i;
        ASSERT_EQ(now->frame.topLeft() - now->outer.topLeft(), apart)
            << "reading " << i << ": declared " << Text(now->frame) << ", frame window " << Text(now->outer)
            << ", at rest " << Text(rest->frame) << " in " << Text(rest->outer);
        ASSERT_EQ(now->frame.size(), rest->frame.size()) << "reading " << i;
        if (now->outer.topLeft() != rest->outer.topLeft()) ++moved;
    }
    mover.Stop();
#endif
}

// ---- In the test process ----

TEST(RealFrameReading, EachReadingOfAFrameThatTheWindowManagerMovesIsOneWhole) {
    for (const QString& window_manager : WindowManagers()) {
        SCOPED_TRACE(window_manager.toStdString());
        XSession x(QSize(1024, 768), window_manager);
        ASSERT_TRUE(x.Ready()) << x.Error();
        QProcessEnvironment env = x.Environment();
        env.insert(kOnDisplayVar, "1");
        QProcess program;
        x.StartTestProgram(program, env, {QStringLiteral("--gtest_filter=RealFrameReadingOnDisplay.*")});
        ASSERT_TRUE(program.waitForStarted(kWaitMs));
        ASSERT_TRUE(x.WaitForEnd(program, kReadingMs + 2 * kWaitMs));
        const std::string output = program.readAll().toStdString();
        EXPECT_TRUE(program.exitCode() == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos) << output;
    }
}

}  // namespace
