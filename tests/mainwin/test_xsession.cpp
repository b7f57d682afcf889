// The real-X tests' session itself (tests/support/xsession.h): the clients of a session reach the
// server it started and no other, and a session that cannot start says why in the server's words.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <string>

#include "tests/support/xsession.h"

namespace {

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

}  // namespace
