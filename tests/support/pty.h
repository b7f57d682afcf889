// A pseudo-terminal for tests of serial protocols: the program under test opens SlavePath()
// as its serial device, the test (or a simulated radio or boot loader) plays the far end on
// the master side.
//
// A peer thread reads everything the program sends into a queue; a handler set with
// SetOnBytes is called for each arrival (a simulator answers from there with Write). The
// fixture keeps one slave descriptor open in raw mode, so the line stays up between the
// program's opens and the line settings the program chose can be read back.
//
// A pseudo-terminal moves bytes at once and reports an empty output queue, whatever speed the
// program set. ModelLine makes it behave like a serial line: each byte the program writes is on
// the line for its own time at the speed the line has then (start, data, parity and stop bits,
// read from the slave's settings on the master side); the far end hears it when that time has
// passed, at that speed; a change of the line's speed while bytes are still on the line garbles
// them.
#pragma once

#include <termios.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"

class PtyPeer {
public:
    using Bytes = std::vector<uint8_t>;
    // Called with each chunk the far end hears (before it is queued for Read): on the peer
    // thread, or on the thread that calls Service.
    using OnBytes = std::function<void(PtyPeer& peer, std::span<const uint8_t> bytes)>;
    // The time of a line model in microseconds; called from any thread.
    using TimeSource = std::function<int64_t()>;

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

    // Takes up to n heard bytes, waiting up to timeout_ms of real time for n to arrive;
    // returns what came (maybe fewer).
    Bytes Read(size_t n, int timeout_ms = 2000);
    // Takes every byte heard so far, without waiting.
    Bytes ReadAvailable();
    // Waits up to timeout_ms until at least n bytes are queued; returns whether they are.
    bool WaitForBytes(size_t n, int timeout_ms = 2000);
    size_t ReceivedCount();
    // Total bytes the program wrote that the peer has taken off the pseudo-terminal (also
    // those still on a modelled line, already taken or handled).
    size_t TotalReceived();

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

    // The line model, on the time of `now_us` (empty: no model; the handler gets each chunk as
    // it is read). With `hear_at_line_pace`, each byte reaches the handler once its time on the
    // line has passed, and bytes still on the line when its speed changes are garbled: the
    // handler gets them with HeardBaud() 0 and GarbledBytes() counts them. Without, the handler
    // gets the bytes at once and the model only keeps the line's time (LineQuietUs), for tests
    // whose clock moves only when told.
    void ModelLine(TimeSource now_us, bool hear_at_line_pace = true);
    // During a handler call: the line speed at which the bytes were on the line, 0 for bytes a
    // change of speed garbled; the line's speed now when the line is not modelled.
    int HeardBaud() const { return heard_baud_; }
    // Bytes garbled by a change of the line's speed since the pair was opened.
    int GarbledBytes();
    // One round of the peer on the calling thread, as the peer thread runs them: takes what the
    // program wrote, sees the line's settings and hands over what the far end has heard. Never
    // at the same time as the peer thread's own round; does nothing inside a handler call.
    void Service();
    // After a round: the time (of the model's source) at which the last byte written will have
    // been heard, one character's time after it has left the line; 0 without a model.
    int64_t LineQuietUs();

    // Closes the far end, as a pulled cable: the program's writes then fail. The peer thread
    // ends first.
    void Hangup();

private:
    // One stretch of bytes on a modelled line, sent back to back from `start_ns`.
    struct OnLine {
        Bytes bytes;
        int64_t start_ns = 0;
        int64_t char_ns = 0;
        int baud = 0;
    };

    void Run();
    void StopThread();
    // A round (line_mutex_ held); false when the master failed for good.
    bool Round();
    // Reads what waits on the master (all of it on a modelled line, one read otherwise).
    bool ReadPending(Bytes& out);
    void Dispatch(std::span<const uint8_t> bytes, int baud);
    // Hands over the bytes of the modelled line whose time has passed by `now_ns`.
    void HearUntil(int64_t now_ns);
    // How long the peer thread may sleep before the next round (ms; negative: until woken).
    int64_t RoundWaitNs();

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
    int handler_calls_ = 0;  // calls of the handler running now
    bool paused_ = false;
    OnBytes on_bytes_;

    // Rounds, from the peer thread or Service, one at a time; guards the model and master_.
    std::recursive_mutex line_mutex_;
    TimeSource line_now_us_;
    bool hear_at_line_pace_ = false;
    std::deque<OnLine> line_;
    int line_baud_ = 0;
    int64_t line_char_ns_ = 0;
    int64_t line_free_ns_ = 0;
    int64_t quiet_ns_ = 0;
    int64_t last_round_ns_ = 0;
    int garbled_ = 0;
    int heard_baud_ = 0;
    bool in_round_ = false;
};

// Converts a termios speed constant to baud; 0 when unknown.
int BaudOfSpeed(speed_t speed);

// A clock seam for tests whose pseudo-terminals model their lines: it stands still until told
// (Advance, Set, PassLineTime), or follows real time at 1/`slowdown` of its pace. Each reading
// of the clock on the thread that made it first runs a round of the attached peers (Service),
// so a simulator places every change of the line's speed between the bytes the program wrote
// before it and after it, however late the simulator's own thread runs: the program reads the
// clock before each write and before each change of line settings. In force while it lives.
class ScopedLineClock : public Clock {
public:
    static constexpr int kManual = 0;
    explicit ScopedLineClock(int slowdown = kManual);
    ~ScopedLineClock() override;
    ScopedLineClock(const ScopedLineClock&) = delete;
    ScopedLineClock& operator=(const ScopedLineClock&) = delete;

    int64_t NowMs() override { return NowUs() / 1000; }
    int64_t NowUs() override;
    // The clock's time without the peers' rounds; any thread.
    int64_t TimeUs() const;

    // The clock moves on by `ms`, or (manual) to `ms`.
    void Advance(int64_t ms);
    void Set(int64_t ms);
    // The clock moves on to the time at which everything written on the peer's line has been
    // heard (LineQuietUs), when that is later than now: the line's own time passes at once.
    void PassLineTime(PtyPeer& peer);

    // Models the line of `peer` on this clock (PtyPeer::ModelLine) and runs its rounds at each
    // reading, until the clock or the peer goes.
    void Attach(PtyPeer& peer, bool hear_at_line_pace = true);
    // Called by a peer that goes away.
    static void Forget(PtyPeer* peer);

private:
    struct Time {
        int slowdown = kManual;
        std::atomic<int64_t> manual_us{1'000'000};  // manual: the time; else added to it
        int64_t origin_us = 0;  // real time at the start (steady clock)
        int64_t NowUs() const;
    };
    std::shared_ptr<Time> time_ = std::make_shared<Time>();
    std::vector<PtyPeer*> peers_;
    std::thread::id owner_;
    Clock* previous_ = nullptr;
    ScopedLineClock* previous_line_clock_ = nullptr;
};
