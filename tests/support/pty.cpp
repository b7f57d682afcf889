/*
 * Plays the far end of a serial line over a pseudo-terminal. A thread polls the master side and
 * runs rounds that read what the program wrote, pass it to the handler and then store it for Read
 * and WaitForBytes. With a line model, a round also dates the bytes by the slave's speed and
 * frame, and can hold them back until they would have arrived. ScopedLineClock supplies the
 * model's time and runs rounds on its owner's thread too. line_mutex_ guards the rounds and the
 * model, mutex_ the received bytes, the handler and the flags; where both are needed, line_mutex_
 * is taken first.
 */
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace {

void MakeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    // With both at 0 a read returns at once with whatever is there, even nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int BaudOfSpeed(speed_t speed) {
    struct Entry {
        speed_t speed;
        int baud;
    };
    static constexpr Entry kTable[] = {
        {B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
        {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
        {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    for (const auto& e : kTable) {
        if (e.speed == speed) return e.baud;
    }
    // Speeds outside the table, B0 among them, give 0, which Round treats as a line without a
    // character time.
    return 0;
}

PtyPeer::PtyPeer() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) throw std::runtime_error("posix_openpt failed");
    char name[128] = {};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        throw std::runtime_error("cannot prepare the pseudo-terminal");
    }
    slave_path_ = name;
    // This open slave keeps the master from reading EIO whenever the program closes its own end,
    // and LineSettings reads the settings through it.
    keeper_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (keeper_ < 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        // The destructor does not run when the constructor throws, so the descriptors are closed
        // by hand.
        if (keeper_ >= 0) ::close(keeper_);
        ::close(master_);
        throw std::runtime_error("cannot open the pseudo-terminal's slave");
    }
    MakeRaw(keeper_);
    MakeRaw(master_);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Started last, because the thread uses the descriptors at once.
    thread_ = std::thread([this] { Run(); });
}

PtyPeer::~PtyPeer() {
    // Comes first, so that no clock services this peer while it is being taken down.
    ScopedLineClock::Forget(this);
    StopThread();
    if (master_ >= 0) ::close(master_);
    if (keeper_ >= 0) ::close(keeper_);
    for (int fd : wake_) {
        if (fd >= 0) ::close(fd);
    }
}

void PtyPeer::StopThread() {
    // Lets the destructor call this again after Hangup has already joined the thread.
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    const char byte = 1;
    // The flag alone would be noticed only when the poll times out; the byte ends the wait at
    // once.
    [[maybe_unused]] auto ignored = ::write(wake_[1], &byte, 1);
    thread_.join();
}

void PtyPeer::Run() {
    for (;;) {
        bool paused;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            paused = paused_;
        }
        const int64_t wait_ns = RoundWaitNs();
        // While paused the master is polled for no input, so bytes that wait there do not make the
        // loop spin.
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {master_, static_cast<short>(paused ? 0 : POLLIN), 0}};
        timespec wait{};
        wait.tv_sec = static_cast<time_t>(wait_ns / 1'000'000'000);
        wait.tv_nsec = static_cast<long>(wait_ns % 1'000'000'000);
        const int ready = ::ppoll(fds, 2, &wait, nullptr);
        if (ready < 0 && errno != EINTR) return;
        if (fds[0].revents & POLLIN) {
            char drain[16];
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
            // Goes back to the top so that the flags and the wait are read afresh after a wake-up.
            continue;
        }
        if (paused) continue;
        std::lock_guard line(line_mutex_);
        // Without a model a round is only worth it when bytes wait; a modelled line also has
        // bytes coming off it and a speed to watch.
        if (!line_now_us_ && !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        if (!Round()) return;
    }
}

// How long the thread may sleep before its next round. At 9600 baud with 10 bits a character, ten
// bytes take about 10.4 ms, so the wait is cut to 1 ms; a stretch already due gives 0.
int64_t PtyPeer::RoundWaitNs() {
    constexpr int64_t kIdleNs = 50'000'000;
    constexpr int64_t kModelNs = 1'000'000;  // a modelled line's speed is watched every ms
    std::lock_guard line(line_mutex_);
    if (!line_now_us_) return kIdleNs;
    if (line_.empty()) return kModelNs;
    // Until the first stretch on the line has come off it, at most a millisecond.
    const OnLine& first = line_.front();
    const int64_t end = first.start_ns + first.char_ns * static_cast<int64_t>(first.bytes.size());
    return std::clamp<int64_t>(end - line_now_us_() * 1000, 0, kModelNs);
}

bool PtyPeer::ReadPending(Bytes& out) {
    uint8_t buffer[4096];
    for (;;) {
        // Hangup has closed the master: nothing to read, but no failure either.
        if (master_ < 0) return true;
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) {
            // EIO while no slave is open is normal for a master; the keeper prevents it.
            if (got < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) return false;
            if (got < 0 && errno == EIO) ::poll(nullptr, 0, 5);
            return true;
        }
        out.insert(out.end(), buffer, buffer + got);
        {
            // Counted before the handler runs: its answer can reach the program, and a test
            // can ask for the count, before this thread goes on.
            std::lock_guard lock(mutex_);
            total_ += static_cast<size_t>(got);
        }
        if (!line_now_us_) return true;  // one chunk a round, one handler call for it
    }
}

// Gives bytes to the handler and then to the readers. The handler is copied and called without
// mutex_, so it may itself use Read or Write; handler_calls_ lets SetOnBytes see that a call is
// still running.
void PtyPeer::Dispatch(std::span<const uint8_t> bytes, int baud) {
    if (bytes.empty()) return;
    OnBytes handler;
    {
        std::lock_guard lock(mutex_);
        handler = on_bytes_;
        ++handler_calls_;
    }
    heard_baud_ = baud;
    if (handler) handler(*this, bytes);
    {
        std::lock_guard lock(mutex_);
        --handler_calls_;
        // Stored only after the handler has returned, so a test woken by these bytes finds the
        // handler's work done.
        received_.insert(received_.end(), bytes.begin(), bytes.end());
    }
    arrived_.notify_all();
}

// One pass over the line: read, notice a change of speed, date the new bytes, deliver what is due.
// False only when reading failed, which ends the peer thread.
bool PtyPeer::Round() {
    // A handler can come back here through Service or LineQuietUs; the nested round does nothing,
    // so the outer one's state stays whole.
    if (in_round_) return true;
    in_round_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{in_round_};
    bool paused;
    {
        std::lock_guard lock(mutex_);
        paused = paused_;
    }
    Bytes fresh;
    if (!paused && !ReadPending(fresh)) return false;
    if (!line_now_us_) {
        Dispatch(fresh, LineBaud());
        return true;
    }
    // Bytes written since the last round went on the line no earlier than that round; a
    // change of speed seen now came after it too.
    const int64_t now = std::max(line_now_us_() * 1000, last_round_ns_);
    termios t{};
    if (master_ >= 0) ::tcgetattr(master_, &t);  // the slave's settings
    const int baud = BaudOfSpeed(::cfgetospeed(&t));
    if (baud != line_baud_) {
        if (hear_at_line_pace_) {
            // What was still on the line, and what came since the last round (it may have been
            // written before the change), reaches the far end as noise.
            Bytes lost;
            for (const OnLine& stretch : line_) lost.insert(lost.end(), stretch.bytes.begin(), stretch.bytes.end());
            lost.insert(lost.end(), fresh.begin(), fresh.end());
            line_.clear();
            fresh.clear();
            // The lost bytes no longer occupy the line, so the next ones may start from the last
            // round.
            line_free_ns_ = std::min(line_free_ns_, last_round_ns_);
            if (!lost.empty()) {
                garbled_ += static_cast<int>(lost.size());
                // Baud 0 marks the bytes as noise for whoever asks at which speed they were heard.
                Dispatch(lost, 0);
            }
        }
        line_baud_ = baud;
        // Start bit, data bits, parity and stop bits: 8N1 makes 1 + 8 + 0 + 1 = 10 bits, which at
        // 9600 baud is 1041666 ns a character.
        const int bits = 1 + ((t.c_cflag & CSIZE) == CS5   ? 5
                              : (t.c_cflag & CSIZE) == CS6 ? 6
                              : (t.c_cflag & CSIZE) == CS7 ? 7
                                                           : 8) +
                         ((t.c_cflag & PARENB) != 0 ? 1 : 0) + ((t.c_cflag & CSTOPB) != 0 ? 2 : 1);
        line_char_ns_ = baud > 0 ? int64_t{bits} * 1'000'000'000 / baud : 0;
    }
    if (!fresh.empty()) {
        // New bytes queue behind those still being sent: with the line free at 5 ms and the last
        // round at 3 ms, they start at 5 ms.
        const int64_t start = std::max(line_free_ns_, last_round_ns_);
        line_free_ns_ = start + line_char_ns_ * static_cast<int64_t>(fresh.size());
        quiet_ns_ = line_free_ns_ + line_char_ns_;
        if (hear_at_line_pace_) {
            line_.push_back(OnLine{std::move(fresh), start, line_char_ns_, line_baud_});
        } else {
            // The times above are still kept for LineQuietUs, but the bytes are heard at once.
            Dispatch(fresh, line_baud_);
        }
    }
    HearUntil(now);
    last_round_ns_ = now;
    return true;
}

// Delivers the characters that have fully arrived by now_ns. With 1 ms a character, ten bytes that
// started at 20 ms have three heard at 23.5 ms; the other seven stay, with their start moved to 23
// ms, so the half character is not lost.
void PtyPeer::HearUntil(int64_t now_ns) {
    Bytes heard;
    int baud = 0;
    while (!line_.empty()) {
        OnLine& stretch = line_.front();
        const auto size = static_cast<int64_t>(stretch.bytes.size());
        const int64_t n = stretch.char_ns > 0 ? std::clamp<int64_t>((now_ns - stretch.start_ns) / stretch.char_ns, 0, size)
                                              : size;
        if (n == 0) break;
        // One handler call carries one speed, so bytes sent at another speed go out first.
        if (!heard.empty() && baud != stretch.baud) {
            Dispatch(heard, baud);
            heard.clear();
        }
        baud = stretch.baud;
        heard.insert(heard.end(), stretch.bytes.begin(), stretch.bytes.begin() + n);
        if (n < size) {
            stretch.bytes.erase(stretch.bytes.begin(), stretch.bytes.begin() + n);
            stretch.start_ns += n * stretch.char_ns;
            break;
        }
        line_.pop_front();
    }
    Dispatch(heard, baud);
}

void PtyPeer::Service() {
    std::lock_guard line(line_mutex_);
    Round();
}

// Puts the line under a time source, or with an empty one ends the model. Bytes held back under
// the old model are delivered before anything changes.
void PtyPeer::ModelLine(TimeSource now_us, bool hear_at_line_pace) {
    {
        std::lock_guard line(line_mutex_);
        // What is still on the line is heard as it is.
        Bytes rest;
        for (const OnLine& stretch : line_) rest.insert(rest.end(), stretch.bytes.begin(), stretch.bytes.end());
        line_.clear();
        Dispatch(rest, line_baud_);
        line_now_us_ = std::move(now_us);
        hear_at_line_pace_ = hear_at_line_pace;
        line_baud_ = 0;  // read again at the next round
        line_free_ns_ = quiet_ns_ = last_round_ns_ = line_now_us_ ? line_now_us_() * 1000 : 0;
    }
    // Wakes the thread, which may be in the long idle wait that applies without a model.
    const char byte = 1;
    [[maybe_unused]] auto ignored = ::write(wake_[1], &byte, 1);
}

int PtyPeer::GarbledBytes() {
    std::lock_guard line(line_mutex_);
    return garbled_;
}

int64_t PtyPeer::LineQuietUs() {
    std::lock_guard line(line_mutex_);
    // Takes in bytes written just before the call, so that they count towards the time.
    Round();
    if (!line_now_us_) return 0;
    // Rounded up to whole microseconds, so the line is already quiet at the time given: 1041666 ns
    // gives 1042.
    return (quiet_ns_ + 999) / 1000;
}

// The timeout covers the whole span, not each write. On false, part of the bytes may already have
// gone out.
bool PtyPeer::Write(std::span<const uint8_t> bytes, int timeout_ms) {
    const int64_t deadline = NowMs() + timeout_ms;
    size_t done = 0;
    while (done < bytes.size()) {
        if (master_ < 0) return false;
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd fd = {master_, POLLOUT, 0};
        ::poll(&fd, 1, static_cast<int>(std::min<int64_t>(left, 50)));
    }
    return true;
}

PtyPeer::Bytes PtyPeer::Read(size_t n, int timeout_ms) {
    std::unique_lock lock(mutex_);
    // After a timeout the caller gets what there is: 3 bytes when 5 were asked for and 3 came.
    arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return received_.size() >= n; });
    const size_t take = std::min(n, received_.size());
    Bytes out(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(take));
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(take));
    return out;
}

PtyPeer::Bytes PtyPeer::ReadAvailable() {
    std::lock_guard lock(mutex_);
    Bytes out(received_.begin(), received_.end());
    received_.clear();
    return out;
}

bool PtyPeer::WaitForBytes(size_t n, int timeout_ms) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return received_.size() >= n; });
}

size_t PtyPeer::ReceivedCount() {
    std::lock_guard lock(mutex_);
    return received_.size();
}

// Counts bytes as they are read from the master, so it includes those still held on the modelled
// line and does not fall when Read takes some.
size_t PtyPeer::TotalReceived() {
    std::lock_guard lock(mutex_);
    return total_;
}

void PtyPeer::SetOnBytes(OnBytes handler) {
    std::unique_lock lock(mutex_);
    on_bytes_ = std::move(handler);
    // The peer thread may have taken the previous handler just before: wait for that call.
    if (std::this_thread::get_id() != thread_.get_id())
        arrived_.wait(lock, [this] { return handler_calls_ == 0; });
}

void PtyPeer::PauseReading(bool paused) {
    {
        std::lock_guard lock(mutex_);
        paused_ = paused;
    }
    const char byte = 1;
    [[maybe_unused]] auto ignored = ::write(wake_[1], &byte, 1);
}

termios PtyPeer::LineSettings() const {
    termios t{};
    ::tcgetattr(keeper_, &t);
    return t;
}

int PtyPeer::LineBaud() const {
    const termios t = LineSettings();
    return BaudOfSpeed(::cfgetospeed(&t));
}

void PtyPeer::Hangup() {
    // The thread polls master_ without line_mutex_, so it has to end before the descriptor is
    // closed.
    StopThread();
    std::lock_guard line(line_mutex_);
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

namespace {

// The innermost living clock; the others follow through previous_line_clock_.
ScopedLineClock* g_line_clock = nullptr;

int64_t SteadyUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t ScopedLineClock::Time::NowUs() const {
    if (slowdown == kManual) return manual_us.load();
    // With a slowdown of 4, 8000 us of real time move the clock by 2000 us, on top of what Advance
    // has added.
    return manual_us.load() + (SteadyUs() - origin_us) / slowdown;
}

ScopedLineClock::ScopedLineClock(int slowdown) : owner_(std::this_thread::get_id()) {
    time_->slowdown = std::max(slowdown, kManual);
    time_->origin_us = SteadyUs();
    previous_ = SetClock(this);
    previous_line_clock_ = g_line_clock;
    g_line_clock = this;
}

ScopedLineClock::~ScopedLineClock() {
    // Detaches the peers from this clock's time; what they still held is delivered now.
    for (PtyPeer* peer : peers_) peer->ModelLine({});
    g_line_clock = previous_line_clock_;
    SetClock(previous_);
}

int64_t ScopedLineClock::NowUs() {
    // Only the owner's thread services the peers, so that what is due is heard before the code
    // under test sees the new time.
    if (std::this_thread::get_id() == owner_) {
        for (PtyPeer* peer : peers_) peer->Service();
    }
    return time_->NowUs();
}

int64_t ScopedLineClock::TimeUs() const {
    return time_->NowUs();
}

void ScopedLineClock::Advance(int64_t ms) {
    time_->manual_us += ms * 1000;
}

void ScopedLineClock::Set(int64_t ms) {
    // Ignored on a running clock, where only Advance can shift the time.
    if (time_->slowdown == kManual) time_->manual_us = ms * 1000;
}

void ScopedLineClock::PassLineTime(PtyPeer& peer) {
    // Moves the clock only forwards: quiet at 1042 us and now at 1000 us adds 42 us.
    const int64_t ahead = peer.LineQuietUs() - time_->NowUs();
    if (ahead > 0) time_->manual_us += ahead;
}

void ScopedLineClock::Attach(PtyPeer& peer, bool hear_at_line_pace) {
    // The peer reads the bare time, since this clock's own NowUs would service the peers again
    // from inside a round.
    peer.ModelLine([time = time_] { return time->NowUs(); }, hear_at_line_pace);
    if (std::find(peers_.begin(), peers_.end(), &peer) == peers_.end()) peers_.push_back(&peer);
}

void ScopedLineClock::Forget(PtyPeer* peer) {
    // Walks the outer clocks too, as the peer may be attached to more than the innermost one.
    for (ScopedLineClock* clock = g_line_clock; clock != nullptr; clock = clock->previous_line_clock_)
        std::erase(clock->peers_, peer);
}
