/*
 * Drives a serial line through termios with non-blocking reads and writes and reports input
 * through a Qt socket notifier. Open takes the descriptor and an exclusive lock and starts the
 * watch; Apply then sets speed and framing, checks that the device took them, and sets the modem
 * lines. Incoming data wakes OnInputReady, which runs the handler, and the handler is expected to
 * call Read; a wake that reads nothing turns the watch off until ResumeWatch. Failed operations
 * leave their text in last_error_, and an fd_ below 0 means the port is closed.
 */
#include "platform/serialdevice.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

struct BaudEntry {
    int baud;
    speed_t speed;
};

constexpr BaudEntry kBaudTable[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool SpeedOf(int baud, speed_t* speed) {
    for (const auto& e : kBaudTable) {
        if (e.baud == baud) {
            *speed = e.speed;
            return true;
        }
    }
    return false;
}

std::string SystemMessage(int err) {
    return std::generic_category().message(err);
}

// A device without modem lines (a pseudo-terminal) answers these.
bool NoModemLines(int err) {
    return err == ENOTTY || err == EINVAL;
}

}  // namespace

bool IsSupportedBaudRate(int baud) {
    speed_t speed;
    return SpeedOf(baud, &speed);
}

std::string DescribeOpenError(const std::string& path, int err) {
    std::string text = "Cannot open " + path + ": " + SystemMessage(err) + ".";
    switch (err) {
        case EACCES:
        case EPERM:
            text += " The user may not be in the 'dialout' group (add the user and log in again).";
            break;
        case EBUSY:
        case EWOULDBLOCK:
            text += " Another program holds the port.";
            break;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            text += " Is the cable plugged in?";
            break;
        default:
            break;
    }
    return text;
}

SerialDevice::SerialDevice() = default;

// Order matters: Close stops the watch before the descriptor goes, then the shared flag tells a
// running OnInputReady that its object no longer exists.
SerialDevice::~SerialDevice() {
    Close();
    *alive_ = false;
    if (notifier_ != nullptr && wake_depth_ > 0) {
        // Destroyed from inside the notifier's own signal: it goes once the signal returns.
        notifier_->disconnect();
        notifier_.release()->deleteLater();
    }
}

void SerialDevice::SetOnReadable(std::function<void()> fn) {
    on_readable_ = std::move(fn);
    if (!on_readable_) {
        if (notifier_ != nullptr) notifier_->setEnabled(false);
        return;
    }
    // The handler may be set before or after Open: WatchInput does nothing until both a handler
    // and an open descriptor exist, and Open calls it again.
    WatchInput();
}

void SerialDevice::WatchInput() {
    if (!on_readable_ || fd_ < 0) return;
    if (notifier_ == nullptr) {
        notifier_ = std::make_unique<QSocketNotifier>(QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnInputReady(); });
    }
    // The notifier is made once and kept across reopenings, so it must be pointed at the new
    // descriptor each time.
    notifier_->setSocket(fd_);  // leaves it disabled
    notifier_->setEnabled(true);
}

void SerialDevice::ResumeWatch() {
    if (notifier_ != nullptr && on_readable_ && fd_ >= 0 && !notifier_->isEnabled()) notifier_->setEnabled(true);
}

// The notifier fires as long as input waits, so a handler that takes no bytes would be called
// again without pause. Comparing read_total_ before and after finds this case, and the watch stops
// until ResumeWatch or WatchInput.
void SerialDevice::OnInputReady() {
    if (!on_readable_ || fd_ < 0) return;
    // The handler may destroy this object. The local copy of the flag outlives it, and no member
    // is touched after the call until the flag has been tested.
    const std::shared_ptr<bool> alive = alive_;
    const uint64_t before = read_total_;
    ++wake_depth_;
    const std::function<void()> fn = on_readable_;  // the handler may replace itself
    fn();
    if (!*alive) return;
    --wake_depth_;
    if (read_total_ == before && notifier_ != nullptr) notifier_->setEnabled(false);
}

void SerialDevice::SetError(const std::string& what, int err) {
    last_error_ = path_ + ": " + what + ": " + SystemMessage(err) + ".";
}

bool SerialDevice::Open(const std::string& path) {
    Close();
    path_ = path;
    last_error_.clear();
    // O_NONBLOCK keeps open from waiting for a carrier and later reads and writes from blocking;
    // O_NOCTTY keeps the port from becoming the program's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        last_error_ = DescribeOpenError(path, errno);
        return false;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        last_error_ = "Cannot open " + path + ": it is not a serial device.";
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        // EBUSY is passed so that the text says the device is busy rather than temporarily
        // unavailable. errno was saved first, as close may change it.
        last_error_ = DescribeOpenError(path, err == EWOULDBLOCK ? EBUSY : err);
        return false;
    }
    // Only stale input is dropped: the output queue of a port just opened is empty on real
    // hardware (a close waits for it to drain), while on a pseudo-terminal flushing it would
    // throw away bytes the far end has not read yet.
    if (::tcflush(fd, TCIFLUSH) != 0) {
        const int err = errno;
        ::close(fd);
        last_error_ = DescribeOpenError(path, err);
        return false;
    }
    fd_ = fd;
    WatchInput();
    return true;
}

void SerialDevice::Close(bool discard_output) {
    // Watching must stop before the close, or the notifier would watch a number that the system
    // can give to another file.
    if (notifier_ != nullptr) notifier_->setEnabled(false);
    if (fd_ >= 0) {
        // A close waits in the kernel until the line has drained (up to half a minute).
        if (discard_output) ::tcflush(fd_, TCOFLUSH);
        ::close(fd_);  // also releases the lock
        fd_ = -1;
    }
}

// Edits the settings in t in place and keeps flags not named here. Speed and data bits are checked
// before the first change, so a refusal leaves t as it was and fills why.
bool ComposeLineSettings(const SerialLineSettings& s, termios* t, std::string* why) {
    speed_t speed;
    if (!SpeedOf(s.baud, &speed)) {
        *why = "the line speed " + std::to_string(s.baud) + " is not supported";
        return false;
    }
    tcflag_t size;
    switch (s.data_bits) {
        case 5:
            size = CS5;
            break;
        case 6:
            size = CS6;
            break;
        case 7:
            size = CS7;
            break;
        case 8:
            size = CS8;
            break;
        default:
            *why = std::to_string(s.data_bits) + " data bits are not supported";
            return false;
    }
    // Input must arrive byte for byte: ICRNL would turn 13 into 10, and IXON would swallow 17 and
    // 19.
    t->c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                         IXOFF | IXANY | INPCK | IUCLC | IMAXBEL);
    // Without IGNPAR or PARMRK a byte with a framing error would be read as 0.
    t->c_iflag |= IGNPAR;
    t->c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t->c_lflag &=
        ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN | NOFLSH | TOSTOP);
    // The size is a field, not a flag, so the old value must be cleared: on Linux CS7 added to a
    // leftover CS8 would still read as CS8.
    t->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t->c_cflag |= size | CLOCAL | CREAD;
    switch (s.parity) {
        case SerialParity::None:
            break;
        case SerialParity::Odd:
            t->c_cflag |= PARENB | PARODD;
            break;
        case SerialParity::Even:
            t->c_cflag |= PARENB;
            break;
        case SerialParity::Mark:
            t->c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case SerialParity::Space:
            t->c_cflag |= PARENB | CMSPAR;
            break;
    }
    // termios knows one or two stop bits; a UART sends one and a half for "two" at 5 data bits.
    if (s.stop_bits != SerialStopBits::One) t->c_cflag |= CSTOPB;
    if ((s.rts_mode & 3) == 2) t->c_cflag |= CRTSCTS;
    // With both at 0 a read returns at once, with 0 bytes when none wait.
    t->c_cc[VMIN] = 0;
    t->c_cc[VTIME] = 0;
    t->c_cc[VSTART] = 17;
    t->c_cc[VSTOP] = 19;
    ::cfsetispeed(t, speed);
    ::cfsetospeed(t, speed);
    return true;
}

bool SerialDevice::OutputDrained() const {
    if (fd_ < 0) return true;
    if (OutputCount() > 0) return false;
    // The line status register tells whether the UART's FIFO and shift register are empty;
    // drivers without one (USB adapters, pseudo-terminals) refuse the query.
    unsigned int status = 0;
    return ::ioctl(fd_, TIOCSERGETLSR, &status) != 0 || (status & TIOCSER_TEMT) != 0;
}

// Starts from the device's current settings, so flags not composed here survive. With after_output
// the call waits until queued output has been sent, so those bytes still go out at the old speed.
bool SerialDevice::Apply(const SerialLineSettings& s, bool after_output) {
    if (fd_ < 0) return false;
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) {
        SetError("reading the line settings failed", errno);
        return false;
    }
    std::string why;
    if (!ComposeLineSettings(s, &t, &why)) {
        last_error_ = path_ + ": " + why + ".";
        return false;
    }
    if (::tcsetattr(fd_, after_output ? TCSADRAIN : TCSANOW, &t) != 0) {
        SetError("the line settings were refused", errno);
        return false;
    }
    // tcsetattr succeeds when any part was taken: check the parts that matter.
    termios now{};
    if (::tcgetattr(fd_, &now) != 0) {
        SetError("reading the line settings failed", errno);
        return false;
    }
    // A driver that cannot do a size or parity quietly keeps another; that would garble data.
    constexpr tcflag_t kFrame = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    // CRTSCTS is left out of the comparison, so a driver that ignores hardware handshake is not
    // refused for it.
    if (::cfgetospeed(&now) != ::cfgetospeed(&t) || (now.c_cflag & kFrame) != (t.c_cflag & kFrame)) {
        last_error_ = path_ + ": the device did not take the line settings.";
        return false;
    }
    // Modem lines: handshake and toggle leave the line raised for the driver to manage.
    const int set_bits = ((s.dtr_mode & 3) != 0 ? TIOCM_DTR : 0) | ((s.rts_mode & 3) != 0 ? TIOCM_RTS : 0);
    const int clear_bits = (TIOCM_DTR | TIOCM_RTS) & ~set_bits;
    if (set_bits != 0 && ::ioctl(fd_, TIOCMBIS, &set_bits) != 0 && !NoModemLines(errno)) {
        SetError("setting the modem lines failed", errno);
        return false;
    }
    if (clear_bits != 0 && ::ioctl(fd_, TIOCMBIC, &clear_bits) != 0 && !NoModemLines(errno)) {
        SetError("setting the modem lines failed", errno);
        return false;
    }
    return true;
}

// May take fewer than n bytes, and the caller must send the rest. 0 for a nonempty buffer means
// try again later; -1 means a closed port or a failure, and a closed port leaves last_error_
// unchanged.
ssize_t SerialDevice::Write(const uint8_t* bytes, size_t n) {
    if (fd_ < 0) return -1;
    if (n == 0) return 0;
    const ssize_t written = ::write(fd_, bytes, n);
    if (written >= 0) return written;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    SetError("writing failed", errno);
    return -1;
}

ssize_t SerialDevice::Read(uint8_t* bytes, size_t n) {
    if (fd_ < 0) return -1;
    if (n == 0) return 0;
    const ssize_t got = ::read(fd_, bytes, n);
    if (got > 0) read_total_ += static_cast<uint64_t>(got);
    if (got >= 0) return got;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    SetError("reading failed", errno);
    return -1;
}

int SerialDevice::InputCount() const {
    int count = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &count) != 0) return -1;
    return count;
}

// Counts the bytes still in the driver's queue; OutputDrained asks the UART about those already
// handed on.
int SerialDevice::OutputCount() const {
    int count = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &count) != 0) return -1;
    return count;
}
