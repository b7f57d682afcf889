#include <gtest/gtest.h>
#include <signal.h>

#include <cstddef>
#include <iterator>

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
struct sigaction ActionOf(int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action;
}

// Keeps this process's actions for the close signals and puts them back at its end.
class KeptActions {
public:
    KeptActions() {
        for (size_t i = 0; i < kCount; ++i) kept_[i] = ActionOf(kCloseSignals[i].number);
    }
    ~KeptActions() {
        for (size_t i = 0; i < kCount; ++i) ::sigaction(kCloseSignals[i].number, &kept_[i], nullptr);
    }

private:
    static constexpr size_t kCount = std::size(kCloseSignals);
    struct sigaction kept_[kCount];
};

// A handler of the caller's, in force before the close signals are installed.
void CallersHandler(int) {}

// Each signal runs the close road once on the event loop, not from inside its handler, unless
// it was ignored before: nohup and a shell's background job start a program with SIGHUP or
// SIGINT ignored. Remove puts back the action Install found, its flags and mask with it.
TEST(CloseSignals, EachRunsTheCloseRoadOnTheEventLoopUnlessIgnoredAndIsPutBackAsFound) {
    const struct {
        const char* what;
        void (*handler)(int);
        int flags;
    } cases[] = {
        {"default before Install: caught, then the default again", SIG_DFL, 0},
        {"ignored before Install stays ignored", SIG_IGN, 0},
        {"Remove puts back what it found: a handler of the caller's", CallersHandler, SA_NODEFER},
    };
    const KeptActions kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        struct sigaction given {};
        given.sa_handler = c.handler;
        sigemptyset(&given.sa_mask);
        if (c.flags != 0) sigaddset(&given.sa_mask, SIGUSR1);
        given.sa_flags = c.flags;
        for (const CloseSignal& s : kCloseSignals) ASSERT_EQ(::sigaction(s.number, &given, nullptr), 0);
        const struct sigaction found = ActionOf(SIGTERM);  // as the system holds it

        int closes = 0;
        ASSERT_TRUE(InstallCloseSignals([&] { ++closes; }));
        for (const CloseSignal& s : kCloseSignals) {
            SCOPED_TRACE(s.name);
            const auto handler = ActionOf(s.number).sa_handler;
            if (c.handler == SIG_IGN) {
                EXPECT_EQ(handler, SIG_IGN);
                continue;
            }
            ASSERT_NE(handler, SIG_DFL);
            ASSERT_NE(handler, SIG_IGN);
            ASSERT_NE(handler, c.handler);
            const int before = closes;
            ASSERT_EQ(::raise(s.number), 0);
            EXPECT_EQ(closes, before);  // not from inside the signal handler
            EXPECT_TRUE(PumpEventsUntil([&] { return closes == before + 1; }, 5000));
        }
        RemoveCloseSignals();
        for (const CloseSignal& s : kCloseSignals) {
            SCOPED_TRACE(s.name);
            const struct sigaction now = ActionOf(s.number);
            EXPECT_EQ(now.sa_handler, c.handler);
            EXPECT_EQ(now.sa_flags, found.sa_flags);
            EXPECT_EQ(sigismember(&now.sa_mask, SIGUSR1), sigismember(&found.sa_mask, SIGUSR1));
        }
    }
}

}  // namespace
