#include <gtest/gtest.h>

#include <QMargins>
#include <QRect>
#include <QSize>
#include <Qt>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/framereports.h"

namespace {

// The window system's reports of a window (the window manager's frame window, the client area's
// size) and its states, in the orders the X server gave them under four window managers at
// 1280x1024 with a client area of 1024x768: which place each report leaves. No report may ever
// leave a place that is not one of the window's own in its normal state, nor, after any report,
// a resting place for a window that the window system does not show.
TEST(NormalFrameReports, ThePlaceIsTheLastGeometryOfTheNormalState) {
    struct Event {
        std::optional<Qt::WindowStates> state;  // a state, or else a geometry
        QRect frame;
        QSize client;
        Qt::Orientations maximised = {};  // with a state: in which directions (none: both)
    };
    const Qt::WindowStates normal = Qt::WindowNoState;
    const Qt::WindowStates maximised = Qt::WindowMaximized;
    const Qt::WindowStates minimised = Qt::WindowMinimized;
    const QSize client(1024, 768);
    auto s = [](Qt::WindowStates state, Qt::Orientations in = {}) { return Event{state, {}, {}, in}; };
    auto g = [](QRect frame, QSize size) { return Event{std::nullopt, frame, size}; };
    auto join = [](std::initializer_list<std::vector<Event>> parts) {
        std::vector<Event> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };

    // openbox: the state before the geometry both ways, the client area sized apart from the
    // frame; a minimise shades the frame and slides it to the screen's bottom, a return slides
    // it back.
    const QSize ob_max(1280, 1003);
    const QRect ob_full(0, 0, 1280, 1024);
    auto ob_at = [](int x, int y) { return QRect(x, y, 1026, 795); };
    auto ob_maximise = [&](QRect from) { return std::vector<Event>{s(maximised), g(from, ob_max), g(ob_full, ob_max)}; };
    auto ob_restore = [&](QRect to) { return std::vector<Event>{s(normal), g(to, ob_max), g(to, client)}; };
    auto ob_minimise = [&](QRect from) {
        return std::vector<Event>{s(minimised), g(QRect(from.topLeft(), QSize(1026, 22)), client),
                                  g(QRect(364, 749, 491, 22), client), g(QRect(605, 1280, 64, 22), client)};
    };
    auto ob_return = [&](QRect to) {
        return std::vector<Event>{s(normal), g(QRect(605, 1280, 64, 22), client), g(QRect(215, 421, 751, 22), client),
                                  g(to, client)};
    };
    // mutter: the frame window holds invisible borders; the state first as it maximises, last
    // as it restores, the client area before the frame both ways.
    const QSize mu_max(1280, 987);
    auto mu_at = [](int x, int y) { return QRect(x, y, 1044, 823); };
    auto mu_maximise = [&](QRect from) { return std::vector<Event>{s(maximised), g(from, mu_max), g(ob_full, mu_max)}; };
    auto mu_restore = [&](QRect to) { return std::vector<Event>{g(ob_full, client), g(to, client), s(normal)}; };
    // xfwm4: the state last both ways, the frame before the client area.
    const QSize xf_max(1280, 1000);
    auto xf_at = [](int x, int y) { return QRect(x, y, 1034, 802); };
    auto xf_maximise = [&](QRect) { return std::vector<Event>{g(ob_full, client), g(ob_full, xf_max), s(maximised)}; };
    auto xf_restore = [&](QRect to) { return std::vector<Event>{g(to, xf_max), g(to, client), s(normal)}; };
    // icewm: the state last both ways; the maximised frame window's borders lie off the screen,
    // whose work area ends above the task bar.
    const QRect ice_work(0, 0, 1280, 998);
    const QRect ice_full(-5, -5, 1290, 1008);
    const QSize ice_max(1280, 979);
    auto ice_at = [](int x, int y) { return QRect(x, y, 1034, 797); };
    auto ice_maximise = [&](QRect) { return std::vector<Event>{g(ice_full, client), g(ice_full, ice_max), s(maximised)}; };
    auto ice_restore = [&](QRect to) { return std::vector<Event>{g(to, ice_max), g(to, client), s(normal)}; };
    // fluxbox: a maximise in two steps, the height first, each before its state (read at once
    // when the program takes its notice after both); a restore by way of a frame as wide as the
    // screen at the restored height.
    const QRect fl_work(0, 0, 1280, 1004);
    auto fl_at = [](int x, int y) { return QRect(x, y, 1026, 814); };
    const QSize fl_client(1024, 790);
    auto fl_maximise = [&](QRect from) {
        const QRect high(from.x(), 0, 1026, 1004);
        return std::vector<Event>{g(high, fl_client), g(high, QSize(1024, 980)), s(maximised, Qt::Vertical),
                                  g(QRect(0, 0, 1280, 1004), QSize(1280, 982)), s(maximised)};
    };
    auto fl_maximise_at_once = [&](QRect from) {
        const QRect high(from.x(), 0, 1026, 1004);
        return std::vector<Event>{g(high, fl_client), g(high, QSize(1024, 980)), s(maximised),
                                  g(QRect(from.x(), 0, 1024, 1002), QSize(1024, 980)),
                                  g(QRect(0, 0, 1280, 1004), QSize(1024, 980)), g(QRect(0, 0, 1280, 1004), QSize(1280, 982))};
    };
    auto fl_restore = [&](QRect to) {
        const QRect wide(0, to.y(), 1280, 814);
        return std::vector<Event>{g(QRect(0, 0, 1282, 1006), QSize(1280, 982)), g(wide, QSize(1280, 982)),
                                  g(wide, QSize(1278, 790)), s(normal), g(to, QSize(1278, 790)), g(to, fl_client)};
    };

    struct Case {
        const char* what;
        std::vector<Event> events;
        QRect place;                 // at the end, in frame-window terms
        bool restored;               // at the end
        std::vector<QRect> allowed;  // every place the window may have on the way
        QRect work = QRect(0, 0, 1280, 1024);
    };
    auto own = [](QRect frame, QSize size) { return QRect(frame.topLeft(), size); };
    const Case cases[] = {
        {"not framed yet: nothing placed", {s(normal)}, {}, false, {}},
        {"openbox: moved, maximised, restored, moved and maximised with the move",
         join({{s(normal), g(ob_at(129, 97), client), g(ob_at(150, 120), client)},
               ob_maximise(ob_at(150, 120)),
               ob_restore(ob_at(150, 120)),
               {g(ob_at(60, 80), client)},
               ob_maximise(ob_at(60, 80))}),
         own(ob_at(60, 80), client), false, {own(ob_at(129, 97), client), own(ob_at(150, 120), client), own(ob_at(60, 80), client)}},
        {"openbox: a small move last before a maximise",
         join({{s(normal), g(ob_at(132, 91), client), g(ob_at(133, 111), client)}, ob_maximise(ob_at(133, 111))}),
         own(ob_at(133, 111), client), false, {own(ob_at(132, 91), client), own(ob_at(133, 111), client)}},
        {"openbox: minimised and back, the frame slid and shaded on the way",
         join({{s(normal), g(ob_at(150, 120), client)}, ob_minimise(ob_at(150, 120)), ob_return(ob_at(150, 120))}),
         own(ob_at(150, 120), client), true, {own(ob_at(150, 120), client)}},
        {"openbox: minimised, the program ends before it comes back",
         join({{s(normal), g(ob_at(150, 120), client)}, ob_minimise(ob_at(150, 120))}),
         own(ob_at(150, 120), client), false, {own(ob_at(150, 120), client)}},
        {"openbox: shown maximised, never restored", join({{s(normal)}, ob_maximise(ob_at(129, 97))}), {}, false, {}},
        {"openbox: shown maximised, restored", join({{s(maximised), g(ob_full, ob_max)}, ob_restore(ob_at(400, 277))}),
         own(ob_at(400, 277), client), true, {own(ob_at(400, 277), client)}},
        {"mutter: moved, maximised, restored, moved, maximised",
         join({{s(normal), g(mu_at(118, 68), client), g(mu_at(140, 112), client)},
               mu_maximise(mu_at(140, 112)),
               mu_restore(mu_at(140, 112)),
               {g(mu_at(50, 72), client)},
               mu_maximise(mu_at(50, 72))}),
         own(mu_at(50, 72), client), false, {own(mu_at(118, 68), client), own(mu_at(140, 112), client), own(mu_at(50, 72), client)}},
        {"mutter: maximised and restored, then the state is normal",
         join({{s(normal), g(mu_at(140, 112), client)}, mu_maximise(mu_at(140, 112)), mu_restore(mu_at(140, 112))}),
         own(mu_at(140, 112), client), true, {own(mu_at(140, 112), client)}},
        {"mutter: minimised, the same geometry given again",
         {s(normal), g(mu_at(50, 72), client), s(minimised), g(mu_at(50, 72), client)},
         own(mu_at(50, 72), client), false, {own(mu_at(50, 72), client)}},
        {"xfwm4: moved, maximised, restored, moved, maximised",
         join({{s(normal), g(xf_at(128, 76), client), g(xf_at(150, 120), client)},
               xf_maximise(xf_at(150, 120)),
               xf_restore(xf_at(150, 120)),
               {g(xf_at(60, 80), client)},
               xf_maximise(xf_at(60, 80))}),
         own(xf_at(60, 80), client), false, {own(xf_at(128, 76), client), own(xf_at(150, 120), client), own(xf_at(60, 80), client)}},
        {"xfwm4: shown maximised, restored, maximised again",
         join({{s(maximised), g(ob_full, xf_max)}, xf_restore(xf_at(200, 160)), xf_maximise(xf_at(200, 160))}),
         own(xf_at(200, 160), client), false, {own(xf_at(200, 160), client)}},
        {"icewm: moved, maximised, restored, moved, maximised",
         join({{s(normal), g(ice_at(128, 69), client), g(ice_at(150, 120), client)},
               ice_maximise(ice_at(150, 120)),
               ice_restore(ice_at(150, 120)),
               {g(ice_at(60, 80), client)},
               ice_maximise(ice_at(60, 80))}),
         own(ice_at(60, 80), client), false, {own(ice_at(128, 69), client), own(ice_at(150, 120), client), own(ice_at(60, 80), client)},
         ice_work},
        {"icewm: restored and left so", join({{s(maximised), g(ice_full, ice_max)}, ice_restore(ice_at(150, 120))}),
         own(ice_at(150, 120), client), true, {own(ice_at(150, 120), client)}, ice_work},
        // The main window on an 800x600 screen: as high as the work area in its normal state.
        {"openbox: a window as high as the work area, moved and maximised",
         join({{s(normal), g(QRect(30, 0, 722, 600), QSize(720, 575))},
               {s(maximised), g(QRect(30, 0, 722, 600), QSize(800, 581)), g(QRect(0, 0, 800, 600), QSize(800, 581))},
               ob_restore(QRect(30, 0, 722, 600)).front().state ? std::vector<Event>{s(normal), g(QRect(30, 0, 722, 600), QSize(800, 581)), g(QRect(30, 0, 722, 600), QSize(720, 575))} : std::vector<Event>{},
               {s(maximised), g(QRect(30, 0, 722, 600), QSize(800, 581)), g(QRect(0, 0, 800, 600), QSize(800, 581))}}),
         QRect(30, 0, 720, 575), false, {QRect(30, 0, 720, 575)}, QRect(0, 0, 800, 600)},
        {"xfwm4: a window as high as the work area, restored and maximised again",
         {s(maximised), g(QRect(0, 0, 800, 600), QSize(800, 576)), g(QRect(30, 0, 730, 600), QSize(800, 576)),
          g(QRect(30, 0, 730, 600), QSize(720, 566)), s(normal), g(QRect(0, 0, 800, 600), QSize(720, 566)),
          g(QRect(0, 0, 800, 600), QSize(800, 576)), s(maximised)},
         QRect(30, 0, 720, 566), false, {QRect(30, 0, 720, 566)}, QRect(0, 0, 800, 600)},
        {"xfwm4: a window as high as the work area, moved and maximised at once",
         {s(normal), g(QRect(70, 0, 730, 600), QSize(720, 566)), g(QRect(46, 0, 730, 600), QSize(720, 566)),
          g(QRect(0, 0, 800, 600), QSize(720, 566)), g(QRect(0, 0, 800, 600), QSize(800, 576)), s(maximised)},
         QRect(46, 0, 720, 566), false, {QRect(70, 0, 720, 566), QRect(46, 0, 720, 566)}, QRect(0, 0, 800, 600)},
        // The notice of an earlier change of state taken after the maximise: the state read
        // then is the maximised one, before the moves made before it are taken.
        {"xfwm4: a move and a maximise taken after the maximised state was read",
         {s(normal), g(QRect(22, 0, 730, 600), QSize(720, 566)), s(maximised), g(QRect(69, 0, 730, 600), QSize(720, 566)),
          g(QRect(70, 0, 730, 600), QSize(720, 566)), g(QRect(0, 0, 800, 600), QSize(800, 576)), s(maximised)},
         QRect(70, 0, 720, 566), false, {QRect(22, 0, 720, 566), QRect(69, 0, 720, 566), QRect(70, 0, 720, 566)},
         QRect(0, 0, 800, 600)},
        {"metacity: maximised by a move to the corner, then the size",
         {s(normal), g(QRect(236, 175, 730, 757), QSize(720, 720)), s(maximised),
          g(QRect(0, 0, 730, 757), QSize(720, 720)), g(QRect(0, 0, 1280, 1024), QSize(1280, 987))},
         QRect(236, 175, 720, 720), false, {QRect(236, 175, 720, 720)}},
        {"fluxbox: maximised in two steps, restored, maximised again",
         join({{s(normal), g(fl_at(200, 160), fl_client)},
               fl_maximise(fl_at(200, 160)),
               fl_restore(fl_at(200, 160)),
               fl_maximise(fl_at(200, 160))}),
         own(fl_at(200, 160), fl_client), false, {own(fl_at(200, 160), fl_client)}, fl_work},
        {"fluxbox: moved, maximised in two steps read as one",
         join({{s(normal), g(fl_at(200, 160), fl_client), g(fl_at(188, 124), fl_client)}, fl_maximise_at_once(fl_at(188, 124))}),
         own(fl_at(188, 124), fl_client), false, {own(fl_at(200, 160), fl_client), own(fl_at(188, 124), fl_client)}, fl_work},
        // fluxbox on an 800x600 screen: a window as high as the work area is maximised in height
        // first, its border taken off.
        {"fluxbox: a window as high as the work area, maximised, restored, moved and minimised",
         {s(normal), g(QRect(47, 0, 722, 580), QSize(720, 556)), s(maximised, Qt::Vertical),
          g(QRect(47, 0, 720, 578), QSize(720, 556)), g(QRect(0, 0, 800, 580), QSize(720, 556)),
          g(QRect(0, 0, 800, 580), QSize(800, 558)), s(maximised), g(QRect(0, 0, 802, 582), QSize(800, 558)),
          g(QRect(0, 0, 800, 580), QSize(800, 558)), g(QRect(0, 0, 800, 580), QSize(798, 556)), s(normal),
          g(QRect(47, 0, 722, 580), QSize(798, 556)), g(QRect(47, 0, 722, 580), QSize(720, 556)), s(normal),
          g(QRect(15, 0, 722, 580), QSize(720, 556)), s(minimised)},
         QRect(15, 0, 720, 556), false, {QRect(47, 0, 720, 556), QRect(15, 0, 720, 556)}, QRect(0, 0, 800, 580)},
        {"fluxbox: a window as high as the work area, moved and maximised",
         {s(normal), g(QRect(78, 0, 722, 580), QSize(720, 556)), g(QRect(45, 0, 722, 580), QSize(720, 556)),
          g(QRect(46, 0, 722, 580), QSize(720, 556)), s(maximised, Qt::Vertical),
          g(QRect(46, 0, 720, 578), QSize(720, 556)), g(QRect(0, 0, 800, 580), QSize(720, 556)),
          g(QRect(0, 0, 800, 580), QSize(800, 558)), s(maximised)},
         QRect(46, 0, 720, 556), false,
         {QRect(78, 0, 720, 556), QRect(45, 0, 720, 556), QRect(46, 0, 720, 556)}, QRect(0, 0, 800, 580)},
        {"a window maximised in height, moved, maximised",
         {s(normal), g(QRect(100, 50, 730, 400), QSize(720, 366)), s(maximised, Qt::Vertical),
          g(QRect(100, 0, 730, 600), QSize(720, 566)), g(QRect(140, 0, 730, 600), QSize(720, 566)), s(maximised),
          g(QRect(0, 0, 800, 600), QSize(800, 576))},
         QRect(100, 50, 720, 366), false, {QRect(100, 50, 720, 366)}, QRect(0, 0, 800, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NormalFrameReports reports;
        int index = 0;
        for (const Event& e : c.events) {
            if (e.state)
                reports.State(*e.state, e.maximised);
            else
                reports.Geometry(e.frame, e.client, c.work);
            const QRect place = reports.Place();
            EXPECT_TRUE(place.isEmpty() || std::find(c.allowed.begin(), c.allowed.end(), place) != c.allowed.end())
                << "event " << index << " placed the window at " << place.x() << "," << place.y() << " "
                << place.width() << "x" << place.height();
            // Read where the window system does not show it, it rests at one of its own places.
            const QRect resting = reports.RestingPlace();
            EXPECT_TRUE(resting.isEmpty() || std::find(c.allowed.begin(), c.allowed.end(), resting) != c.allowed.end())
                << "after event " << index << " the window rests at " << resting.x() << "," << resting.y() << " "
                << resting.width() << "x" << resting.height();
            ++index;
        }
        EXPECT_EQ(reports.Place(), c.place);
        EXPECT_EQ(reports.Restored(), c.restored);
    }
}

// Where a window rests where the window system does not show it (hidden on another desktop,
// shaded, or in a state the program has not taken yet), and whether a reading of it shown in the
// normal state is where it rests: the geometries that wait for the next change of state judged as
// a maximise judges them. A window as wide as the work area (the auto-save list on an 800x600
// screen) rests at the last of them at its own size, which waits for a change of state that never
// comes; a frame sized to the work area before the window manager names the maximise (xfwm4,
// icewm), a full screen's or a restore's step is not a place the window rests at. A window
// resized by hand to cover the work area and then hidden is taken for a maximise's step too: it
// keeps the place it had before. Shown, a frame that covers the work area at another size than the
// window rests at is the window's own where it is as much larger than its client as at rest (a user
// sizes a window to fill the work area's height, the window manager frame and client together), a
// step of a change of state where it is framed otherwise.
TEST(NormalFrameReports, AWindowRestsAtItsLastGeometryInTheNormalState) {
    const QRect work(0, 0, 800, 600);
    const QSize list(802, 320);
    const QRect wide_max(0, 0, 800, 600);
    const QSize list_max(800, 576);
    // A window that fits, resting at (100,100); its maximised client; a window as wide as the
    // work area.
    const QRect rest(100, 100, 500, 345);
    const QSize client(498, 320);
    const QSize client_max(796, 573);
    const QRect at_rest(rest.topLeft(), client);
    const QRect wide(0, 100, 800, 345);
    const QSize wide_client(798, 320);
    struct Event {
        std::optional<Qt::WindowStates> state;
        QRect frame;
        QSize client;
        Qt::Orientations maximised = {};
    };
    auto s = [](Qt::WindowStates state, Qt::Orientations in = {}) { return Event{state, {}, {}, in}; };
    auto g = [](QRect frame, QSize size) { return Event{std::nullopt, frame, size}; };
    const Qt::WindowStates normal = Qt::WindowNoState;
    const Qt::WindowStates maximised = Qt::WindowMaximized;
    struct Live {
        QRect frame;
        QSize client;
        bool rests;
    };
    const struct {
        const char* what;
        std::vector<Event> events;
        QRect resting;
        QRect place;
        std::vector<Live> live;  // readings of the window shown now in the normal state
    } cases[] = {
        {"dragged from the middle to the left edge in steps",
         {s(normal), g(QRect(100, 225, 804, 345), list), g(QRect(60, 180, 804, 345), list),
          g(QRect(20, 125, 804, 345), list), g(QRect(0, 100, 804, 345), list)},
         QRect(0, 100, 802, 320), QRect(20, 125, 802, 320),
         {{QRect(0, 100, 804, 345), list, true}, {QRect(0, 0, 800, 600), list_max, false},
          {QRect(0, 0, 804, 600), QSize(802, 575), true}}},
        {"wider than the work area, moved down at the left edge (icewm keeps it there)",
         {s(normal), g(QRect(-5, 150, 812, 349), list), g(QRect(-5, 176, 812, 349), list)},
         QRect(-5, 176, 802, 320), QRect(), {{QRect(-5, 176, 812, 349), list, true}}},
        {"moved while the window manager sized the client apart",
         {s(normal), g(QRect(40, 200, 804, 345), list), g(QRect(0, 120, 804, 345), list),
          g(QRect(0, 120, 804, 345), QSize(900, 320))},
         QRect(0, 120, 802, 320), QRect(40, 200, 802, 320), {{QRect(0, 120, 804, 345), QSize(900, 320), false}}},
        {"restored from maximised to its width",
         {s(maximised), g(wide_max, list_max), g(QRect(0, 83, 804, 345), list_max), g(QRect(0, 83, 804, 345), list),
          s(normal)},
         QRect(0, 83, 802, 320), QRect(), {{QRect(0, 83, 804, 345), list, true}}},
        {"maximised after its move",
         {s(normal), g(QRect(40, 200, 804, 345), list), g(QRect(0, 120, 804, 345), list), s(maximised),
          g(wide_max, list_max)},
         QRect(0, 120, 802, 320), QRect(0, 120, 802, 320), {}},
        {"minimised after its move",
         {s(normal), g(QRect(40, 200, 804, 345), list), g(QRect(0, 120, 804, 345), list), s(Qt::WindowMinimized)},
         QRect(0, 120, 802, 320), QRect(0, 120, 802, 320), {}},
        {"a window that fits: where it was left",
         {s(normal), g(QRect(40, 200, 500, 345), QSize(498, 320))},
         QRect(40, 200, 498, 320), QRect(40, 200, 498, 320), {{QRect(40, 200, 500, 345), QSize(498, 320), true}}},
        // The state not taken yet: each step of a change of state that the window manager
        // makes before it names the state is not where the window rests.
        {"xfwm4: the frame sized to the work area, the maximise not named yet",
         {s(normal), g(rest, client), g(wide_max, client), g(wide_max, client_max)},
         at_rest, at_rest, {{wide_max, client, false}, {wide_max, client_max, false}, {rest, client, true}}},
        {"icewm: the frame sized past the work area, the maximise not named yet",
         {s(normal), g(rest, client), g(QRect(-5, -5, 810, 610), client), g(QRect(-5, -5, 810, 610), QSize(800, 581))},
         at_rest, at_rest, {{QRect(-5, -5, 810, 610), QSize(800, 581), false}}},
        {"fluxbox: the height first at the rest width, the maximise not named yet",
         {s(normal), g(rest, client), g(QRect(100, 0, 500, 600), client), g(QRect(100, 0, 500, 600), QSize(498, 575))},
         at_rest, at_rest, {{QRect(100, 0, 500, 600), QSize(498, 575), true}}},
        {"restored: the state normal, then a full-width step",
         {s(normal), g(rest, client), s(maximised), g(wide_max, client_max), s(normal), g(wide, QSize(796, 320))},
         at_rest, at_rest, {{wide, QSize(796, 320), false}}},
        {"restored: the state normal, a full-width step, then the restored geometry",
         {s(normal), g(rest, client), s(maximised), g(wide_max, client_max), s(normal), g(wide, QSize(796, 320)),
          g(rest, client)},
         at_rest, at_rest, {{rest, client, true}}},
        {"restored: a full-width step before the state",
         {s(normal), g(rest, client), s(maximised), g(wide_max, client_max), g(wide, QSize(796, 320)), s(normal)},
         at_rest, at_rest, {}},
        {"restored: a full-width step before the state, then the restored geometry",
         {s(normal), g(rest, client), s(maximised), g(wide_max, client_max), g(wide, QSize(796, 320)), s(normal),
          g(rest, client)},
         at_rest, at_rest, {{rest, client, true}}},
        {"xfwm4: a window as wide as the work area resting at (0,100), the maximise not named yet",
         {s(normal), g(wide, wide_client), g(wide_max, wide_client), g(wide_max, client_max)},
         QRect(wide.topLeft(), wide_client), QRect(),
         {{wide, wide_client, true}, {wide_max, client_max, false}}},
        {"maximised in height, the geometry before the state",
         {s(normal), g(rest, client), g(QRect(100, 0, 500, 600), QSize(498, 575))}, at_rest, at_rest, {}},
        {"full screen, the geometry before the state",
         {s(normal), g(rest, client), g(wide_max, QSize(800, 600))}, at_rest, at_rest,
         {{wide_max, QSize(800, 600), false}}},
        {"full screen, named",
         {s(normal), g(rest, client), s(Qt::WindowFullScreen), g(wide_max, QSize(800, 600))}, at_rest, at_rest, {}},
        {"resized by hand to cover the work area, then hidden: the place before",
         {s(normal), g(rest, client), g(wide, wide_client)}, at_rest, at_rest, {{wide, wide_client, true}}},
        {"as wide as the work area, then shaded",
         {s(normal), g(wide, wide_client), g(QRect(0, 100, 800, 22), wide_client)},
         QRect(wide.topLeft(), wide_client), QRect(), {{QRect(0, 100, 800, 22), wide_client, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NormalFrameReports reports;
        for (const Event& e : c.events) {
            if (e.state)
                reports.State(*e.state, e.maximised);
            else
                reports.Geometry(e.frame, e.client, work);
        }
        EXPECT_EQ(reports.RestingPlace(), c.resting);
        EXPECT_EQ(reports.Place(), c.place);
        for (const Live& l : c.live)
            EXPECT_EQ(reports.RestsAt(l.frame, l.client, work), l.rests)
                << "read at " << l.frame.x() << "," << l.frame.y() << " " << l.frame.width() << "x" << l.frame.height();
    }
}

// The frame declared for a reported frame window, as the readings of the window taught it:
// mutter's invisible borders taken off at the decoration they were read at (normal and
// maximised differ), none at a decoration no reading showed or where the frame window only holds
// the client; fluxbox's declared frame, a pixel right of and below its frame window, and borders
// wider than any invisible border leave the frame window as the frame.
TEST(DeclaredFrames, EachReportIsTheFrameDeclaredAtItsDecoration) {
    struct Reading {
        QRect outer, declared;
        QSize client;
    };
    const QSize client(1024, 768);
    const Reading mutter_normal{QRect(140, 112, 1044, 823), QRect(150, 120, 1024, 805), client};
    const Reading mutter_maximised{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024), QSize(1280, 987)};
    const struct {
        const char* what;
        std::vector<Reading> readings;
        QRect outer;
        QSize client;
        std::optional<QRect> declared;
    } cases[] = {
        {"mutter, moved at the decoration read", {mutter_normal}, QRect(40, 50, 1044, 823), client, QRect(50, 58, 1024, 805)},
        {"mutter, sized at the decoration read", {mutter_normal}, QRect(90, -8, 740, 1042), QSize(720, 987),
         QRect(100, 0, 720, 1024)},
        {"mutter, maximised after a normal reading", {mutter_normal}, QRect(0, 0, 1280, 1024), QSize(1280, 987),
         std::nullopt},
        {"mutter, maximised and read so", {mutter_normal, mutter_maximised}, QRect(0, 0, 1280, 1024), QSize(1280, 987),
         QRect(0, 0, 1280, 1024)},
        {"mutter, the frame window sized before the client", {mutter_normal, mutter_maximised},
         QRect(0, 0, 1280, 1024), client, std::nullopt},
        {"mutter, the bare frame window before the client is framed", {mutter_normal},
         QRect(100, 37, 1024, 768), client, std::nullopt},
        {"mutter, the bare frame window after a reading of it", {{QRect(100, 37, 1024, 768), QRect(100, 37, 1024, 768), client}},
         QRect(100, 37, 1024, 768), client, std::nullopt},
        {"no reading", {}, QRect(140, 112, 1044, 823), client, std::nullopt},
        {"openbox, the declared frame is the frame window",
         {{QRect(129, 97, 1026, 795), QRect(129, 97, 1026, 795), client}}, QRect(60, 80, 1026, 795), client,
         QRect(60, 80, 1026, 795)},
        {"fluxbox, the frame window grown a pixel down before its client",
         {{QRect(1, 1, 799, 579), QRect(1, 1, 799, 579), QSize(797, 555)},
          {QRect(1, 0, 799, 580), QRect(1, 0, 799, 579), QSize(797, 555)}},
         QRect(1, 0, 799, 580), QSize(797, 555), QRect(1, 0, 799, 580)},
        {"fluxbox, the declared frame a pixel right and below",
         {{QRect(200, 160, 1026, 814), QRect(201, 161, 1026, 814), QSize(1024, 790)}}, QRect(188, 124, 1026, 814),
         QSize(1024, 790), QRect(188, 124, 1026, 814)},
        {"borders wider than invisible ones",
         {{QRect(0, 0, 1280, 1024), QRect(100, 100, 1080, 824), QSize(1024, 768)}}, QRect(0, 0, 1280, 1024),
         QSize(1024, 768), QRect(0, 0, 1280, 1024)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeclaredFrames frames;
        for (const Reading& r : c.readings) frames.Learn(r.outer, r.declared, r.client);
        EXPECT_EQ(frames.Knows(c.outer.size(), c.client),
                  std::any_of(c.readings.begin(), c.readings.end(), [&](const Reading& r) {
                      return r.outer.size() - r.client == c.outer.size() - c.client;
                  }));
        EXPECT_EQ(frames.Declared(c.outer, c.client), c.declared);
    }
}

// A window manager's reports of a window sized or moved and then maximised, in the order the X
// server gave them, each reading of the window just before the report at a decoration no
// reading showed yet that it was made for; the frames declared for them judged: the window keeps the place and size
// it was given, not one its frame window with the invisible borders round the frame gave, nor
// one read while the window manager was between two sizes.
TEST(DeclaredFrames, SizingsKeepTheirPlaceAtAMaximise) {
    struct Event {
        enum Kind { kRead, kReport, kState } kind;
        QRect outer, declared;  // the frame window; with a reading, the frame declared round the client
        QSize client;
        Qt::WindowStates state;
    };
    auto read = [](QRect outer, QRect declared, QSize client) { return Event{Event::kRead, outer, declared, client, {}}; };
    auto report = [](QRect outer, QSize client) { return Event{Event::kReport, outer, {}, client, {}}; };
    auto state = [](Qt::WindowStates s) { return Event{Event::kState, {}, {}, {}, s}; };
    const QRect full(0, 0, 1280, 1024);
    const QSize maximised(1280, 987);
    // The frame window round a declared frame: 10 pixels left, right and below, 8 above.
    auto outer_of = [](QRect declared) { return declared.adjusted(-10, -8, 10, 10); };
    // The place that the frames declared for the reports leave.
    auto PlaceAfter = [](const std::vector<Event>& events, const QRect& work = QRect(0, 0, 1280, 1024)) {
        DeclaredFrames frames;
        NormalFrameReports reports;
        for (const Event& e : events) {
            if (e.kind == Event::kRead)
                frames.Learn(e.outer, e.declared, e.client);
            else if (e.kind == Event::kState)
                reports.State(e.state);
            else if (const auto frame = frames.Declared(e.outer, e.client))
                reports.Geometry(*frame, e.client, work);
        }
        return reports.Place();
    };
    auto maximise = [&](QRect from) {
        return std::vector<Event>{state(Qt::WindowMaximized), report(from, maximised), read(full, full, maximised),
                                  report(full, maximised)};
    };
    const QRect before(150, 120, 1024, 805);  // the declared frame as the window opened
    const QSize client(1024, 768);
    const struct {
        const char* what;
        QRect declared;  // the frame sized to
        QSize client;
    } sizings[] = {
        {"1 px short of the work area's height", QRect(100, 0, 720, 1023), QSize(720, 986)},
        {"10 px short of the work area's height", QRect(100, 0, 720, 1014), QSize(720, 977)},
        {"1 px short of the work area's width", QRect(0, 120, 1279, 805), QSize(1279, 768)},
    };
    for (const auto& s : sizings) {
        SCOPED_TRACE(s.what);
        std::vector<Event> events = {state(Qt::WindowNoState), read(outer_of(before), before, client),
                                     report(outer_of(before), client),
                                     // One step: the client sized first, then the frame window.
                                     report(outer_of(before), s.client), read(outer_of(s.declared), s.declared, s.client),
                                     report(outer_of(s.declared), s.client)};
        const std::vector<Event> max = maximise(outer_of(s.declared));
        events.insert(events.end(), max.begin(), max.end());
        EXPECT_EQ(PlaceAfter(events), QRect(s.declared.topLeft(), s.client));
    }

    // The next start: the window shown at its stored place in the work area's height, mutter's
    // bare frame window at the client's place and size mapped before it frames the client, then
    // the framed window, then a maximise: the place is the declared frame, never the bare one.
    const QRect tall(100, 0, 720, 1024);
    const QSize tall_client(720, 987);
    std::vector<Event> events = {state(Qt::WindowNoState), report(QRect(100, 37, 720, 987), tall_client),
                                 read(outer_of(tall), tall, tall_client), report(outer_of(tall), tall_client)};
    const std::vector<Event> max = maximise(outer_of(tall));
    events.insert(events.end(), max.begin(), max.end());
    EXPECT_EQ(PlaceAfter(events), QRect(tall.topLeft(), tall_client));

    // fluxbox on an 800x600 screen: a window moved a pixel from the work area's top left
    // corner, then maximised. fluxbox takes it to the top first, its frame window a pixel
    // higher before its client is sized; the window is read in between.
    const QRect fluxbox_work(0, 0, 800, 580);
    const QRect near_corner(1, 1, 799, 579);
    const QSize near_client(797, 555);
    const std::vector<Event> fluxbox = {
        state(Qt::WindowNoState), read(near_corner, near_corner, near_client), report(near_corner, near_client),
        read(QRect(1, 0, 799, 580), QRect(1, 0, 799, 579), near_client), report(QRect(1, 0, 799, 580), near_client),
        report(QRect(1, 0, 799, 580), QSize(797, 556)), state(Qt::WindowMaximized),
        report(QRect(0, 0, 800, 580), QSize(800, 558)),
        read(QRect(0, 0, 800, 580), QRect(0, 0, 800, 580), QSize(800, 558)), report(QRect(0, 0, 800, 580), QSize(800, 558))};
    EXPECT_EQ(PlaceAfter(fluxbox, fluxbox_work), QRect(near_corner.topLeft(), near_client));
}

}  // namespace
