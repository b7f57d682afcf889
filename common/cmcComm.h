// One serial port of the host, opened by port number (1..256, see platform/portresolver.h)
// with a line-settings text such as "9600,N,8,1". Reads never wait: they return what the
// driver already holds. Sends are queued and handed to the driver by a write pump, at most
// the output-queue size (1024 bytes) at a time and only when the driver's output queue has
// drained; the pump runs at once on each send and then every 10 ms while bytes wait.
// The port keeps an estimate of when the line is free again: each write moves it to
// max(now, the estimate) plus the bytes' time on the line at the current settings, on the
// clock seam. A pseudo-terminal and many USB adapters report an empty output queue while the
// bytes are still on their way; the estimate tells when they have left.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/cmcBuff.h"
#include "platform/serialdevice.h"

class cmcTask;

class cmcComm {
public:
    // Device-control flag bits, in the layout of the classic device control block.
    enum DcbFlag : uint32_t {
        kDcbBinary = 1u << 0,
        kDcbParity = 1u << 1,
        kDcbOutxCtsFlow = 1u << 2,
        kDcbOutxDsrFlow = 1u << 3,
        kDcbDtrControlShift = 4,  // 2 bits
        kDcbDsrSensitivity = 1u << 6,
        kDcbTxContinueOnXoff = 1u << 7,
        kDcbOutX = 1u << 8,
        kDcbInX = 1u << 9,
        kDcbErrorChar = 1u << 10,
        kDcbNull = 1u << 11,
        kDcbRtsControlShift = 12,  // 2 bits
        kDcbAbortOnError = 1u << 14,
    };
    enum StopBits { kOneStopBit = 0, kOneAndHalfStopBits = 1, kTwoStopBits = 2 };

    static constexpr int kInQueueSize = 32000;
    static constexpr int kOutQueueSize = 1024;
    static constexpr int kPumpIntervalMs = 10;

    cmcComm();
    ~cmcComm();
    cmcComm(const cmcComm&) = delete;
    cmcComm& operator=(const cmcComm&) = delete;

    // Opens port `port` with `settings` ("baud,parity,data bits,stop bits"). False when the
    // port is already open (nothing changes), the text is bad, or the device cannot be opened
    // or configured; the port is then closed and LastError() tells why.
    bool Open(int port, const char* settings);
    // Applies the stored settings to the open port (line, time-outs, modem lines), once the
    // bytes handed to the driver have left (DrainLine): a change never sends them at the new
    // settings. A line that does not drain in time gets the settings all the same, with the
    // write error set and LastError() saying why.
    bool ApplySettings();
    // Stops the pump, lets the driver's bytes leave (DrainLine; what is still held after the
    // time-out, or after a write error, is dropped), closes the device, empties the send
    // queue, clears the write error. Callers that must not block wait for HasSentEverything
    // first.
    void Close();
    // Waits until the bytes handed to the driver have left the line (LineIdle), at most
    // DrainLimitMs of the time they still need, on the clock seam. False when time ran out.
    bool DrainLine();
    // Whether the bytes handed to the driver have left the line: the driver's output queue is
    // empty, the transmitter is empty where the driver can tell, and the estimate says that
    // their own time on the line has passed, one character's time after the last. True when
    // closed. Never waits.
    bool LineIdle() const;
    // LineIdle with nothing left in the send queue: the port has sent everything.
    bool HasSentEverything() const;
    // The time one character takes on the line at the current settings (start, data, parity
    // and stop bits), in nanoseconds.
    int64_t CharTimeNs() const;
    // The longest wait for a line that still needs `line_ms` to drain: twice that plus a second.
    static int64_t DrainLimitMs(int64_t line_ms);
    bool IsOpen() const { return device_.IsOpen(); }

    // Queues n bytes and runs the pump at once; ignored on a closed port.
    void Send(const void* bytes, int n);
    // Reads at most n of the bytes already received; never waits. 0 when closed.
    int Read(void* buffer, int n);
    int ReadableCount() const;
    int DriverOutCount() const;
    int PendingSendCount() const;
    bool HasWriteError() const { return write_error_; }

    // Store the mode (low two bits) or the baud rate, then apply the settings; false while
    // the port is closed (the stored value applies at the next open) or when refused.
    bool SetRtsControl(int mode);
    bool SetDtrControl(int mode);
    bool SetBaudRate(int baud);
    // The output-queue size minus the bytes still waiting (signed: negative when more than
    // 1024 wait); 0 when closed.
    int FreeSendSpace() const;

    // One run of the write pump (the pump task's handler).
    void PumpSend();

    // Wakes a reader on the GUI thread when bytes arrive: while the port is open, `fn` runs
    // from the event loop whenever received bytes wait (also across a close and reopen). A
    // call that reads nothing pauses this until ResumeReadableWatch (the reader's next timer
    // tick), so bytes the reader leaves for later never make the loop spin. Empty: no wake-up.
    void SetOnReadable(std::function<void()> fn) { device_.SetOnReadable(std::move(fn)); }
    void ResumeReadableWatch() { device_.ResumeWatch(); }

    // Why the last Open or setting failed, for the user; empty after success.
    const std::string& LastError() const { return last_error_; }

    // Field n (from 0) of `text` split at `separator`; nothing when the text is null or has
    // fewer fields (ExtractField: a separator inside a double-byte character does not split).
    static std::optional<std::string> SettingsField(const char* text, char separator, int n);

    // Read-only view of the stored settings (for the callers' displays and for tests).
    int PortNumber() const { return port_; }
    int BaudRate() const { return baud_; }
    int ByteSize() const { return byte_size_; }
    int Parity() const { return parity_; }
    int StopBitsSetting() const { return stop_bits_; }
    uint32_t DcbFlags() const { return flags_; }
    int DtrControl() const { return (flags_ >> kDcbDtrControlShift) & 3; }
    int RtsControl() const { return (flags_ >> kDcbRtsControlShift) & 3; }
    // The write time-out of `bytes` bytes at the current baud rate.
    int WriteTimeoutMs(int bytes) const;
    cmcTask* PumpTask() const { return pump_; }

private:
    bool ParseSettings(const char* settings);
    void SetPumpInterval(int ms);

    int port_ = 0;
    bool write_error_ = false;
    int in_queue_size_ = kInQueueSize;
    int out_queue_size_ = kOutQueueSize;
    cmcBuff send_queue_;
    int baud_ = 9600;
    uint32_t flags_;
    int byte_size_ = 8;
    int parity_ = 0;  // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int stop_bits_ = kOneStopBit;
    uint8_t xon_char_ = 17;
    uint8_t xoff_char_ = 19;
    uint8_t error_char_ = 63;
    uint8_t eof_char_ = 253;
    uint8_t event_char_ = 254;
    cmcTask* pump_ = nullptr;

    SerialDevice device_;
    std::string last_error_;
    // Write time-out bookkeeping: when bytes last moved, and the driver's count then.
    int64_t last_progress_ms_ = 0;
    int last_driver_out_ = 0;
    // When the last byte written will have left the line (nanoseconds of the clock seam).
    int64_t line_busy_until_ns_ = 0;
    // The time the line still needs, in whole milliseconds: the estimate's rest or the
    // driver's count at the current speed, whichever is longer.
    int64_t LineTimeLeftMs() const;
};
