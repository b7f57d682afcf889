#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "platform/serialdevice.h"

namespace {

void MakeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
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
    keeper_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (keeper_ < 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (keeper_ >= 0) ::close(keeper_);
        ::close(master_);
        throw std::runtime_error("cannot open the pseudo-terminal's slave");
    }
    MakeRaw(keeper_);
    MakeRaw(master_);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
}

PtyPeer::~PtyPeer() {
    StopThread();
    if (master_ >= 0) ::close(master_);
    if (keeper_ >= 0) ::close(keeper_);
    for (int fd : wake_) {
        if (fd >= 0) ::close(fd);
    }
}

void PtyPeer::StopThread() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    const char byte = 1;
    [[maybe_unused]] auto ignored = ::write(wake_[1], &byte, 1);
    thread_.join();
}

void PtyPeer::Run() {
    uint8_t buffer[4096];
    for (;;) {
        bool paused;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            paused = paused_;
        }
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {master_, static_cast<short>(paused ? 0 : POLLIN), 0}};
        const int ready = ::poll(fds, 2, 50);
        if (ready < 0 && errno != EINTR) return;
        if (fds[0].revents & POLLIN) {
            char drain[16];
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
            continue;
        }
        if (paused || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) {
            // EIO while no slave is open is normal for a master; the keeper prevents it.
            if (got < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) return;
            if (got < 0 && errno == EIO) ::poll(nullptr, 0, 5);
            continue;
        }
        OnBytes handler;
        const std::span<const uint8_t> chunk(buffer, static_cast<size_t>(got));
        {
            // Counted before the handler runs: its answer can reach the program, and a test
            // can ask for the count, before this thread goes on.
            std::lock_guard lock(mutex_);
            handler = on_bytes_;
            total_ += chunk.size();
            ++handler_calls_;
        }
        if (handler) handler(*this, chunk);
        {
            std::lock_guard lock(mutex_);
            --handler_calls_;
            received_.insert(received_.end(), chunk.begin(), chunk.end());
            handled_ += chunk.size();
        }
        arrived_.notify_all();
    }
}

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

size_t PtyPeer::TotalHandled() {
    std::lock_guard lock(mutex_);
    return handled_;
}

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
    StopThread();
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

ScopedLineSettle::ScopedLineSettle(PtyPeer& peer, int limit_ms) {
    const uint64_t written_before = SerialBytesWritten();
    const size_t handled_before = peer.TotalHandled();
    previous_ = SetLineChangeHook([&peer, limit_ms, written_before, handled_before] {
        const uint64_t written = SerialBytesWritten() - written_before;
        const int64_t deadline = NowMs() + limit_ms;
        while (peer.TotalHandled() - handled_before < written && NowMs() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

ScopedLineSettle::~ScopedLineSettle() {
    SetLineChangeHook(std::move(previous_));
}
