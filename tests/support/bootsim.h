// A simulated boot loader of the radio, for the flash-loader tests.
//
// BootSim is the protocol model: it is fed the bytes that the loader sends, with the time
// and the line speed they were sent at, and answers bytes that fall due at given times. It
// plays the radio's side of the current loader's boot protocol byte by byte (echo probe,
// speed change, firm-up frames, wake hand-shake, queries, flash-writer upload, acknowledged
// data frames, sum and end frames) into a simulated 16 MiB flash, and it has switches for the
// faults the loader must meet. It also plays the cable: an echoing cable returns every byte
// sent (one of them altered on request), and the line can drop.
//
// Two transports serve the model: FakeBootPort, an in-process port for the sequence with a
// manual clock (time-out tests in microseconds), and BootSimPty (bootsim_pty.h), a
// pseudo-terminal with a peer thread for end-to-end runs over the real serial port.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "flashloader/clsPort.h"

namespace bootsim {

enum class Fault {
    None,
    NoWakeAnswer,      // the wake constant gets no 0x55            -> loader error 4
    NoZeroAnswer,      // 0x00 gets no 0x00                         -> 5
    DoubleZeroAnswer,  // 0x00 gets two 0x00 (the second where 0xAA is due) -> 5
    NoAAAnswer,        // 0x55 gets no 0xAA                         -> 5
    WrongAAAnswer,     // 0x55 gets 0xAB                            -> 5
    NoCheckAnswer,     // flash-check query number fault_index gets no answer -> 7
    NoLengthEcho,      // the writer length's high byte is not echoed -> 6
    WrongLengthEcho,   // the low byte comes back changed            -> 6
    NoWriterAA,        // the complete writer gets no 0xAA          -> 6
    WrongWriterAA,     // ... gets 0x55                             -> 6
    NoDataAck,         // data frame number fault_index gets no 0xFB -> 8
    WrongDataAck,      // ... gets 0xFA                             -> 8
    NoSumAck,          // the sum frame gets no 0xFB                -> 8
    WrongSumAck,       // ... gets 0x00                             -> 8
    // Older protocol only (Options::older); NoWakeAnswer, NoZeroAnswer (the bit-rate 0x00),
    // NoAAAnswer, WrongAAAnswer, NoCheckAnswer, NoWriterAA and WrongWriterAA (the 0xAA after
    // the 0x02), NoDataAck, WrongDataAck, NoSumAck and WrongSumAck apply as well.
    NoLoopZeroAnswer,  // the first relayed 0x00 gets no 0x00      -> 4
    NoFirmAddrAnswer,  // the 0x02 gets no answer: the loader waits until cancelled
    WrongFirmAddr,     // the 0x02 gets 0x03                        -> 7
};

enum class Phase {
    Idle,
    FirmUp,
    Wake,
    Zero,
    Bitrate55,
    Check,
    LengthHigh,
    LengthLow,
    Writer,
    Data,
    // Older protocol: the first relayed 0x00, the 0x02 before the data, the closing 0x00.
    OldLoopZero,
    OldFirmAddr,
    OldEnd,
};

struct Options {
    Fault fault = Fault::None;
    int fault_index = 0;
    // The fault is played in the first run only; after it the boot code waits again (the
    // next run's first byte at 9,600 baud restarts it) and later runs are answered as they
    // should be.
    bool fault_first_run_only = false;
    // The cable returns every byte sent; with alter_echo_at >= 0 the echo of that byte
    // (counted from 0 over everything received) comes back changed.
    bool echo_cable = false;
    int64_t alter_echo_at = -1;
    // The line drops once this many bytes were received (-1: never).
    int64_t drop_after_bytes = -1;
    // Every answer falls due this many milliseconds after the byte that caused it.
    int reply_delay_ms = 0;
    // Every slow_ack_every-th data frame (0: none) is acknowledged only after slow_ack_ms, so
    // a frame sent before its predecessor's acknowledgement shows as a problem.
    int slow_ack_every = 0;
    int slow_ack_ms = 20;
    // The line speed comes with each byte only as it was when the byte was taken from the
    // line (a pseudo-terminal), possibly after the loader already switched to 38,400: bytes
    // that arrive then while the radio still waits for the speed change are taken as sent at
    // 9,600. The in-process port gives the speed at sending time and leaves this off.
    bool speed_sampled_late = false;
    // The older loader's protocol: three firm-up frames (0x4003..0x4005, tag 0x31), then
    // every byte inside relay frames whose payloads, joined, are the escaped traffic: 0x00 ->
    // 0x00, the wake constant -> 0x55, 0x00 -> 0x00, 0x55 -> 0xAA, the four queries, 0x02 ->
    // 0x02 0xAA, the data and sum frames, and a closing 0x00 in a frame of relay mode 1. The
    // sum covers 0x000000..0x03FFFF.
    bool older = false;
};

class BootSim {
public:
    static constexpr int64_t kFlashSize = 16 * 1024 * 1024;

    explicit BootSim(Options options = {});

    // Bytes from the loader, sent at now_ms with the line speed line_baud.
    void Receive(const uint8_t* bytes, size_t count, int64_t now_ms, int line_baud);
    // The answer bytes due by now_ms, in order.
    std::vector<uint8_t> TakeDue(int64_t now_ms);
    bool HasOutput() const { return !output_.empty(); }
    // The radio is switched off and on: the boot code waits again at 9,600 baud; the flash
    // keeps what was written. (After an end frame the radio does this by itself.)
    void Restart();

    bool LineDropped() const { return dropped_; }
    Phase CurrentPhase() const { return phase_; }
    int Baud() const { return baud_; }
    const std::vector<uint8_t>& Flash() const { return flash_; }
    uint16_t FlashSum16() const;
    // The start addresses of the data frames, in the order received.
    const std::vector<int64_t>& DataAddresses() const { return data_addresses_; }
    const std::vector<uint8_t>& Writer() const { return writer_; }
    int WriterLength() const { return writer_length_; }
    const std::vector<std::pair<uint16_t, uint8_t>>& FirmUps() const { return firmups_; }
    const std::vector<uint8_t>& CheckQueries() const { return check_queries_; }
    std::optional<uint16_t> ReceivedSum() const { return received_sum_; }
    bool SumMatched() const { return sum_matched_; }
    std::optional<uint16_t> EndSum() const { return end_sum_; }
    int RunsCompleted() const { return runs_completed_; }
    // Runs begun: speed-change frames taken while the boot code waited for one.
    int RunsBegun() const { return runs_begun_; }
    int WakeConstantsReceived() const { return wakes_; }
    int64_t BytesReceived() const { return received_; }
    // Protocol breaches seen (bytes at the wrong line speed, bad frames, blocks out of order,
    // a frame before the previous acknowledgement went out); a good run has none.
    const std::vector<std::string>& Problems() const { return problems_; }

    // Older protocol: the relay mode byte and payload length of every relay frame received,
    // and how many escape pairs were split between two frames.
    const std::vector<uint8_t>& RelayModes() const { return relay_modes_; }
    const std::vector<int>& RelayPayloadLengths() const { return relay_lengths_; }
    int SplitEscapePairs() const { return split_escapes_; }
    // The sum that the older loader must send: 0x000000..0x03FFFF of the flash.
    uint16_t OlderFlashSum16() const;

private:
    void ResetProtocol();
    void Reply(uint8_t byte, int64_t now_ms, int extra_delay_ms = 0);
    void Byte(uint8_t byte, int64_t now_ms);
    void FrameByte(uint8_t byte, int64_t now_ms);
    void Frame(const std::vector<uint8_t>& body, int64_t now_ms);
    void DataFrame(const std::vector<uint8_t>& body, int64_t now_ms);
    void Problem(std::string text);
    // The fault of the options, while it is played.
    Fault ActiveFault() const;
    // Older protocol.
    void RelayByte(uint8_t byte, int64_t now_ms);
    void RelayPayloadByte(uint8_t byte, int64_t now_ms);
    void OlderInnerByte(uint8_t byte, int64_t now_ms);
    void ResetRelay();

    Options options_;
    Phase phase_ = Phase::Idle;
    int baud_ = 9600;
    std::vector<uint8_t> flash_;
    std::deque<std::pair<int64_t, uint8_t>> output_;
    int64_t received_ = 0;
    bool dropped_ = false;
    // Frame parser.
    int preamble_ = 0;
    bool in_frame_ = false;
    std::vector<uint8_t> body_;
    // Hand-shakes.
    std::vector<uint8_t> last4_;
    int wakes_ = 0;
    int checks_ = 0;
    int writer_length_ = 0;
    std::vector<uint8_t> writer_;
    std::vector<std::pair<uint16_t, uint8_t>> firmups_;
    std::vector<uint8_t> check_queries_;
    int data_frames_ = 0;
    int64_t last_address_ = -1;
    int64_t ack_due_ = -1;
    std::vector<int64_t> data_addresses_;
    std::optional<uint16_t> received_sum_;
    bool sum_matched_ = false;
    std::optional<uint16_t> end_sum_;
    int runs_completed_ = 0;
    int runs_begun_ = 0;
    std::vector<std::string> problems_;
    // Relay frame parser (older protocol).
    int relay_pos_ = 0;  // bytes of the current relay frame so far (0: outside a frame)
    uint8_t relay_mode_ = 0;
    int relay_payload_ = 0;
    bool relay_escape_ = false;        // an 0xFF waits for its second byte
    bool relay_escape_split_ = false;  // ... and came in the previous frame
    std::vector<uint8_t> relay_modes_;
    std::vector<int> relay_lengths_;
    int split_escapes_ = 0;
    bool relay_restart_ = false;  // the closing 0x00 came: restart after its frame
};

// One change of a modem line or the speed, as the fake port saw it.
struct LineEvent {
    enum Kind { Dtr, Rts, Baud, Open, Close } kind;
    int value;
    bool applied;
};

// The sequence's port in process: sends go straight into the model at the clock's time,
// reads take the answers due by then. Pause advances the manual clock by 1 ms, so the
// sequence's short busy waits pass in simulated time.
class FakeBootPort : public clsPort {
public:
    FakeBootPort(BootSim& sim, ManualClock& clock) : sim_(sim), clock_(clock) {}

    bool Open(int port_number, const std::string& settings) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    std::string OpenError() const override { return open_error_; }
    bool IsPseudoTerminal() const override { return pseudo_terminal_; }
    void Send(const uint8_t* bytes, int count) override;
    int Read(uint8_t* buffer, int count) override;
    int ReadableCount() override;
    int PendingSendCount() override { return open_ ? pending_ : 0; }
    int FreeSendSpace() override { return open_ ? 1024 - pending_ : 0; }
    bool HasWriteError() const override { return write_error_; }
    bool SetDtrControl(int mode) override;
    bool SetRtsControl(int mode) override;
    bool SetBaudRate(int baud) override;
    void Pause() override { clock_.Advance(1); }

    // Switches for the tests.
    void SetOpenFails(bool fails) { open_fails_ = fails; }
    void SetPseudoTerminal(bool pty) { pseudo_terminal_ = pty; }
    void SetPending(int pending) { pending_ = pending; }

    int LastPortNumber() const { return port_number_; }
    int Baud() const { return baud_; }
    int Dtr() const { return dtr_; }
    int Rts() const { return rts_; }
    const std::vector<LineEvent>& Events() const { return events_; }
    // Everything sent while open, in order.
    const std::vector<uint8_t>& Sent() const { return sent_; }

private:
    void Pull();

    BootSim& sim_;
    ManualClock& clock_;
    bool open_ = false;
    bool open_fails_ = false;
    bool pseudo_terminal_ = true;
    bool write_error_ = false;
    int pending_ = 0;
    int port_number_ = 0;
    int baud_ = 9600;
    int dtr_ = 0;
    int rts_ = 1;
    std::string open_error_;
    std::deque<uint8_t> input_;
    std::vector<LineEvent> events_;
    std::vector<uint8_t> sent_;
};

}  // namespace bootsim
