// A millisecond countdown read by polling, on the clock seam (common/clock.h).
#pragma once

#include <cstdint>

class cmcTick {
public:
    cmcTick() { Reset(); }

    // Idle: no duration, not running.
    void Reset();
    // Starts (or restarts) a countdown of `ms` milliseconds from now.
    void Start(uint32_t ms);
    // Milliseconds left; 0 when idle. The first query that finds the countdown expired
    // returns 0 and makes it idle.
    uint32_t Remaining();
    bool IsRunning() const { return running_; }

private:
    uint32_t duration_ = 0;
    int64_t start_ = 0;
    bool running_ = false;
};
