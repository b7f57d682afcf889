/*
 * Plays the radio at the far end of a PtyPeer, so that a program talking to the serial device gets
 * a radio's answers, or chosen faults. Bytes heard come into OnBytes, which buffers them with
 * their line speed; Parse cuts frames out of the buffer, and the Handle methods change the
 * simulated memory and state and queue answers with Send. A writer thread takes the answers from
 * that queue and sends them, delayed and paced as the options ask. mutex_ guards the radio's state
 * and out_mutex_ the outgoing queue; a handler holds the first while Send takes the second, so
 * they must never be taken the other way round.
 */
#include "tests/support/radiosim.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "common/cmcEeprom.h"
#include "common/pq_constants.h"
#include "image/cloneframe.h"
#include "image/kpdfile.h"
#include "image/layout.h"
#include "image/pack.h"

namespace {

using cloneframe::kFrameEnd;
using cloneframe::kFrameStart;

// Uses the low byte only, so a negative or larger value still gives two digits: 0x1E5 gives "E5".
std::string Hex2(int v) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(v & 0xFF));
    return text;
}

// A radio frame FE FE EF EE <command> <body escaped or not> FD.
std::vector<uint8_t> RadioFrame(uint8_t command, const std::vector<uint8_t>& body, bool escape,
                                bool with_end = true) {
    cmcBuff out;
    // The two address bytes stand in the opposite order to the one Parse looks for; that order
    // tells the radio's frames from the program's.
    const uint8_t head[] = {kFrameStart, kFrameStart, cloneframe::kToRadio2, cloneframe::kToRadio1, command};
    out.AppendBytes(head, sizeof head);
    if (escape) {
        cloneframe::AppendEscaped(out, body.data(), static_cast<int>(body.size()));
    } else {
        out.AppendBytes(body.data(), static_cast<int>(body.size()));
    }
    // Without the end byte the frame stays open, which the runaway and missing-end faults need.
    if (with_end) out.AppendByte(kFrameEnd);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Length());
}

// Returns 0 for an unknown code; HandleScript then leaves the radio's speed as it was.
int BaudOfSpeedCode(int code) {
    switch (code) {
        case cloneframe::kSpeedCode9600:
            return 9600;
        case cloneframe::kSpeedCode38400:
            return 38400;
        case cloneframe::kSpeedCode115200:
            return 115200;
        default:
            return 0;
    }
}

// Accepts upper-case digits only; -1 marks anything else, so callers must test for it before
// shifting the value.
int HexNibble(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int HexDigitOf(int v) {
    return "0123456789ABCDEF"[v & 0xF];
}

}  // namespace

// The constructor uses this block when the options give no model info. The two texts are copied
// without a terminator, into bytes 37 to 48 and 55 to 58; bytes not set here stay zero.
std::vector<uint8_t> RadioSim::DefaultModelInfo() {
    std::vector<uint8_t> info(126, 0);
    info[0] = 126;
    const std::string esn = "000100123456";
    std::copy(esn.begin(), esn.end(), info.begin() + 37);
    info[50] = 3;
    const std::string last = "FF7F";
    std::copy(last.begin(), last.end(), info.begin() + 55);
    info[102] = 128;
    info[120] = 0xFA;
    info[124] = 0xFD;
    info[125] = 0xFF;
    return info;
}

std::vector<uint8_t> RadioSim::KnownMemory() {
    // The document of the shipped initial clone file, unpacked and packed again by our own
    // packer: what a radio programmed with it holds.
    cmcEeprom image;
    image.SetSize(places::kDocumentSize);
    cmcKpdFile file;
    file.SetImage(&image);
    file.SetModelCode(kModelCode);
    file.SetSubCode(kSubCode);
    // Only a file with this one map revision is accepted.
    file.SetMapRevCheck([](int map_rev) { return map_rev == kImageMapRev; });
    const CloneAddressRanges ranges = {{layout::kRadioFirst, layout::kRadioLast}, {1, 0}};
    const std::string path = std::string(PQ_BIN_DIR) + "/PQ6110K_Lmr.kpd";
    if (const int result = file.Read(path, &ranges); result != kKpdOk) {
        throw std::runtime_error(path + " cannot be read (result " + std::to_string(result) + ")");
    }
    pack::UnpackDefaultImage(image, {&image, false});
    // The copy must be taken between unpacking and packing: PackImage works on the image in place
    // and needs the unpacked values as its defaults.
    const cmcEeprom defaults = image;
    if (pack::PackImage(image, {&defaults, false}) != 0)
        throw std::runtime_error("the known image does not pack");
    // Both ends are included, hence the + 1. Index 0 of the result is the address
    // layout::kRadioFirst of the document.
    return std::vector<uint8_t>(image.Bytes() + layout::kRadioFirst, image.Bytes() + layout::kRadioLast + 1);
}

// The memory covers addresses 0 to last_address inclusive, and the written mask has one entry for
// each memory byte. The handler is set last, because the peer thread may call it at once and it
// needs the memory and the writer ready.
RadioSim::RadioSim(PtyPeer& peer, Options options) : peer_(peer), options_(std::move(options)) {
    if (options_.model_info.empty()) options_.model_info = DefaultModelInfo();
    radio_baud_ = options_.radio_baud;
    memory_.assign(static_cast<size_t>(options_.last_address) + 1, 0);
    written_.assign(memory_.size(), 0);
    writer_ = std::thread([this] { RunWriter(); });
    peer_.SetOnBytes([this](PtyPeer& peer, std::span<const uint8_t> bytes) { OnBytes(bytes, peer.HeardBaud()); });
}

RadioSim::~RadioSim() {
    // The handler goes first: SetOnBytes returns once no call of it is running, so nothing can
    // touch this object or queue an answer afterwards. The writer is joined next, since it still
    // uses the peer; the peer must therefore outlive the simulator.
    peer_.SetOnBytes({});
    {
        std::lock_guard lock(out_mutex_);
        stop_ = true;
    }
    out_cv_.notify_all();
    writer_.join();
}

// Replaces the contents and forgets which bytes were written. The mask must keep the size of the
// memory, because HandleWriteData checks its range against the memory alone before it fills both.
void RadioSim::SetMemory(std::vector<uint8_t> memory) {
    std::lock_guard lock(mutex_);
    memory_ = std::move(memory);
    written_.assign(memory_.size(), 0);
}

std::vector<uint8_t> RadioSim::Memory() {
    std::lock_guard lock(mutex_);
    return memory_;
}

std::vector<uint8_t> RadioSim::WrittenMask() {
    std::lock_guard lock(mutex_);
    return written_;
}

int RadioSim::WriteFramesReceived() {
    std::lock_guard lock(mutex_);
    return write_frames_;
}

std::vector<std::string> RadioSim::Log() {
    std::lock_guard lock(mutex_);
    return log_;
}

int RadioSim::BytesDuringChange() {
    std::lock_guard lock(mutex_);
    return bytes_during_change_;
}

int RadioSim::RadioBaud() {
    std::lock_guard lock(mutex_);
    return radio_baud_;
}

// Takes no lock itself: the caller holds mutex_, as the handlers do through OnBytes.
void RadioSim::AddLog(std::string line) {
    log_.push_back(std::move(line));
}

// Waits until the queue is empty and the writer has finished its current item. It gives up after
// 30 seconds without telling the caller, so a test that depends on the result has to check it
// separately.
void RadioSim::Flush() {
    std::unique_lock lock(out_mutex_);
    out_cv_.wait_for(lock, std::chrono::seconds(30), [&] { return out_.empty() && !out_busy_; });
}

// The round runs first, so that bytes the program has already written reach OnBytes and their
// answers are queued before the queue is looked at. It must run without out_mutex_, which Send
// takes inside the handler.
bool RadioSim::Quiet() {
    peer_.Service();
    std::lock_guard lock(out_mutex_);
    return out_.empty() && !out_busy_;
}

// Holds what the writer thread has sent; an echo from OnBytes goes straight to the peer and is not
// in it.
std::vector<uint8_t> RadioSim::SentBytes() {
    std::lock_guard lock(out_mutex_);
    return sent_;
}

// Counts ten bits a byte at the speed the program has set, not the radio's own: 32 bytes at 9600
// baud take 33333 microseconds. The floor of 1200 also prevents a division by zero when the speed
// is unknown.
std::chrono::microseconds RadioSim::WireTime(size_t n) const {
    const int64_t baud = std::max(peer_.LineBaud(), 1200);
    return std::chrono::microseconds(static_cast<int64_t>(n) * 10 * 1000000 / baud);
}

// Only queues the answer, so a handler never waits for the line. The delay counts from this call,
// not from the end of the answer before it.
void RadioSim::Send(std::vector<uint8_t> bytes) {
    const TimePoint due = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.ack_delay_ms);
    {
        std::lock_guard lock(out_mutex_);
        out_.push_back(Outgoing{std::move(bytes), false, due});
    }
    out_cv_.notify_all();
}

// Queued like an answer, so answers queued earlier still go out first. The writer thread carries
// it out because Hangup ends the peer thread, which may be the very thread running the handler.
void RadioSim::SendHangup() {
    {
        std::lock_guard lock(out_mutex_);
        out_.push_back(Outgoing{{}, true, std::chrono::steady_clock::now()});
    }
    out_cv_.notify_all();
}

// Polled between chunks, so that destruction need not wait for the rest of a long answer.
bool RadioSim::Stopping() {
    std::lock_guard lock(out_mutex_);
    return stop_;
}

void RadioSim::RunWriter() {
    for (;;) {
        Outgoing item;
        {
            std::unique_lock lock(out_mutex_);
            out_cv_.wait(lock, [&] { return stop_ || !out_.empty(); });
            // Stopping wins over a filled queue: items still waiting are dropped.
            if (stop_) return;
            item = std::move(out_.front());
            out_.pop_front();
            // Set under the same lock as the removal from the queue; otherwise Flush and Quiet
            // could see an empty queue and an idle writer while this item is still unsent.
            out_busy_ = true;
        }
        // Sleeps without a lock, so handlers can go on queueing. Stopping does not cut this sleep
        // short.
        std::this_thread::sleep_until(item.not_before);
        if (item.hangup) {
            peer_.Hangup();
        } else {
            // In chunks, so a slow reader on the far side loses nothing; paced at the line
            // speed when asked. One answer streams on one schedule: a chunk that goes out late
            // (a busy machine) does not delay the ones after it.
            const size_t chunk = options_.pace ? 32 : 256;
            // A paced answer starts no earlier than the end of the previous one. Each deadline is
            // counted from this start: at 9600 baud the first two chunks of 32 bytes are due after
            // about 33.3 and 66.7 ms.
            const TimePoint start = std::max(out_line_free_, std::chrono::steady_clock::now());
            for (size_t at = 0; at < item.bytes.size() && !Stopping(); at += chunk) {
                const size_t n = std::min(chunk, item.bytes.size() - at);
                if (options_.pace) {
                    out_line_free_ = start + WireTime(at + n);
                    std::this_thread::sleep_until(out_line_free_);
                }
                const std::span<const uint8_t> part(item.bytes.data() + at, n);
                // Neither lock is held during the write, which may wait up to five seconds. On
                // failure mutex_ is taken alone, for the log.
                if (!peer_.Write(part, 5000)) {
                    // Nobody reads any more (the job has ended): the rest is dropped.
                    std::lock_guard lock(mutex_);
                    AddLog("line full");
                    break;
                }
                std::lock_guard lock(out_mutex_);
                sent_.insert(sent_.end(), part.begin(), part.end());
            }
        }
        {
            std::lock_guard lock(out_mutex_);
            out_busy_ = false;
        }
        out_cv_.notify_all();
    }
}

// Entry point for bytes from the peer. It holds mutex_ through parsing and handling, so the
// methods called from here must not lock it again.
void RadioSim::OnBytes(std::span<const uint8_t> bytes, int baud) {
    std::lock_guard lock(mutex_);
    if (baud == 0) {
        // Noise: the frame these bytes belonged to is lost, and so is any frame begun before.
        bytes_during_change_ += static_cast<int>(bytes.size());
        AddLog(std::to_string(bytes.size()) + " bytes on the line during a change");
        input_.clear();
        input_baud_.clear();
        return;
    }
    const Fault fault = options_.fault;
    if (fault == Fault::kEchoAll || fault == Fault::kEchoChanged) {
        std::vector<uint8_t> echo(bytes.begin(), bytes.end());
        // Changes one byte in the simulator's lifetime: the first byte equal to one of the three
        // request commands gets its lowest bit flipped, and later echoes are true copies. The
        // match is on the byte value, wherever it stands in the chunk.
        if (fault == Fault::kEchoChanged && !echo_changed_) {
            for (uint8_t& b : echo) {
                if (b == cloneframe::kCmdModelInfoRequest || b == cloneframe::kCmdReadRequest ||
                    b == cloneframe::kCmdWriteRequest) {
                    b ^= 0x01;
                    echo_changed_ = true;
                    break;
                }
            }
        }
        // The echo comes back at once, ahead of any answer.
        peer_.Write(echo);
    }
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    // Keeps one speed for each input byte, at the same index; both buffers must be extended,
    // cleared and cut together.
    input_baud_.insert(input_baud_.end(), bytes.size(), baud);
    Parse();
}

// Frames from the program: FE run, EE EF, command, body, FD. The password frame carries raw
// bytes (its checksum may be FD or FE), so it is taken by its length byte.
void RadioSim::Parse() {
    // i marks the first byte not yet dealt with, and j the first byte after the run of start
    // bytes. Breaking out of the loop means "wait for more": what lies from i on is kept and
    // parsed again with the next arrival.
    size_t i = 0;
    const size_t n = input_.size();
    for (;;) {
        while (i < n && input_[i] != kFrameStart) ++i;
        size_t j = i;
        while (j < n && input_[j] == kFrameStart) ++j;
        // Both address bytes and the command must be there. A run of start bytes at the end of the
        // buffer also stops here, with i still at its beginning.
        if (j + 2 >= n) break;
        if (input_[j] != cloneframe::kToRadio1 || input_[j + 1] != cloneframe::kToRadio2) {
            i = j;
            continue;
        }
        const uint8_t command = input_[j + 2];
        const size_t start = j + 3;
        size_t end = 0;  // index of the FD
        if (command == cloneframe::kCmdScript && start + 4 < n &&
            input_[start + 4] == cloneframe::kScriptPassword) {
            if (start + 6 >= n) break;
            // Seven bytes come before the password: four of codes, the subcommand, the length and
            // the checksum. With length 4 the end byte must be at start + 11.
            end = start + 7 + input_[start + 5];
            if (end >= n) break;
            if (input_[end] != kFrameEnd) {
                AddLog("bad password frame");
                // Resumes just after the start bytes, so that a good frame inside the rejected
                // bytes can still be found.
                i = j;
                continue;
            }
        } else {
            const auto fd =
                std::find(input_.begin() + static_cast<std::ptrdiff_t>(start), input_.end(), kFrameEnd);
            if (fd == input_.end()) break;
            end = static_cast<size_t>(fd - input_.begin());
        }
        const std::vector<uint8_t> body(input_.begin() + static_cast<std::ptrdiff_t>(start),
                                        input_.begin() + static_cast<std::ptrdiff_t>(end));
        i = end + 1;
        // A frame is heard only when all of it came at the radio's speed.
        const auto first = input_baud_.begin() + static_cast<std::ptrdiff_t>(j);
        const auto last = input_baud_.begin() + static_cast<std::ptrdiff_t>(end) + 1;
        // Compares with the radio's speed at this moment. A speed command handled earlier in this
        // same loop already counts, so a frame behind it that came at the old speed is dropped as
        // garbled. The leading start bytes are not checked.
        const auto other = std::find_if(first, last, [&](int b) { return b != radio_baud_; });
        if (options_.check_speed && other != last) {
            AddLog("garbled " + Hex2(command) + " at " + std::to_string(*other));
            continue;
        }
        // The frame is rebuilt with a single start byte, whatever the length of the run received,
        // because the decoder takes a whole frame.
        if (command == cloneframe::kCmdData) {
            std::vector<uint8_t> frame = {kFrameStart, cloneframe::kToRadio1, cloneframe::kToRadio2, command};
            frame.insert(frame.end(), body.begin(), body.end());
            HandleWriteData(frame);
        } else {
            HandleFrame(command, body);
        }
    }
    // Drops what was dealt with, including noise before a start byte; an unfinished frame stays.
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(std::min(i, n)));
    input_baud_.erase(input_baud_.begin(), input_baud_.begin() + static_cast<std::ptrdiff_t>(std::min(i, n)));
}

void RadioSim::HandleFrame(uint8_t command, const std::vector<uint8_t>& body) {
    const bool silent = options_.fault == Fault::kSilence;
    // Reads a big-endian word, or -1 when the body is too short. No 16-bit code equals -1, so a
    // short request gets no answer.
    auto word = [&](size_t at) { return body.size() >= at + 2 ? (body[at] << 8 | body[at + 1]) : -1; };
    switch (command) {
        case cloneframe::kCmdModelInfoRequest: {
            AddLog("E0");
            if (silent || word(0) != 0) return;
            // 600 filler bytes without an end byte, in place of the reply.
            if (options_.fault == Fault::kRunawayFrame) {
                Send(RadioFrame(cloneframe::kCmdModelInfoReply, std::vector<uint8_t>(600, 0x11), false,
                                false));
                return;
            }
            std::vector<uint8_t> reply;
            reply.reserve(4 + options_.model_info.size());
            for (const uint16_t code : {options_.model_code, options_.sub_code}) {
                reply.push_back(static_cast<uint8_t>(code >> 8));
                reply.push_back(static_cast<uint8_t>(code));
            }
            reply.insert(reply.end(), options_.model_info.begin(), options_.model_info.end());
            Send(RadioFrame(cloneframe::kCmdModelInfoReply, reply, true));
            return;
        }
        case cloneframe::kCmdReadRequest:
        case cloneframe::kCmdWriteRequest: {
            const bool write = command == cloneframe::kCmdWriteRequest;
            AddLog(write ? "E3" : "E2");
            if (silent || word(0) != options_.model_code) return;
            // A locked radio logs the request and stays silent; a correct password frame must come
            // first.
            if (!options_.password.empty() && !unlocked_) {
                AddLog("locked");
                return;
            }
            if (!write) {
                ServeRead();
                return;
            }
            write_mode_ = true;
            // The count starts anew with each write request, since HandleWriteEnd compares it with
            // the count in the end frame.
            write_frames_ = 0;
            if (options_.fault == Fault::kRefuseWrite) {
                Send({cloneframe::kRefused});
            } else if (options_.ack_request) {
                Send({cloneframe::kGoAhead});
            }
            return;
        }
        case cloneframe::kCmdEnd:
            HandleWriteEnd(body);
            return;
        case cloneframe::kCmdScript:
            HandleScript(body);
            return;
        default:
            AddLog("unknown " + Hex2(command));
            return;
    }
}

// Tells the subcommands apart by the fifth byte and the length. The order matters: speed, mode and
// password are tried first, and what is left with seven bytes and two hex digits at the end counts
// as an adjust command.
void RadioSim::HandleScript(const std::vector<uint8_t>& body) {
    if (body.size() < 5) {
        AddLog("short E8");
        return;
    }
    const uint8_t sub = body[4];
    if (sub == cloneframe::kScriptSpeed && body.size() == 7) {
        const int hi = HexNibble(body[5]);
        const int lo = HexNibble(body[6]);
        const int baud = hi < 0 || lo < 0 ? 0 : BaudOfSpeedCode(hi << 4 | lo);
        if (baud == 0) {
            AddLog("bad speed code");
            return;
        }
        // Applies from the next frame on; no answer is sent.
        radio_baud_ = baud;
        AddLog("speed " + std::to_string(baud));
    } else if (sub == cloneframe::kScriptMode && body.size() == 7 && body[5] == '0') {
        write_mode_ = body[6] == '1';
        AddLog(write_mode_ ? "mode write" : "mode read");
    } else if (sub == cloneframe::kScriptPassword && body.size() >= 7) {
        const size_t len = body[5];
        const std::string typed(body.begin() + 7, body.end());
        const bool sum_ok =
            cloneframe::Checksum(body.data() + 7, static_cast<int>(body.size()) - 7) == body[6];
        // Length, checksum and text must all match. A wrong password also locks a radio that was
        // unlocked before.
        unlocked_ = len == typed.size() && sum_ok && typed == options_.password;
        AddLog(unlocked_ ? "password ok" : "password bad");
    } else if (body.size() == 7 && HexNibble(body[5]) >= 0 && HexNibble(body[6]) >= 0) {
        HandleAdjust(body);
    } else {
        AddLog("unknown E8 " + Hex2(sub));
    }
}

void RadioSim::HandleAdjust(const std::vector<uint8_t>& body) {
    const int command = body[4];
    const int value = HexNibble(body[5]) << 4 | HexNibble(body[6]);
    adjust_commands_.emplace_back(command, value);
    // Stored before the reply is worked out, so that adjust_reply sees the new value among the
    // last ones.
    adjust_last_[command] = value;
    AddLog("adjust " + Hex2(command) + " " + Hex2(value));
    const auto& replying = options_.adjust_reply_commands;
    if (options_.fault == Fault::kSilence ||
        std::find(replying.begin(), replying.end(), command) == replying.end()) {
        return;
    }
    // The reply comes from the test's function if there is one, else from the last value set with
    // command 65, else it is 0.
    int reply = 0;
    if (options_.adjust_reply) {
        reply = options_.adjust_reply(command, value, adjust_last_);
    } else if (const auto it = adjust_last_.find(65); it != adjust_last_.end()) {
        reply = it->second;
    }
    uint16_t model = options_.model_code;
    // Only the first reply carries the wrong model code; a retry gets the right one.
    if (options_.fault == Fault::kWrongModelReply && !adjust_fault_done_) {
        adjust_fault_done_ = true;
        model = static_cast<uint16_t>(model + 1);
    }
    // Two hex digits as characters, high digit first: a reply of 0x3C becomes 0x3343, the
    // characters '3' and 'C'. Higher bits of the reply are lost.
    const uint16_t digits = static_cast<uint16_t>(HexDigitOf(reply >> 4) << 8 | HexDigitOf(reply & 0xF));
    Send(RadioFrame(cloneframe::kCmdScript,
                    {static_cast<uint8_t>(model >> 8), static_cast<uint8_t>(model),
                     static_cast<uint8_t>(options_.sub_code >> 8), static_cast<uint8_t>(options_.sub_code),
                     static_cast<uint8_t>(command), static_cast<uint8_t>(digits >> 8),
                     static_cast<uint8_t>(digits & 0xFF)},
                    false));
}

std::vector<std::pair<int, int>> RadioSim::AdjustCommands() {
    std::lock_guard lock(mutex_);
    return adjust_commands_;
}

void RadioSim::HandleWriteData(const std::vector<uint8_t>& frame) {
    const auto decoded = cloneframe::DecodeWriteDataFrame(frame.data(), static_cast<int>(frame.size()));
    if (!decoded) {
        AddLog("bad write frame");
        return;
    }
    // One past the last byte written. A frame that would pass the end of the memory is refused
    // whole: nothing is stored or counted, and no answer goes out.
    const uint64_t end = decoded->address + decoded->data.size();
    if (end > memory_.size()) {
        AddLog("write outside memory");
        return;
    }
    std::copy(decoded->data.begin(), decoded->data.end(), memory_.begin() + decoded->address);
    std::fill(written_.begin() + decoded->address, written_.begin() + static_cast<std::ptrdiff_t>(end), 1);
    ++write_frames_;
    // Counts frames from 1, unlike ServeRead, where fault_frame is an index from 0. The data of
    // this frame is already stored when the line drops, but it is not acknowledged.
    if (options_.fault == Fault::kDropLine && write_frames_ == options_.fault_frame) {
        AddLog("line dropped");
        SendHangup();
        return;
    }
    // Acknowledges by end address, not by frame: with a modulus of 64 and frames of 32 bytes from
    // address 0, the frames ending at 64 and 128 are answered, those ending at 32 and 96 are not.
    // A modulus of 0 turns this off.
    if (options_.ack_modulus > 0 && end % static_cast<uint64_t>(options_.ack_modulus) == 0) {
        Send({cloneframe::kGoAhead});
    }
}

void RadioSim::HandleWriteEnd(const std::vector<uint8_t>& body) {
    // Built with the address bytes in the order of the radio's own frames, because CheckEndFrame
    // is the check for frames that come from a radio. The count is compared modulo 256: 300 frames
    // count as 44.
    std::vector<uint8_t> frame = {kFrameStart, cloneframe::kToRadio2, cloneframe::kToRadio1,
                                  cloneframe::kCmdEnd};
    frame.insert(frame.end(), body.begin(), body.end());
    // The same check as the program's, from the radio's side of the line.
    const int check = cloneframe::CheckEndFrame(frame.data(), static_cast<int>(frame.size()),
                                                options_.end_frame_count, write_frames_ & 0xFF);
    AddLog(check == 0 ? "E5 ok" : "E5 bad " + std::to_string(check));
    if (options_.fault == Fault::kSilence) return;
    // A failed check is answered too, with 1 in place of 0; only the silence fault suppresses the
    // reply.
    const bool ok = check == 0 && options_.fault != Fault::kBadEndReply;
    Send(RadioFrame(cloneframe::kCmdWriteAck, {static_cast<uint8_t>(ok ? 0x00 : 0x01)}, false));
}

// Builds the whole answer, data frames and end frame, before a single Send, so the delay applies
// once and the frames follow each other without gaps.
void RadioSim::ServeRead() {
    const Fault fault = options_.fault;
    const int width = options_.wide_address ? 4 : 2;
    // The count has to fit its one byte, and a block of 0 would keep the loop from advancing.
    const int block = std::clamp(options_.read_block, 1, 255);
    // SetMemory may have made the memory shorter than the options say. With an empty memory this
    // is -1, and only the end frame is sent.
    const int last = std::min<int>(options_.last_address, static_cast<int>(memory_.size()) - 1);
    std::vector<uint8_t> out;
    int frames = 0;
    auto body_of = [&](uint32_t address, const uint8_t* data, int count) {
        std::vector<uint8_t> body;
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            body.push_back(static_cast<uint8_t>(address >> shift));
        body.push_back(static_cast<uint8_t>(count));
        body.insert(body.end(), data, data + count);
        // The checksum covers address, count and data, before escaping.
        body.push_back(cloneframe::Checksum(body.data(), static_cast<int>(body.size())));
        return body;
    };
    auto append = [&](const std::vector<uint8_t>& frame) {
        out.insert(out.end(), frame.begin(), frame.end());
    };
    int index = 0;
    for (int address = 0; address <= last; address += block, ++index) {
        // The last frame may be shorter: with last at 99 and blocks of 32, three full frames are
        // followed by one of 4 bytes.
        const int count = std::min(block, last - address + 1);
        std::vector<uint8_t> body = body_of(static_cast<uint32_t>(address), memory_.data() + address, count);
        const bool hit = index == options_.fault_frame;
        // Skips the count as well, so the end frame agrees with what was sent and only the gap in
        // the addresses shows the loss.
        if (hit && fault == Fault::kMissingFrame) continue;
        if (hit && fault == Fault::kBadChecksum) body.back() = static_cast<uint8_t>(body.back() + 1);
        if (hit && fault == Fault::kLengthMismatch) {
            body[static_cast<size_t>(width)] = static_cast<uint8_t>(body[static_cast<size_t>(width)] - 1);
            body.back() = static_cast<uint8_t>(body.back() + 1);  // the checksum stays right
        }
        // The open frame goes in front of the regular one and is not counted.
        if (hit && fault == Fault::kRunawayFrame) {
            append(RadioFrame(cloneframe::kCmdData, std::vector<uint8_t>(600, 0x11), false, false));
        }
        append(RadioFrame(cloneframe::kCmdData, body, true, !(hit && fault == Fault::kNoEndByte)));
        ++frames;
        // The extra frame is well formed and counted, so only its address gives it away.
        if (hit && fault == Fault::kExtraFrame) {
            const std::vector<uint8_t> data(16, 0x5A);
            append(RadioFrame(cloneframe::kCmdData, body_of(options_.extra_address, data.data(), 16), true));
            ++frames;
        }
    }
    // This fault puts the count one above the number of data frames sent.
    cmcBuff end = cloneframe::EndFrame(true, options_.end_frame_count,
                                       frames + (fault == Fault::kWrongEndCount ? 1 : 0));
    if (fault == Fault::kWrongEndConstant) *end.At(5) ^= 0x20;
    out.insert(out.end(), end.Data(), end.Data() + end.Length());
    AddLog("served " + std::to_string(frames) + " frames");
    Send(std::move(out));
}
