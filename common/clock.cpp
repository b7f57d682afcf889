/*
 * Reads the time through one replaceable global pointer, which starts at the steady clock.
 */
#include "common/clock.h"

#include <chrono>

namespace {

class SteadyClock : public Clock {
public:
    int64_t NowMs() override { return NowUs() / 1000; }
    int64_t NowUs() override {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

SteadyClock g_steady;
Clock* g_clock = &g_steady;

}  // namespace

int64_t ClockNowMs() { return g_clock->NowMs(); }

int64_t ClockNowUs() { return g_clock->NowUs(); }

Clock* SetClock(Clock* clock) {
    // The built-in clock is reported as nullptr, so a caller can restore the earlier state by
    // passing the result back to SetClock.
    Clock* old = g_clock == &g_steady ? nullptr : g_clock;
    g_clock = clock != nullptr ? clock : &g_steady;
    return old;
}
