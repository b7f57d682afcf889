// The flash-write sequences answered from a fuzz input: a scripted port, a small firmware set
// and the loop that steps a sequence as the loader's window does. Shared by the fuzz targets
// of both sequence variants and by the seed maker, which records the answers of a good run.
//
// Input: byte 0 holds options, then come answer chunks, each a header byte h and h & 0x7F
// bytes. Every send of the sequence makes the next chunk readable (after the echo of what was
// sent, on an echoing cable); h & 0x80 also gives the port a write error.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "flashloader/clsFirmware.h"
#include "flashloader/clsPort.h"
#include "flashloader/loaderconst.h"

namespace seqfuzz {

enum Option : uint8_t {
    kEchoCable = 1,       // the cable returns every byte sent
    kOpenFails = 2,       // the port does not open
    kSlowLine = 4,        // sent bytes leave at about 4 a millisecond instead of at once
    kRefusesSettings = 8, // the device refuses line and modem settings
    kCancelAtEnd = 16,    // a run still going when the answers run out is cancelled
    kNotPseudoTerminal = 32,
};

// Milliseconds of the manual clock per step (longer once the answers have run out, when only
// time-outs and paced repeats are left), and the bounds of one input.
inline constexpr int kStepMs = 10;
inline constexpr int kIdleStepMs = 250;
inline constexpr int kMaxRunSteps = 40000;
// A wait that only Cancel ends, with no answers left, is cancelled after this many steps
// (longer than any time-out of the sequences).
inline constexpr int kMaxIdleWaitSteps = 200;
inline constexpr int kMaxRuns = 3;

class ScriptPort : public clsPort {
public:
    ScriptPort(ManualClock& clock, uint8_t options, std::deque<std::vector<uint8_t>> chunks,
               std::deque<bool> write_errors)
        : clock_(clock), options_(options), chunks_(std::move(chunks)), write_errors_(std::move(write_errors)) {}

    // Recording (the seed maker): the chunks are left alone, every send gets an empty answer
    // in Recorded(), and Answer gives the last send its answer.
    void StartRecording() { recording_ = true; }
    void Answer(const std::vector<uint8_t>& answer) {
        if (recorded_.empty()) return;
        recorded_.back() = answer;
        readable_.insert(readable_.end(), answer.begin(), answer.end());
    }
    const std::vector<std::vector<uint8_t>>& Recorded() const { return recorded_; }
    int64_t BytesSent() const { return bytes_sent_; }
    bool AnswersLeft() const { return !chunks_.empty() || !readable_.empty(); }

    bool Open(int, const std::string&) override {
        if (open_) return false;
        if (options_ & kOpenFails) return false;
        open_ = true;
        write_error_ = false;
        return true;
    }
    void Close() override {
        open_ = false;
        write_error_ = false;
        pending_ = 0;
        readable_.clear();
    }
    bool IsOpen() const override { return open_; }
    std::string OpenError() const override { return "scripted port does not open"; }
    bool IsPseudoTerminal() const override { return (options_ & kNotPseudoTerminal) == 0; }

    void Send(const uint8_t* bytes, int count) override {
        if (!open_ || count <= 0) return;
        if (options_ & kSlowLine) pending_ += count;
        if (options_ & kEchoCable) readable_.insert(readable_.end(), bytes, bytes + count);
        bytes_sent_ += count;
        std::vector<uint8_t> answer;
        if (recording_) {
            recorded_.emplace_back();
        } else if (!chunks_.empty()) {
            answer = std::move(chunks_.front());
            chunks_.pop_front();
            if (write_errors_.front()) write_error_ = true;
            write_errors_.pop_front();
        }
        readable_.insert(readable_.end(), answer.begin(), answer.end());
    }
    int Read(uint8_t* buffer, int count) override {
        if (!open_ || count <= 0) return 0;
        const int n = std::min(count, static_cast<int>(readable_.size()));
        std::copy_n(readable_.begin(), n, buffer);
        readable_.erase(readable_.begin(), readable_.begin() + n);
        return n;
    }
    int ReadableCount() override { return open_ ? static_cast<int>(readable_.size()) : 0; }
    int PendingSendCount() override { return open_ ? pending_ : 0; }
    int FreeSendSpace() override { return open_ ? 1024 - pending_ : 0; }
    bool HasWriteError() const override { return write_error_; }
    bool SetDtrControl(int) override { return Apply(); }
    bool SetRtsControl(int) override { return Apply(); }
    bool SetBaudRate(int) override { return Apply(); }
    void Pause() override { Advance(1); }

    // Time passes: the clock moves and the line drains.
    void Advance(int ms) {
        clock_.Advance(ms);
        pending_ = std::max(0, pending_ - 4 * ms);
    }

private:
    bool Apply() const { return open_ && (options_ & kRefusesSettings) == 0; }

    ManualClock& clock_;
    uint8_t options_;
    std::deque<std::vector<uint8_t>> chunks_;
    std::deque<bool> write_errors_;
    bool recording_ = false;
    std::vector<std::vector<uint8_t>> recorded_;
    int64_t bytes_sent_ = 0;
    std::deque<uint8_t> readable_;
    bool open_ = false;
    bool write_error_ = false;
    int pending_ = 0;
};

// Puts a manual clock in force for the life of the object.
class ClockScope {
public:
    ClockScope() { previous_ = SetClock(&clock_); }
    ~ClockScope() { SetClock(previous_); }
    ManualClock& Clock() { return clock_; }

private:
    ManualClock clock_;
    ::Clock* previous_ = nullptr;
};

// A firmware set of the given ranges: a flash writer of `writer_range` (none when empty) and
// a ROM image whose blocks mix blank ones with bytes that need escaping.
inline clsFirmwareSet SmallFirmware(loader::BlockRange writer_range, loader::BlockRange rom_range,
                                    const loader::ScrambleKey& key) {
    using Bytes = std::vector<uint8_t>;
    Bytes rom(static_cast<size_t>(rom_range.Length()), 0xFF);
    for (size_t i = 0; i < rom.size(); ++i) {
        if ((i / 128) % 3 == 1) continue;  // every third block blank
        rom[i] = static_cast<uint8_t>((i * 37 + 0xF9) & 0xFF);
    }
    auto rom_block = std::make_shared<Bytes>(MakeFirmwareContainer(rom_range, rom, key, false));
    clsFirmwareSet set;
    set.rom = *rom_block;
    set.rom_range = rom_range;
    set.key = key;
    if (writer_range.Length() > 0 && writer_range.last >= writer_range.first) {
        Bytes writer(static_cast<size_t>(writer_range.Length()));
        for (size_t i = 0; i < writer.size(); ++i) writer[i] = static_cast<uint8_t>(i * 13 + 0xFA);
        auto writer_block = std::make_shared<Bytes>(MakeFirmwareContainer(writer_range, writer, key, false));
        set.writer = *writer_block;
        set.writer_range = writer_range;
        set.keep = std::make_shared<std::pair<std::shared_ptr<Bytes>, std::shared_ptr<Bytes>>>(writer_block,
                                                                                            rom_block);
    } else {
        set.keep = rom_block;
    }
    return set;
}

inline const clsFirmwareSet& CurrentFirmware() {
    static const clsFirmwareSet set =
        SmallFirmware({0xFFC000, 0xFFC12B}, {0xF40000, 0xF404FF}, loader::kKeyCurrent);
    return set;
}

inline const clsFirmwareSet& OlderFirmware() {
    static const clsFirmwareSet set = SmallFirmware({1, 0}, {0x10000, 0x104FF}, loader::kKeyOlder);
    return set;
}

// The options byte and the chunks of an input.
struct Script {
    uint8_t options = 0;
    std::deque<std::vector<uint8_t>> chunks;
    std::deque<bool> write_errors;
};

inline Script ParseInput(const uint8_t* data, size_t size) {
    Script script;
    if (size == 0) return script;
    script.options = data[0];
    for (size_t i = 1; i < size;) {
        const uint8_t head = data[i++];
        const size_t n = std::min<size_t>(head & 0x7F, size - i);
        script.chunks.emplace_back(data + i, data + i + n);
        script.write_errors.push_back((head & 0x80) != 0);
        i += n;
    }
    return script;
}

// An input from options and recorded answers (each at most 127 bytes).
inline std::vector<uint8_t> MakeInput(uint8_t options, const std::vector<std::vector<uint8_t>>& answers) {
    std::vector<uint8_t> out{options};
    for (const auto& answer : answers) {
        out.push_back(static_cast<uint8_t>(std::min<size_t>(answer.size(), 127)));
        out.insert(out.end(), answer.begin(), answer.begin() + std::min<size_t>(answer.size(), 127));
    }
    return out;
}

// Steps `seq` as the window does, on `port` and its clock: the first steps to Ready, then up
// to kMaxRuns runs while answers are left. Checks what must hold after every step: a known
// state and error, progress within 0..255, and the port closed whenever the sequence is idle
// after Ready's own step. A run must end within its time-outs unless it waits in a state that
// `waits_for_cancel` names (it is then cancelled): before Boot_Check_Loop a wait for echoes is
// not bounded (Cancel ends it), nor is the older variant's wait for the answer to 0x02.
// `Seq` is clsMainSeq or clsMainSeqOld.
template <class Seq>
void Drive(Seq& seq, ScriptPort& port, uint8_t options, int state_count, int error_count,
           const std::function<bool(int state)>& waits_for_cancel) {
    auto check = [&](int err) {
        if (seq.GetState() < 0 || seq.GetState() >= state_count) std::abort();
        if (err < 0 || err >= error_count) std::abort();
        if (seq.GetProgress() < 0 || seq.GetProgress() > 255) std::abort();
    };
    auto step = [&] {
        const int err = seq.Step();
        check(err);
        if (err != 0) seq.ClearError();
        port.Advance(port.AnswersLeft() ? kStepMs : kIdleStepMs);
    };
    for (int i = 0; i < 10 && seq.GetState() != Seq::Ready; ++i) step();
    if (seq.GetState() != Seq::Ready) std::abort();
    for (int run = 0; run < kMaxRuns && (run == 0 || port.AnswersLeft()); ++run) {
        seq.StartRun();
        step();
        int waiting = 0;  // idle steps in a state that waits until Cancel
        for (int steps = 0; seq.GetState() != Seq::Ready; ++steps) {
            const bool idle_wait = !port.AnswersLeft() && waits_for_cancel(seq.GetState());
            waiting = idle_wait ? waiting + 1 : 0;
            if (steps >= kMaxRunSteps) {
                if (!waits_for_cancel(seq.GetState())) std::abort();
                seq.Cancel();
            } else if (waiting > kMaxIdleWaitSteps ||
                       ((options & kCancelAtEnd) && !port.AnswersLeft() && seq.IsBusy())) {
                seq.Cancel();
            }
            step();
        }
        step();
        if (port.IsOpen()) std::abort();
    }
}

// One input: the sequence built on a scripted port with `firmware`, driven as above. A failed
// placement of the firmware is a finding.
template <class Seq>
void RunInput(const uint8_t* data, size_t size, const clsFirmwareSet& firmware, int state_count, int error_count,
              const std::function<bool(int state)>& waits_for_cancel) {
    static const bool handler = [] {
        Seq::SetImageFaultHandler([](const std::string&, const std::string&, const std::string&) { std::abort(); });
        return true;
    }();
    (void)handler;
    ClockScope clock;
    Script script = ParseInput(data, size);
    auto port = std::make_unique<ScriptPort>(clock.Clock(), script.options, std::move(script.chunks),
                                             std::move(script.write_errors));
    ScriptPort& line = *port;
    Seq seq(std::move(port), firmware);
    Drive(seq, line, script.options, state_count, error_count, waits_for_cancel);
}

}  // namespace seqfuzz
