// A pseudo-terminal for tests of serial protocols: the program under test opens SlavePath()
// as its serial device, the test (or a simulated radio or boot loader) plays the far end on
// the master side.
//
// A peer thread reads everything the program sends into a queue; a handler set with
// SetOnBytes is called on that thread for each arrival (a simulator answers from there with
// Write). The fixture keeps one slave descriptor open in raw mode, so the line stays up
// between the program's opens and the line settings the program chose can be read back.
#pragma once

#include <termios.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

class PtyPeer {
public:
    using Bytes = std::vector<uint8_t>;
    // Called on the peer thread with each chunk as it arrives (before it is queued for Read).
    using OnBytes = std::function<void(PtyPeer& peer, std::span<const uint8_t> bytes)>;

    // Opens the pair and starts the peer thread; throws std::runtime_error when the host has
    // no pseudo-terminals.
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    // The device the program opens, e.g. /dev/pts/7.
    const std::string& SlavePath() const { return slave_path_; }

    // Sends bytes to the program (they arrive in its input queue). Waits up to timeout_ms
    // when the line is full; returns whether all were sent. Safe from any thread.
    bool Write(std::span<const uint8_t> bytes, int timeout_ms = 2000);
    bool Write(const Bytes& bytes, int timeout_ms = 2000) {
        return Write(std::span<const uint8_t>(bytes), timeout_ms);
    }
    bool WriteText(const std::string& text) {
        return Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }

    // Takes up to n received bytes, waiting up to timeout_ms of real time for n to arrive;
    // returns what came (maybe fewer).
    Bytes Read(size_t n, int timeout_ms = 2000);
    // Takes every byte received so far, without waiting.
    Bytes ReadAvailable();
    // Waits up to timeout_ms until at least n bytes are queued; returns whether they are.
    bool WaitForBytes(size_t n, int timeout_ms = 2000);
    size_t ReceivedCount();
    // Total bytes received since the start (also those already taken or handled).
    size_t TotalReceived();
    // Total bytes whose handler call has returned.
    size_t TotalHandled();

    // The handler for arrivals (empty: just queue them). Set it before the program sends.
    // Called from another thread, it returns once no call of the previous handler is running,
    // so the previous handler's owner may go away after it.
    void SetOnBytes(OnBytes handler);
    // Stops reading (the program's sends then pile up until the line is full) or resumes.
    void PauseReading(bool paused);

    // The line settings the program set on its side.
    termios LineSettings() const;
    // The line speed in baud (9600, 38400, ...); 0 when unknown.
    int LineBaud() const;

    // Closes the far end, as a pulled cable: the program's writes then fail. The peer thread
    // ends first.
    void Hangup();

private:
    void Run();
    void StopThread();

    int master_ = -1;
    int keeper_ = -1;  // a slave descriptor of our own
    int wake_[2] = {-1, -1};
    std::string slave_path_;
    std::thread thread_;
    bool stop_ = false;

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<uint8_t> received_;
    size_t total_ = 0;
    size_t handled_ = 0;
    int handler_calls_ = 0;  // calls of the handler running now
    bool paused_ = false;
    OnBytes on_bytes_;
};

// Converts a termios speed constant to baud; 0 when unknown.
int BaudOfSpeed(speed_t speed);

// While in force, a serial device of the program waits, before it changes its line settings or
// closes, until `peer` has handled every byte the program wrote since (up to `limit_ms` of real
// time): a simulator then sees each byte at the line speed it was sent at, as on a real line,
// however late a loaded machine runs the peer's thread.
class ScopedLineSettle {
public:
    explicit ScopedLineSettle(PtyPeer& peer, int limit_ms = 30000);
    ~ScopedLineSettle();
    ScopedLineSettle(const ScopedLineSettle&) = delete;
    ScopedLineSettle& operator=(const ScopedLineSettle&) = delete;

private:
    std::function<void()> previous_;
};
