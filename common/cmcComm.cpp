/*
 * Turns a settings text into stored line parameters, applies them to a serial device, and sends
 * bytes through a queue that a timed task empties. Send appends to the queue and calls PumpSend,
 * which hands the driver a block only when the driver's own queue reads empty and runs again while
 * bytes wait. Each write moves line_busy_until_ns_ forward; LineIdle and DrainLine use that
 * estimate so that ApplySettings and Close do not cut off bytes still on the line. Setup and write
 * failures leave a text in last_error_; a failed or stalled write also sets write_error_, which
 * makes Close skip the drain.
 */
#include "common/cmcComm.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "common/clock.h"
#include "common/cmcTask.h"
#include "common/textutil.h"
#include "platform/portresolver.h"

namespace {

// RTS starts in mode 1 and DTR in mode 0, since no DTR bits are set here; ApplySettings reads both
// modes back out of flags_.
constexpr uint32_t kDefaultFlags =
    cmcComm::kDcbBinary | cmcComm::kDcbTxContinueOnXoff | (1u << cmcComm::kDcbRtsControlShift);
constexpr int kWriteSlackMs = 3000;
// Nine digits give at most 999,999,999, which fits a 32-bit int, so the accumulation in
// LeadingDecimal cannot overflow. Leading zeros count towards the nine.
constexpr int kMaxDecimalDigits = 9;
constexpr int kDrainLimitSlackMs = 1000;
// The estimate of a line on which nothing was written since the port opened.
constexpr int64_t kLineFree = std::numeric_limits<int64_t>::min() / 4;

// The leading decimal number of a field (blanks before it allowed, anything after it
// ignored); nothing when it starts with no digit.
std::optional<int> LeadingDecimal(const std::string& text) {
    const std::string_view rest = SkipBlanks(text);
    size_t i = 0;
    int value = 0;
    int digits = 0;
    while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) {
        if (++digits > kMaxDecimalDigits) return std::nullopt;
        value = value * 10 + (rest[i] - '0');
        ++i;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

std::string Trimmed(std::string text) {
    TrimBlanks(text);
    return text;
}

}  // namespace

cmcComm::cmcComm() : flags_(kDefaultFlags), pump_(new cmcTask) {
    pump_->SetHandler([this](cmcTask*) { PumpSend(); });
    pump_->SetInterval(-1);
}

cmcComm::~cmcComm() {
    // Close still uses the pump to stop it, so the task may be released only afterwards.
    Close();
    cmcTask::Release(pump_);
    pump_ = nullptr;
}

std::optional<std::string> cmcComm::SettingsField(const char* text, char separator, int n) {
    if (text == nullptr || n < 0) return std::nullopt;
    return ExtractField(text, separator, n);
}

bool cmcComm::ParseSettings(const char* settings) {
    std::optional<std::string> fields[4];
    for (int i = 0; i < 4; ++i) {
        fields[i] = SettingsField(settings, ',', i);
        if (!fields[i]) {
            last_error_ = "The line settings \"" + std::string(settings ? settings : "") +
                          "\" need four fields: baud rate, parity, data bits, stop bits.";
            return false;
        }
    }
    const auto baud = LeadingDecimal(*fields[0]);
    if (!baud || *baud == 0) {
        last_error_ = "The line settings have no valid baud rate: \"" + *fields[0] + "\".";
        return false;
    }
    const std::string parity_text = Trimmed(*fields[1]);
    int parity = -1;
    if (parity_text.size() == 1) {
        switch (std::toupper(static_cast<unsigned char>(parity_text[0]))) {
            case 'N':
                parity = 0;
                break;
            case 'O':
                parity = 1;
                break;
            case 'E':
                parity = 2;
                break;
            case 'M':
                parity = 3;
                break;
            case 'S':
                parity = 4;
                break;
            default:
                break;
        }
    }
    if (parity < 0) {
        last_error_ = "The line settings have an unknown parity: \"" + *fields[1] + "\" (N, E, O, M or S).";
        return false;
    }
    // A count outside 4 to 8 is pulled into range, not refused: "9" gives 8, and a field without a
    // number counts as 0 and gives 4.
    const int data_bits = std::clamp(LeadingDecimal(*fields[2]).value_or(0), 4, 8);
    const std::string stop_text = Trimmed(*fields[3]);
    // The match is on the exact trimmed text, so anything but "1.5" or "2", even "2.0", means one
    // stop bit.
    const int stop_bits = stop_text == "1.5" ? kOneAndHalfStopBits
                          : stop_text == "2" ? kTwoStopBits
                                             : kOneStopBit;

    // Stored only once all four fields have passed, so a rejected text leaves the earlier line
    // parameters as they were.
    baud_ = *baud;
    parity_ = parity;
    byte_size_ = data_bits;
    stop_bits_ = stop_bits;
    // Parity checking follows the parity: no check without a parity bit.
    flags_ = parity == 0 ? (flags_ & ~kDcbParity) : (flags_ | kDcbParity);
    return true;
}

bool cmcComm::Open(int port, const char* settings) {
    if (IsOpen()) {
        last_error_ = "The port is already open.";
        return false;
    }
    port_ = port;
    write_error_ = false;
    last_error_.clear();
    if (!ParseSettings(settings)) return false;
    const std::string path = PortDevicePath(port);
    if (path.empty()) {
        last_error_ = "There is no serial device with port number " + std::to_string(port) + ".";
        return false;
    }
    if (!device_.Open(path)) {
        last_error_ = device_.LastError();
        return false;
    }
    send_queue_.Clear();
    line_busy_until_ns_ = kLineFree;
    if (!ApplySettings()) {
        // Close may run DrainLine, which overwrites last_error_ on a time-out, so the reason for
        // the failed setup is kept aside and put back.
        const std::string reason = last_error_;
        Close();
        last_error_ = reason;
        return false;
    }
    return true;
}

bool cmcComm::ApplySettings() {
    if (!IsOpen()) {
        last_error_ = "The port is not open.";
        return false;
    }
    SerialLineSettings line;
    line.baud = baud_;
    line.data_bits = byte_size_;
    // The order follows the codes ParseSettings stores: 'E' is stored as 2 and picks Even here.
    static constexpr SerialParity kParities[] = {SerialParity::None, SerialParity::Odd, SerialParity::Even,
                                                 SerialParity::Mark, SerialParity::Space};
    line.parity = kParities[std::clamp(parity_, 0, 4)];
    line.stop_bits = stop_bits_ == kOneAndHalfStopBits ? SerialStopBits::OneAndHalf
                     : stop_bits_ == kTwoStopBits      ? SerialStopBits::Two
                                                       : SerialStopBits::One;
    line.dtr_mode = DtrControl();
    line.rts_mode = RtsControl();
    const bool drained = DrainLine();
    // Saved because last_error_ is cleared once the device accepts the settings; the drain failure
    // is then reported although the method returns true.
    const std::string drain_error = last_error_;
    if (!device_.Apply(line, drained)) {
        last_error_ = device_.LastError();
        return false;
    }
    last_error_.clear();
    if (!drained) {
        // The change went ahead: bytes still on the line may have gone out garbled.
        write_error_ = true;
        last_error_ = drain_error;
    }
    return true;
}

// At 9600,N,8,1 this is 2 + 16 + 0 + 2 = 20 half bits, so 20 * 500,000,000 / 9600 = 1,041,666 ns.
// A baud rate of 0 or less gives 0, which avoids the division and makes the time estimates count
// nothing for the bytes.
int64_t cmcComm::CharTimeNs() const {
    if (baud_ <= 0) return 0;
    // In half bits, for one and a half stop bits.
    const int stop = stop_bits_ == kOneAndHalfStopBits ? 3 : stop_bits_ == kTwoStopBits ? 4 : 2;
    const int half_bits = 2 + 2 * byte_size_ + (parity_ != 0 ? 2 : 0) + stop;
    return int64_t{half_bits} * 500'000'000 / baud_;
}

int64_t cmcComm::DrainLimitMs(int64_t line_ms) {
    return 2 * std::max<int64_t>(line_ms, 0) + kDrainLimitSlackMs;
}

bool cmcComm::LineIdle() const {
    if (!IsOpen()) return true;
    if (!device_.OutputDrained()) return false;
    return ClockNowUs() * 1000 >= line_busy_until_ns_ + CharTimeNs();
}

bool cmcComm::HasSentEverything() const {
    return send_queue_.Length() == 0 && LineIdle();
}

// Rounds up so that a started millisecond counts in full: 1,041,666 ns becomes 2 ms. On a free
// line the estimate is far below zero, and the 0 in the maximum takes over.
int64_t cmcComm::LineTimeLeftMs() const {
    const int64_t estimate = line_busy_until_ns_ + CharTimeNs() - ClockNowUs() * 1000;
    const int64_t driver = int64_t{DriverOutCount()} * CharTimeNs();
    return (std::max<int64_t>({estimate, driver, 0}) + 999'999) / 1'000'000;
}

// Blocks the calling thread, polling once per millisecond. The limit is fixed at the start: 1024
// bytes at 9600,N,8,1 need 1067 ms, so the wait ends after 2 * 1067 + 1000 = 3134 ms at the
// latest, give or take a poll.
bool cmcComm::DrainLine() {
    if (LineIdle()) return true;
    const int64_t limit = DrainLimitMs(LineTimeLeftMs());
    const int64_t deadline = ClockNowMs() + limit;
    while (!LineIdle()) {
        if (ClockNowMs() >= deadline) {
            last_error_ = device_.Path() + ": the line did not drain within " + std::to_string(limit) +
                          " ms; bytes still on it may have been lost.";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void cmcComm::Close() {
    SetPumpInterval(-1);
    // After a write error the line takes nothing more: what it holds is dropped at once.
    if (IsOpen()) device_.Close(write_error_ || !DrainLine());
    send_queue_.Clear();
    write_error_ = false;
    line_busy_until_ns_ = kLineFree;
}

void cmcComm::Send(const void* bytes, int n) {
    if (!IsOpen() || bytes == nullptr || n <= 0) return;
    SetPumpInterval(-1);
    // Without this restart, the idle time since the last send would count as a stall, and the pump
    // could report a time-out while the driver is still busy with earlier bytes.
    if (send_queue_.Length() == 0) {
        // The write time-out counts from here when the pump starts from idle.
        last_progress_ms_ = ClockNowMs();
        last_driver_out_ = DriverOutCount();
    }
    send_queue_.AppendBytes(bytes, n);
    SetPumpInterval(0);
    PumpSend();
}

int cmcComm::Read(void* buffer, int n) {
    if (!IsOpen() || buffer == nullptr || n <= 0) return 0;
    // Asking for no more than the driver reports keeps the read from waiting for bytes that have
    // not arrived. A failed read also returns 0, so callers cannot tell it from an empty input.
    const int count = std::min(n, ReadableCount());
    if (count <= 0) return 0;
    const ssize_t got = device_.Read(static_cast<uint8_t*>(buffer), static_cast<size_t>(count));
    return got < 0 ? 0 : static_cast<int>(got);
}

int cmcComm::ReadableCount() const {
    if (!IsOpen()) return 0;
    return std::max(device_.InputCount(), 0);
}

int cmcComm::DriverOutCount() const {
    if (!IsOpen()) return 0;
    return std::max(device_.OutputCount(), 0);
}

// Zero here does not mean the line is quiet, as bytes inside the hardware are not counted;
// HasSentEverything covers those too.
int cmcComm::PendingSendCount() const {
    return DriverOutCount() + send_queue_.Length();
}

// The two-bit field is cleared first, because OR-ing mode 1 onto a stored mode 2 would give 3. The
// new mode stays stored even when applying it fails.
bool cmcComm::SetRtsControl(int mode) {
    flags_ =
        (flags_ & ~(3u << kDcbRtsControlShift)) | (static_cast<uint32_t>(mode & 3) << kDcbRtsControlShift);
    return ApplySettings();
}

bool cmcComm::SetDtrControl(int mode) {
    flags_ =
        (flags_ & ~(3u << kDcbDtrControlShift)) | (static_cast<uint32_t>(mode & 3) << kDcbDtrControlShift);
    return ApplySettings();
}

bool cmcComm::SetBaudRate(int baud) {
    baud_ = baud;
    return ApplySettings();
}

int cmcComm::FreeSendSpace() const {
    if (!IsOpen()) return 0;
    return out_queue_size_ - PendingSendCount();
}

// The division is in whole milliseconds: at 9600 baud it gives 10 per byte, so 1024 bytes get
// 13,240 ms. Above 100,000 baud it gives 0 and only the 3000 ms slack remains.
int cmcComm::WriteTimeoutMs(int bytes) const {
    const int per_byte = baud_ > 0 ? 100000 / baud_ : 0;
    return per_byte * std::max(bytes, 0) + kWriteSlackMs;
}

void cmcComm::PumpSend() {
    int next = -1;
    if (IsOpen() && send_queue_.Length() > 0) {
        // Read before the write: the bytes go on the line no earlier than this.
        const int64_t now_us = ClockNowUs();
        const int64_t now = now_us / 1000;
        const int chunk = std::min(send_queue_.Length(), out_queue_size_);
        const int out = DriverOutCount();
        // A shrinking driver count is progress too, so a slow line that keeps moving never runs
        // into the time-out.
        if (out < last_driver_out_) last_progress_ms_ = now;
        last_driver_out_ = out;
        if (out > 0) {
            next = kPumpIntervalMs;  // wait for the driver
        } else {
            const ssize_t written = device_.Write(send_queue_.Data(), static_cast<size_t>(chunk));
            if (written < 0) {
                // A real error: a pulled cable or a hung-up line. The queue keeps its bytes.
                write_error_ = true;
                last_error_ = device_.LastError();
                SetPumpInterval(-1);
                return;
            }
            if (written > 0) {
                for (ssize_t i = 0; i < written; ++i) send_queue_.TakeFirst();
                last_progress_ms_ = now;
                last_driver_out_ = DriverOutCount();
                // The pump writes only once the driver's queue is empty, so what is still ahead
                // of these bytes is at most what the hardware holds out of the driver's sight:
                // one output queue at most. A far end that takes bytes faster than the line (a
                // pseudo-terminal's reader) leaves no backlog the line never had.
                const int64_t now_ns = now_us * 1000;
                // Example at 9600,N,8,1: 100 bytes on a free line have nothing ahead and keep it
                // busy for 104 ms. If the driver reads empty 50 ms later and 100 more are written,
                // about 54 ms are still ahead, so the line is busy for 158 ms from then.
                const int64_t ahead = std::clamp<int64_t>(line_busy_until_ns_ - now_ns, 0,
                                                          int64_t{out_queue_size_} * CharTimeNs());
                line_busy_until_ns_ = now_ns + ahead + written * CharTimeNs();
            }
            // A partial write or a full driver is normal: the rest goes on the next tick.
            next = send_queue_.Length() > 0 ? kPumpIntervalMs : -1;
            if (send_queue_.Length() == 0) send_queue_.SetLength(0);
        }
        // A write in this run has just set last_progress_ms_ to now, so only a run that moved
        // nothing can time out. The unsent bytes stay in the queue, but the pump stops.
        if (next >= 0 && now - last_progress_ms_ > WriteTimeoutMs(chunk + out)) {
            write_error_ = true;
            last_error_ = device_.Path() + ": no byte could be sent within the write time-out.";
            next = -1;
        }
    }
    SetPumpInterval(next);
}

void cmcComm::SetPumpInterval(int ms) {
    if (pump_ != nullptr) pump_->SetInterval(ms);
}
