// The program under a real X server, used as a user uses it: started, the first-start question
// answered, a saved document with an error opened through File > Open, the branch that holds
// the error selected, expanded and collapsed; the error marks of the settings tree and of the
// branch's top page read from the screen. And started with remembered window sizes as large
// as the screen or larger: the window manager's frame round the window lies on the screen. And
// quit while maximised, start after start: the window comes back where it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/cmcGTex.h"
#include "common/indEnviron.h"
#include "platform/settingsfile.h"
#include "tests/mainwin/channelerror.h"
#include "tests/mainwin/mainrig.h"
#include "tests/support/shippedtexts.h"
#include "tests/support/xsession.h"

namespace {

constexpr int kWaitMs = 60000;  // only a broken set-up waits this long

// A patch of the error mark's red on the screen.
struct Patch {
    QRect box;
    int pixels = 0;
};

bool IsMarkRed(QRgb c) {
    return qRed(c) >= 170 && qGreen(c) <= 80 && qBlue(c) <= 80;
}

// The patches of mark red on `screen` whose pixels are not red on `before` (the tool bar's red
// arrow is there from the start), of at least a few pixels, left to right.
std::vector<Patch> NewRedPatches(const QImage& screen, const QImage& before) {
    const int w = screen.width(), h = screen.height();
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask[static_cast<size_t>(y) * w + x] =
                IsMarkRed(screen.pixel(x, y)) && !IsMarkRed(before.pixel(x, y));
    std::vector<Patch> patches;
    std::vector<QPoint> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!mask[static_cast<size_t>(y) * w + x]) continue;
            Patch patch;
            patch.box = QRect(x, y, 1, 1);
            stack.push_back({x, y});
            mask[static_cast<size_t>(y) * w + x] = 0;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++patch.pixels;
                patch.box |= QRect(p, QSize(1, 1));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h) continue;
                    uint8_t& m = mask[static_cast<size_t>(q.y()) * w + q.x()];
                    if (m) {
                        m = 0;
                        stack.push_back(q);
                    }
                }
            }
            if (patch.pixels >= 6) patches.push_back(patch);
        }
    std::sort(patches.begin(), patches.end(),
              [](const Patch& a, const Patch& b) { return a.box.x() < b.box.x(); });
    return patches;
}

// The screen once it has stopped changing: the same before and after the program of the window
// `window` has taken what came before and the window manager has handled what it asked. A
// failure says whether the program did not answer or the screen did not settle.
testing::AssertionResult SettledScreen(const XSession& x, int64_t window, QImage* screen) {
    QImage last = x.Screen();
    testing::AssertionResult program = testing::AssertionSuccess();
    const bool settled = WaitFor(
        [&] {
            program = WaitForProgram(x.Environment(), window, kWaitMs);
            if (!program) return true;
            const QImage now = x.Screen();
            const bool same = now == last;
            last = now;
            return same;
        },
        kWaitMs);
    *screen = last;
    if (!program) return program << " (waiting for the screen to settle)";
    if (!settled) return testing::AssertionFailure() << "the screen still changed after " << kWaitMs << " ms";
    return testing::AssertionSuccess();
}

// The marks on the screen: in the settings tree (new red patches of the size of its
// pictures), and on the top page of a branch, which shows the marks of the branch's nodes
// again in its larger pictures.
struct Marks {
    std::vector<Patch> tree, page;
};
Marks MarksOn(const QImage& screen, const QImage& before) {
    constexpr int kTreePicture = 16;
    Marks marks;
    for (const Patch& p : NewRedPatches(screen, before))
        (p.box.width() <= kTreePicture && p.box.height() <= kTreePicture ? marks.tree : marks.page)
            .push_back(p);
    return marks;
}

// The screen once the program of the window `window` has handled what the test did: it differs
// from `last` (the screen before) and its marks are as many as `done` takes for the outcome's;
// read again once it has stopped changing. False when that never came.
bool ScreenOnceHandled(const XSession& x, int64_t window, const QImage& before, const QImage& last,
                       const std::function<bool(const Marks&)>& done, QImage* screen) {
    const bool handled = WaitFor(
        [&] {
            const QImage now = x.Screen();
            return !(now == last) && done(MarksOn(now, before));
        },
        kWaitMs);
    EXPECT_TRUE(SettledScreen(x, window, screen));
    return handled;
}

std::string Where(const std::vector<Patch>& marks) {
    std::string text;
    for (const Patch& p : marks)
        text += " (" + std::to_string(p.box.x()) + "," + std::to_string(p.box.y()) + " " +
                std::to_string(p.box.width()) + "x" + std::to_string(p.box.height()) + ")";
    return text.empty() ? " none" : text;
}

// Starts the program on the display as the user at `home` starts it.
void StartProgram(const XSession& x, const QString& home, QProcess& program) {
    program.setProcessEnvironment(x.UserEnvironment(home));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QString::fromStdString(BinDir() + "/PQ6110K"), {});
}

TEST(RealWindow, AReopenedDocumentShowsItsErrorInTheTreeAtOnceAndAfterExpandAndCollapse) {
    QTemporaryDir dir;
    const std::string document = dir.path().toStdString() + "/bank-error.kpd";
    {
        // The document: the first bank's one channel receives outside every band.
        MainRig rig;
        rig.MakeForm();
        rig.Show();
        PutAChannelOutsideTheBands(rig);
        rig.Deliver();
        ASSERT_EQ(rig.Main().SaveDocumentOp(document), 0);
    }
    ScopedShippedTexts texts;
    XSession x;
    ASSERT_TRUE(x.Ready()) << x.Error();

    // The program as a user starts it: its own settings, the first start.
    QProcess program;
    StartProgram(x, dir.path() + "/home", program);
    ASSERT_TRUE(program.waitForStarted(kWaitMs));
    // Keys go to a window once it holds the focus, as the program's windows take it when they
    // show (and the main window again when a dialog closes).
    auto focus = [&](const std::string& title) {
        return x.WaitForFocus(QRegularExpression::escape(QString::fromStdString(title)), kWaitMs);
    };
    // The first-start question: OK keeps the default choice.
    ASSERT_TRUE(focus(LookupText("GI_AppInd_ModelOption_TitleText", 0)));
    ASSERT_TRUE(x.XDo({"key", "Return"}));
    const std::string title = LookupText("GI_Sys_AppTitle", 0);
    ASSERT_TRUE(focus(title));
    const int64_t window = XFocusedWindow(x.Environment()).id;
    // The window painted: its tool bar's red arrow, there from the start, shows.
    QImage black(x.Screen().size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    ASSERT_TRUE(WaitFor([&] { return !NewRedPatches(x.Screen(), black).empty(); }, kWaitMs))
        << "the main window shows its tool bar";
    QImage before;
    ASSERT_TRUE(SettledScreen(x, window, &before));

    // File > Open, the document's path typed into the dialog once it holds the focus (with it
    // its file-name field, which takes the focus as the dialog shows).
    ASSERT_TRUE(x.XDo({"key", "ctrl+o"}));
    ASSERT_TRUE(x.WaitForFocus("^Open$", kWaitMs));
    ASSERT_TRUE(x.XDo({"type", "--delay", "5", QString::fromStdString(document)}));
    ASSERT_TRUE(x.XDo({"key", "Return"}));
    ASSERT_TRUE(focus("bank-error.kpd"));  // the caption names the document

    // At once: one mark, on the closed memory-channel branch.
    QImage screen;
    EXPECT_TRUE(ScreenOnceHandled(x, window, before, before, [](const Marks& m) { return !m.tree.empty(); }, &screen))
        << "a mark shows in the tree after the open";
    screen.save(QString::fromStdString(BinDir() + "/../tests/realwindow-opened.png"));
    const Marks opened = MarksOn(screen, before);
    ASSERT_EQ(opened.tree.size(), 1u) << "tree marks after the open:" << Where(opened.tree);
    const QRect branch = opened.tree[0].box;

    // A click on the branch's mark selects it and opens its top page, which shows the bank's
    // line with the mark; Right expands the branch, Left collapses it. The branch's row,
    // selected, draws its picture tinted; the bank's is not.
    ASSERT_TRUE(x.XDo({"mousemove", QString::number(branch.center().x()),
                       QString::number(branch.center().y()), "click", "1"}));
    ASSERT_TRUE(x.XDo({"mousemove", "0", "0"}));  // the pointer off the marks it would cover
    ASSERT_TRUE(x.XDo({"key", "Right"}));
    // (Until the page shows, and while the branch is selected and closed, a mark is missing.)
    EXPECT_TRUE(ScreenOnceHandled(
        x, window, before, screen, [](const Marks& m) { return !m.tree.empty() && !m.page.empty(); }, &screen))
        << "marks show in the tree and on the page with the branch open";
    screen.save(QString::fromStdString(BinDir() + "/../tests/realwindow-expanded.png"));
    const Marks expanded = MarksOn(screen, before);
    ASSERT_EQ(expanded.tree.size(), 1u) << "tree marks with the branch open:" << Where(expanded.tree);
    EXPECT_GT(expanded.tree[0].box.y(), branch.bottom()) << "the bank's node lies below its branch";
    ASSERT_EQ(expanded.page.size(), 1u) << "marks on the branch's top page:" << Where(expanded.page);
    EXPECT_GT(expanded.page[0].box.x(), branch.right());
    // Up moves the selection off the branch again.
    ASSERT_TRUE(x.XDo({"key", "Left", "Up"}));
    EXPECT_TRUE(ScreenOnceHandled(x, window, before, screen, [](const Marks& m) { return !m.tree.empty(); }, &screen))
        << "a mark shows in the tree with the branch closed again";
    screen.save(QString::fromStdString(BinDir() + "/../tests/realwindow-collapsed.png"));
    const Marks collapsed = MarksOn(screen, before);
    ASSERT_EQ(collapsed.tree.size(), 1u)
        << "tree marks with the branch closed again:" << Where(collapsed.tree);
    EXPECT_EQ(collapsed.tree[0].box, branch);

    program.terminate();  // ends the program as a closed session does
    EXPECT_TRUE(x.WaitForEnd(program, kWaitMs));
}

// Starts the program for `home` and finds its window by `title` (xdotool waits until it shows).
void StartAndFindWindow(const XSession& x, const QString& home, const std::string& title, QProcess& program,
                        int64_t* id) {
    StartProgram(x, home, program);
    ASSERT_TRUE(program.waitForStarted(kWaitMs));
    const QString found =
        x.Output("xdotool", {"search", "--sync", "--onlyvisible", "--name", QString::fromStdString(title)});
    *id = found.section('\n', 0, 0).toLongLong();
    ASSERT_GT(*id, 0) << "no window named " << title;
}

std::string Text(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at (" + std::to_string(r.x()) + "," +
           std::to_string(r.y()) + ")";
}

// Remembered window sizes as large as the screen, the largest a screen can hold and the
// largest the settings file can hold: the window opens with all of its frame, title bar
// included, in the screen's work area.
TEST(RealWindow, AWindowRememberedAsLargeAsTheScreenOrLargerOpensWithItsFrameOnTheScreen) {
    ScopedShippedTexts texts;
    XSession x;
    ASSERT_TRUE(x.Ready()) << x.Error();
    const QStringList area = x.Output("xprop", {"-root", "_NET_WORKAREA"}).section('=', 1).split(',');
    ASSERT_GE(area.size(), 4) << "no work area from the window manager";
    const QRect work(area[0].trimmed().toInt(), area[1].trimmed().toInt(), area[2].trimmed().toInt(),
                     area[3].trimmed().toInt());
    const QSize screen = x.Screen().size();
    ASSERT_FALSE(screen.isEmpty());
    const std::string title = LookupText("GI_Sys_AppTitle", 0);

    const struct {
        const char* name;
        int32_t width, height;
    } cases[] = {{"the screen's size", screen.width(), screen.height()},
                 {"32767", 32767, 32767},
                 {"2147483647", INT32_MAX, INT32_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString home = dir.path() + "/home";
        {
            // The settings a user's earlier session left.
            const std::string config = (home + "/config/PQ6110K/settings.conf").toStdString();
            ::mkdir((dir.path() + "/locks").toStdString().c_str(), 0700);
            indEnviron seed(kAppMutexName, kAppSettingsKey, kAppSettingsKey,
                            {SettingsStore(config, true),
                             SettingsStore((dir.path() + "/machine.conf").toStdString(), false),
                             (dir.path() + "/locks").toStdString()});
            seed.ModelOptionInit = 1;  // no first-start question
            seed.MainLeft = seed.MainTop = 0;
            seed.MainWidth = c.width;
            seed.MainHeight = c.height;
        }
        QProcess program;
        int64_t id = 0;
        ASSERT_NO_FATAL_FAILURE(StartAndFindWindow(x, home, title, program, &id));
        // The window manager frames the window as it maps it; the program may fit it after.
        QRect frame;
        const bool on_screen = WaitFor(
            [&] {
                frame = x.FrameOf(id);
                return !frame.isEmpty() && work.contains(frame);
            },
            10000);
        EXPECT_TRUE(on_screen) << "frame " << Text(frame) << ", work area " << Text(work);
        const int64_t frame_window = XTopLevelOf(x.Environment(), id);
        // And it stays there, once the program has taken what the window manager told it and
        // the window manager has handled what the program asked in answer.
        EXPECT_TRUE(WaitForProgram(x.Environment(), id, kWaitMs));
        EXPECT_EQ(x.FrameOf(id), frame) << Text(x.FrameOf(id));
        std::printf("  frame with remembered size %s: %s\n", c.name, Text(frame).c_str());
        program.terminate();
        EXPECT_TRUE(x.WaitForEnd(program, kWaitMs));
        // The next start once the window manager has let go of this one's window.
        ASSERT_TRUE(WaitForRelease(x.Environment(), {id}, {frame_window}, kWaitMs));
    }
}

// The settings of a user at `home` whose earlier session left the window at `bounds` (left,
// top, width, height); `seed` writes them, otherwise they are read.
struct UserSettings {
    UserSettings(const QTemporaryDir& dir, const QString& home)
        : env(kAppMutexName, kAppSettingsKey, kAppSettingsKey,
              {SettingsStore((home + "/config/PQ6110K/settings.conf").toStdString(), true),
               SettingsStore((dir.path() + "/machine.conf").toStdString(), false),
               MakeLocks(dir)}) {}
    static std::string MakeLocks(const QTemporaryDir& dir) {
        const std::string locks = (dir.path() + "/locks").toStdString();
        ::mkdir(locks.c_str(), 0700);
        return locks;
    }
    QRect Bounds() const { return QRect(env.MainLeft, env.MainTop, env.MainWidth, env.MainHeight); }
    indEnviron env;
};

// Quit while maximised (a double click on the title bar, then the window manager's close
// key), start after start: each start opens the window where it was before it was maximised,
// and the restored bounds stored stay the same.
TEST(RealWindow, AWindowQuitWhileMaximisedComesBackWhereItWas) {
    ScopedShippedTexts texts;
    XSession x;
    ASSERT_TRUE(x.Ready()) << x.Error();
    QTemporaryDir dir;
    const QString home = dir.path() + "/home";
    const QRect bounds(50, 40, 600, 450);
    {
        UserSettings seed(dir, home);
        seed.env.ModelOptionInit = 1;  // no first-start question
        seed.env.MainLeft = bounds.x();
        seed.env.MainTop = bounds.y();
        seed.env.MainWidth = bounds.width();
        seed.env.MainHeight = bounds.height();
    }
    const std::string title = LookupText("GI_Sys_AppTitle", 0);
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        QProcess program;
        int64_t id = 0;
        ASSERT_NO_FATAL_FAILURE(StartAndFindWindow(x, home, title, program, &id));
        QRect frame;
        EXPECT_TRUE(WaitFor(
            [&] {
                frame = x.FrameOf(id);
                return frame.topLeft() == bounds.topLeft();
            },
            10000))
            << "the window opens with its frame at " << Text(frame);
        const int64_t frame_window = XTopLevelOf(x.Environment(), id);
        // A double click on the title bar maximises the window.
        const QString info = x.Output("xwininfo", {"-id", QString::number(id)});
        const int64_t client_top = XInfoNumber(info, "Absolute upper-left Y:");
        ASSERT_GT(client_top, frame.y()) << "a title bar above the window";
        const QString tx = QString::number(frame.center().x());
        const QString ty = QString::number((frame.y() + client_top) / 2);
        // (Without --sync: the pointer may stand there already from the start before, and the
        // server takes the move before the clicks all the same.)
        ASSERT_TRUE(x.XDo({"mousemove", tx, ty, "click", "--repeat", "2", "--delay", "80", "1"}));
        ASSERT_TRUE(WaitFor(
            [&] {
                const QString state = x.Output("xprop", {"-id", QString::number(id), "_NET_WM_STATE"});
                return state.contains("MAXIMIZED_VERT") && state.contains("MAXIMIZED_HORZ");
            },
            10000))
            << "the window is maximised";
        // The window manager's close key goes to the window that holds the focus; the program
        // takes the close after the maximising, in order.
        ASSERT_TRUE(x.WaitForFocus(id, kWaitMs));
        ASSERT_TRUE(x.XDo({"key", "alt+F4"}));
        ASSERT_TRUE(x.WaitForEnd(program, kWaitMs));
        // The next start once the window manager has let go of this one's window.
        ASSERT_TRUE(WaitForRelease(x.Environment(), {id}, {frame_window}, kWaitMs));
        const QRect stored = UserSettings(dir, home).Bounds();
        std::printf("  start %d: restored bounds stored %s\n", start, Text(stored).c_str());
        EXPECT_EQ(stored, bounds) << Text(stored);
        ASSERT_FALSE(HasFailure());
    }
}

}  // namespace
