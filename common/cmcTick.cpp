#include "common/cmcTick.h"

#include "common/clock.h"

void cmcTick::Reset() {
    duration_ = 0;
    start_ = 0;
    running_ = false;
}

void cmcTick::Start(uint32_t ms) {
    duration_ = ms;
    start_ = ClockNowMs();
    running_ = true;
}

uint32_t cmcTick::Remaining() {
    if (!running_) return 0;
    // The clock is 64-bit and monotonic, so no wrap-around rule is needed.
    const int64_t elapsed = ClockNowMs() - start_;
    if (elapsed < static_cast<int64_t>(duration_)) return duration_ - static_cast<uint32_t>(elapsed < 0 ? 0 : elapsed);
    running_ = false;
    return 0;
}
