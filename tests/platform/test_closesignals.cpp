#include <gtest/gtest.h>
#include <signal.h>

#include "platform/closesignals.h"
#include "tests/support/testutil.h"

namespace {

TEST(CloseSignals, TermAndHangUpRunTheCloseRoadOnTheEventLoop) {
    int closes = 0;
    ASSERT_TRUE(InstallCloseSignals([&] { ++closes; }));
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(closes, 0);  // not from inside the signal handler
    EXPECT_TRUE(PumpEventsUntil([&] { return closes == 1; }, 5000));
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_TRUE(PumpEventsUntil([&] { return closes == 2; }, 5000));
    RemoveCloseSignals();
}

}  // namespace
