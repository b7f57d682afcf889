// The real-X tests' session itself (tests/support/xsession.h): a session that cannot start says
// why in the server's words.
#include <gtest/gtest.h>

#include <QSize>
#include <string>

#include "tests/support/xsession.h"

namespace {

TEST(RealXSession, AServerThatCannotStartSaysWhyInItsOwnWords) {
    // No frame buffer of this size can be made: Xvfb ends before it gives a display number.
    const XSession session(QSize(70000, 70000));
    ASSERT_FALSE(session.Ready());
    EXPECT_NE(session.Error().find("gave no display number"), std::string::npos) << session.Error();
    EXPECT_NE(session.Error().find("Couldn't add screen"), std::string::npos) << session.Error();
}

}  // namespace
