#include "tests/support/bootsim_pty.h"

#include <chrono>

namespace bootsim {

namespace {

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace {

Options SampledLate(Options options) {
    options.speed_sampled_late = true;
    return options;
}

}  // namespace

BootSimPty::BootSimPty(Options options) : sim_(SampledLate(options)) {
    peer_.SetOnBytes([this](PtyPeer&, std::span<const uint8_t> bytes) {
        const int baud = peer_.LineBaud();
        {
            std::lock_guard lock(mutex_);
            sim_.Receive(bytes.data(), bytes.size(), SteadyMs(), baud);
        }
        SendDue();
    });
    pump_ = std::thread([this] { Pump(); });
}

BootSimPty::~BootSimPty() {
    stop_ = true;
    pump_.join();
    // The peer thread ends before the model goes.
    if (!hung_up_) peer_.Hangup();
}

void BootSimPty::WithModel(const std::function<void(BootSim&)>& fn) {
    std::lock_guard lock(mutex_);
    fn(sim_);
}

void BootSimPty::SendDue() {
    // One writer at a time, so answers leave in the order they fell due.
    std::lock_guard write_lock(write_mutex_);
    std::vector<uint8_t> due;
    {
        std::lock_guard lock(mutex_);
        if (sim_.LineDropped()) return;
        due = sim_.TakeDue(SteadyMs());
    }
    if (!due.empty()) peer_.Write(due);
}

void BootSimPty::Pump() {
    while (!stop_) {
        bool dropped;
        {
            std::lock_guard lock(mutex_);
            dropped = sim_.LineDropped();
        }
        if (dropped && !hung_up_) {
            // A pulled cable: the program's writes fail from now on.
            peer_.Hangup();
            hung_up_ = true;
        }
        if (!hung_up_) SendDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace bootsim
