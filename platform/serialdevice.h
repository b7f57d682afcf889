// One serial device opened through termios: raw bytes both ways (no echo, no CR/LF mapping,
// no XON/XOFF, so 0x11 and 0x13 are data), non-blocking, held exclusively through flock.
// Reads return what is queued; writes take what the driver accepts at once.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

enum class SerialParity { None, Odd, Even, Mark, Space };
enum class SerialStopBits { One, OneAndHalf, Two };

// The line settings in the terms of the port class: control modes 0 line held off, 1 held
// on, 2 handshake, 3 toggle (RTS only).
struct SerialLineSettings {
    int baud = 9600;
    int data_bits = 8;
    SerialParity parity = SerialParity::None;
    SerialStopBits stop_bits = SerialStopBits::One;
    int dtr_mode = 0;
    int rts_mode = 1;
};

// Whether termios has a line speed for `baud`.
bool IsSupportedBaudRate(int baud);

// Puts raw mode and `settings` into `t` (modem lines aside). False with the reason in `why`
// when termios cannot express them (an unknown speed, fewer than 5 data bits).
bool ComposeLineSettings(const SerialLineSettings& settings, termios* t, std::string* why);

class SerialDevice {
public:
    SerialDevice();
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens an existing tty for reading and writing, takes the exclusive lock and clears both
    // directions. False with LastError() set when the device cannot be opened, is no tty or
    // is held by another program.
    bool Open(const std::string& path);
    // Closes the device. With `discard_output` the bytes the driver still holds are dropped
    // first, so the close does not wait for a line that will not drain.
    void Close(bool discard_output = false);
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // Puts the line into raw mode with the given settings and sets the modem lines. False
    // (LastError() set) when the device refuses them; the line then keeps its old settings.
    // With `after_output` the change waits in the driver until the hardware has sent what it
    // still holds (the caller has seen OutputDrained: only a UART's last bytes remain, which
    // the driver's own bound covers); without, it takes effect at once.
    bool Apply(const SerialLineSettings& settings, bool after_output = false);

    // Whether the driver holds no byte written: its output queue is empty and the transmitter
    // is empty where the driver can tell (TIOCSERGETLSR; USB adapters and pseudo-terminals
    // cannot). The bytes' own time on the line is the caller's to add. Never waits.
    bool OutputDrained() const;

    // Bytes accepted by the driver (0 when it accepts none now); -1 on a real error such as
    // a pulled cable or a hung-up line.
    ssize_t Write(const uint8_t* bytes, size_t n);
    // Bytes read (0 when none is queued); -1 on a real error.
    ssize_t Read(uint8_t* bytes, size_t n);
    // Bytes in the driver's input queue; -1 when the query fails.
    int InputCount() const;
    // Bytes in the driver's output queue; -1 when the query fails.
    int OutputCount() const;

    // Readiness of the input for a reader on the GUI thread: while the device is open, `fn`
    // runs from the event loop whenever input waits (or the line has hung up). A call of `fn`
    // that reads no byte pauses the watch until ResumeWatch, so input left for later or a
    // hung-up line never makes the loop spin. An empty function ends the watch. Needs a
    // running Qt application.
    void SetOnReadable(std::function<void()> fn);
    void ResumeWatch();

    // A text for the user: the device path, the system's reason and a hint where one helps.
    const std::string& LastError() const { return last_error_; }

private:
    void SetError(const std::string& what, int err);
    void WatchInput();
    void OnInputReady();

    int fd_ = -1;
    std::string path_;
    std::string last_error_;
    // Bytes read since the device object was made (tells a wake-up that read nothing).
    uint64_t read_total_ = 0;
    std::function<void()> on_readable_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Cleared when the object dies, so a wake-up whose handler destroyed it stops at once.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int wake_depth_ = 0;  // wake-ups on the stack (a handler may run a nested loop)
};

// The text of an open failure of `path` with the system error `err`, with a hint for the
// common cases (no permission, in use, absent).
std::string DescribeOpenError(const std::string& path, int err);
