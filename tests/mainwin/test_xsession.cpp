// The real-X tests' session itself (tests/support/xsession.h): the clients of a session reach the
// server it started and no other, a server that they do not reach is started again, a session
// that cannot start says why in the server's words, and the wait for the window manager fails
// once the window manager has ended.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "tests/support/xsession.h"

namespace {

constexpr int kWaitMs = 60000;  // only a broken set-up waits this long

// Sets the mark `text` on the root window of the server that `env`'s clients reach.
void MarkRoot(const QProcessEnvironment& env, const QString& text) {
    XToolOutput(env, QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("PQ_TEST_SESSION"), QStringLiteral("8s"),
                 QStringLiteral("-set"), QStringLiteral("PQ_TEST_SESSION"), text});
}

// The mark on the root window of the server that `env`'s clients reach, as xprop shows it.
std::string MarkOnRoot(const QProcessEnvironment& env) {
    return XToolOutput(env, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("PQ_TEST_SESSION")})
        .section(QLatin1Char('='), 1)
        .trimmed()
        .toStdString();
}

TEST(RealXSession, SessionsSideBySideEachReachOnlyTheirOwnServer) {
    // Two servers started one after the other in one /tmp: the second must take neither the
    // first one's number nor the socket by which the first one's clients reach it.
    XSession first;
    ASSERT_TRUE(first.Ready()) << first.Error();
    XSession second;
    ASSERT_TRUE(second.Ready()) << second.Error();
    EXPECT_NE(first.Display(), second.Display());
    MarkRoot(first.Environment(), QStringLiteral("first"));
    MarkRoot(second.Environment(), QStringLiteral("second"));
    EXPECT_EQ(MarkOnRoot(first.Environment()), "\"first\"") << first.Display().toStdString();
    EXPECT_EQ(MarkOnRoot(second.Environment()), "\"second\"") << second.Display().toStdString();
}

TEST(RealXSession, AServerThatCannotStartSaysWhyInItsOwnWords) {
    // No frame buffer of this size can be made: Xvfb ends before it gives a display number.
    const XSession session(QSize(70000, 70000));
    ASSERT_FALSE(session.Ready());
    EXPECT_NE(session.Error().find("gave no display number"), std::string::npos) << session.Error();
    EXPECT_NE(session.Error().find("Couldn't add screen"), std::string::npos) << session.Error();
}

TEST(RealXSession, AServerThatTheClientsDoNotReachIsStartedAgainThreeStartsInAll) {
    // The session's check finds its clients reaching the server of `other` at its first
    // `others` checks: each time the session starts a new server (one whose root window has no
    // mark of an earlier check), and after the third start it gives up, naming the process of
    // the server reached.
    XSession other;
    ASSERT_TRUE(other.Ready()) << other.Error();
    const struct {
        int others;
        bool ready;
        int starts;
    } cases[] = {{1, true, 2}, {2, true, 3}, {3, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.others);
        int checks = 0;
        int starts = 0;  // the checks that met a new server (no mark on its root window)
        std::vector<std::string> displays;
        XSessionClientsReach reach([&](const QString& display) {
            QProcessEnvironment own = other.Environment();
            own.insert(QStringLiteral("DISPLAY"), display);
            if (MarkOnRoot(own).empty()) ++starts;
            MarkRoot(own, QStringLiteral("checked"));
            displays.push_back(display.toStdString());
            return ++checks <= c.others ? other.Display() : display;
        });
        const XSession session;
        EXPECT_EQ(session.Ready(), c.ready) << session.Error();
        EXPECT_EQ(starts, c.starts) << "displays checked: " << testing::PrintToString(displays);
        if (!c.ready) {
            const std::string named =
                "reaches another X server (process " + std::to_string(other.ServerProcess()) + ": ";
            EXPECT_NE(session.Error().find(named), std::string::npos) << session.Error();
            EXPECT_NE(session.Error().find("Xvfb -displayfd"), std::string::npos) << session.Error();
        }
    }
}

TEST(RealXSession, TheWaitForTheWindowManagerFailsOnceItHasEnded) {
    // Without a window manager the X server carries the wait's configure request out itself;
    // the wait must see that none runs.
    for (const QString& window_manager : WindowManagers()) {
        SCOPED_TRACE(window_manager.toStdString());
        XSession x(QSize(1024, 768), window_manager);
        ASSERT_TRUE(x.Ready()) << x.Error();
        EXPECT_TRUE(WaitForWindowManager(x.Environment(), kWaitMs));
        x.KillWindowManager();
        // The server lets go of a client that has ended as it finds its connection closed, of
        // each of its connections apart (mutter holds more than one): once the check window is
        // gone, no request reaches the window manager any more.
        ASSERT_TRUE(WaitFor([&] { return !NoWindowManager(x.Environment()).empty(); }, kWaitMs))
            << "the check window goes with the window manager";
        const testing::AssertionResult waited = WaitForWindowManager(x.Environment(), kWaitMs);
        EXPECT_FALSE(waited);
        EXPECT_NE(std::string(waited.message()).find("_NET_SUPPORTING_WM_CHECK"), std::string::npos)
            << waited.message();
    }
}

}  // namespace
