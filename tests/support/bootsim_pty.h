// The simulated boot loader on a pseudo-terminal: the program under test opens SlavePath()
// as its serial port (through the port resolver's Ports table), the model answers on the
// master side from the peer thread, with the real clock and the line speed the program set.
// A pump thread sends answers that fall due later and hangs the line up when the model
// drops it. The slave stays open on our side, so the program can close and reopen the port
// between runs.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "tests/support/bootsim.h"
#include "tests/support/pty.h"

namespace bootsim {

class BootSimPty {
public:
    explicit BootSimPty(Options options = {});
    ~BootSimPty();
    BootSimPty(const BootSimPty&) = delete;
    BootSimPty& operator=(const BootSimPty&) = delete;

    const std::string& SlavePath() const { return peer_.SlavePath(); }
    int LineBaud() const { return peer_.LineBaud(); }

    // Runs fn on the model under the lock (to read results or Restart it).
    void WithModel(const std::function<void(BootSim&)>& fn);

private:
    void Pump();
    void SendDue();

    PtyPeer peer_;
    std::mutex mutex_;  // guards sim_
    std::mutex write_mutex_;
    BootSim sim_;
    std::atomic<bool> stop_{false};
    bool hung_up_ = false;
    std::thread pump_;
};

}  // namespace bootsim
