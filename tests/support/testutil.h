// Small helpers shared by the tests.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <string>

#include "common/clock.h"
#include "common/fatal.h"

// Puts a manual clock in force for the lifetime of the object.
class ScopedManualClock {
public:
    ScopedManualClock() { previous_ = SetClock(&clock_); }
    ~ScopedManualClock() { SetClock(previous_); }
    ManualClock& operator*() { return clock_; }
    ManualClock* operator->() { return &clock_; }

private:
    ManualClock clock_;
    Clock* previous_ = nullptr;
};

// Puts in force a clock that follows real time at 1/`slowdown` of its pace, for end-to-end
// tests of success paths: time-outs stretch so that a loaded machine does not fire them, while
// the protocol's own pauses still run out.
class ScopedSlowClock : public Clock {
public:
    explicit ScopedSlowClock(int slowdown = 4) : slowdown_(slowdown) {
        timer_.start();
        previous_ = SetClock(this);
    }
    ~ScopedSlowClock() override { SetClock(previous_); }
    ScopedSlowClock(const ScopedSlowClock&) = delete;
    ScopedSlowClock& operator=(const ScopedSlowClock&) = delete;
    int64_t NowMs() override { return 1000 + timer_.elapsed() / slowdown_; }

private:
    QElapsedTimer timer_;
    int slowdown_;
    Clock* previous_ = nullptr;
};

// Runs the event loop until `done` is true or `timeout_ms` of real time pass; returns done().
inline bool PumpEventsUntil(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout_ms) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    return true;
}

// The message of the defect that `action` ends with under the test's throwing defect handler,
// or "(no defect)".
inline std::string FatalMessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FatalDefectError& e) {
        return e.what();
    }
    return "(no defect)";
}

// The folder where the programs and their data files are built.
inline std::string BinDir() {
    return PQ_BIN_DIR;
}
