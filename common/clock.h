// The millisecond clock that every time-out reads. Production uses the steady clock; tests
// put a manual clock in its place so protocol time-outs run in microseconds.
#pragma once

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowMs() = 0;
    // The same time in microseconds; a clock that counts whole milliseconds gives NowMs() * 1000.
    virtual int64_t NowUs() { return NowMs() * 1000; }
};

// Milliseconds of the clock in force (monotonic; the origin is arbitrary).
int64_t ClockNowMs();
// Microseconds of the clock in force, for spans shorter than a millisecond (a byte's time on a
// fast serial line).
int64_t ClockNowUs();

// Puts `clock` in force (nullptr: the steady clock again); returns the previous one. The
// caller keeps ownership.
Clock* SetClock(Clock* clock);

// A clock that moves only when told: for tests and simulators.
class ManualClock : public Clock {
public:
    int64_t NowMs() override { return now_; }
    void Advance(int64_t ms) { now_ += ms; }
    void Set(int64_t ms) { now_ = ms; }

private:
    int64_t now_ = 1000;
};
