#include <gtest/gtest.h>
#include <signal.h>

#include "platform/closesignals.h"
#include "tests/support/testutil.h"

namespace {

// The signals that end the program by its close road: a kill, a logout, Ctrl+C in its terminal.
struct CloseSignal {
    int number;
    const char* name;
};
constexpr CloseSignal kCloseSignals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};

// The action in force for `signal`.
void (*ActionOf(int signal))(int) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

TEST(CloseSignals, EachRunsTheCloseRoadOnTheEventLoopAndIsSetBackAfter) {
    int closes = 0;
    ASSERT_TRUE(InstallCloseSignals([&] { ++closes; }));
    for (const CloseSignal& s : kCloseSignals) {
        SCOPED_TRACE(s.name);
        const int before = closes;
        ASSERT_NE(ActionOf(s.number), SIG_DFL);
        ASSERT_EQ(::raise(s.number), 0);
        EXPECT_EQ(closes, before);  // not from inside the signal handler
        EXPECT_TRUE(PumpEventsUntil([&] { return closes == before + 1; }, 5000));
    }
    RemoveCloseSignals();
    for (const CloseSignal& s : kCloseSignals) EXPECT_EQ(ActionOf(s.number), SIG_DFL) << s.name;
}

}  // namespace
