/*
 * Simulates a radio's boot code together with the serial port in front of it, driven by a clock
 * object. FakeBootPort::Send passes bytes, time and baud rate to BootSim::Receive, which feeds
 * them singly into a phase machine: speed change, firm-up, handshake bytes, then block frames.
 * Answers are queued with a due time and reach the port's input when it is read at or after that
 * time. In the older protocol the traffic after firm-up comes wrapped in relay frames, which are
 * unpacked into the same machine. Protocol deviations are collected as problem texts, and options
 * inject faults.
 */
#include "tests/support/bootsim.h"

#include <algorithm>
#include <cstdio>

#include "flashloader/loaderconst.h"

namespace bootsim {

namespace {

std::string Hex(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

// Flash starts as all 0xFF, and neither reset refills it, so blocks from an earlier run stay and
// unwritten bytes count as 0xFF in the sums.
BootSim::BootSim(Options options) : options_(options), flash_(static_cast<size_t>(kFlashSize), 0xFF) {}

// Also discards answers not yet taken. The byte and run counters, the problem list and a dropped
// line carry over.
void BootSim::Restart() {
    ResetProtocol();
    output_.clear();
}

// Returns to waiting for a speed change at 9600 baud. Answers already queued are left alone,
// because a run's end also comes through here. The -1 in last_address_ lets a first block at
// address 0 pass the order check.
void BootSim::ResetProtocol() {
    phase_ = Phase::Idle;
    baud_ = 9600;
    preamble_ = 0;
    in_frame_ = false;
    body_.clear();
    last4_.clear();
    checks_ = 0;
    data_frames_ = 0;
    last_address_ = -1;
    ack_due_ = -1;
    ResetRelay();
}

// runs_begun_ goes up when the speed change is accepted, so the fault holds through run 1 and is
// gone from run 2 on.
Fault BootSim::ActiveFault() const {
    return options_.fault_first_run_only && runs_begun_ > 1 ? Fault::None : options_.fault;
}

// Keeps the first 50 texts and drops later ones, so a sender that has lost step cannot grow the
// list without limit.
void BootSim::Problem(std::string text) {
    if (problems_.size() < 50) problems_.push_back(std::move(text));
}

// Adds up the whole flash, unwritten bytes included, and keeps the low 16 bits.
uint16_t BootSim::FlashSum16() const {
    uint64_t sum = 0;
    for (uint8_t b : flash_) sum += b;
    return static_cast<uint16_t>(sum & 0xFFFF);
}

// Never queues a byte ahead of an earlier one. With a 5 ms delay, an answer at 100 with 50 extra
// is due at 155; one at 110 would be due at 115 and is raised to 155. This keeps output_ sorted by
// time.
void BootSim::Reply(uint8_t byte, int64_t now_ms, int extra_delay_ms) {
    int64_t due = now_ms + options_.reply_delay_ms + extra_delay_ms;
    if (!output_.empty()) due = std::max(due, output_.back().first);
    output_.emplace_back(due, byte);
}

// Can stop at the first byte that is not due because Reply and the echo keep the queue in time
// order.
std::vector<uint8_t> BootSim::TakeDue(int64_t now_ms) {
    std::vector<uint8_t> due;
    while (!output_.empty() && output_.front().first <= now_ms) {
        due.push_back(output_.front().second);
        output_.pop_front();
    }
    return due;
}

void BootSim::Receive(const uint8_t* bytes, size_t count, int64_t now_ms, int line_baud) {
    if (dropped_) return;
    // The cable first: an echoing cable hands the whole burst straight back, before the
    // radio can answer any of it (the line is shared, the radio waits for it to go quiet).
    if (options_.echo_cable) {
        for (size_t i = 0; i < count; ++i) {
            // received_ has not advanced for this burst yet, so the byte's overall position is
            // computed here. Positions count from construction, across runs.
            const int64_t index = received_ + static_cast<int64_t>(i);
            if (options_.drop_after_bytes >= 0 && index >= options_.drop_after_bytes) break;
            // Flips one bit in the echoed copy only; the radio still gets the byte as sent.
            const uint8_t echo =
                index == options_.alter_echo_at ? static_cast<uint8_t>(bytes[i] ^ 0x20) : bytes[i];
            output_.emplace_back(output_.empty() ? now_ms : std::max(now_ms, output_.back().first), echo);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        ++received_;
        // With a limit of 10, the tenth byte drops the line before the radio handles it, and the
        // echo of this burst goes with the cleared queue. A negative limit turns this off.
        if (options_.drop_after_bytes >= 0 && received_ >= options_.drop_after_bytes) {
            dropped_ = true;
            output_.clear();
            return;
        }
        int sent_baud = line_baud;
        // Lets the speed-change frame count as sent at 9600 even if the port has already moved to
        // 38400 by the time the bytes are handled.
        if (options_.speed_sampled_late && phase_ == Phase::Idle && baud_ == 9600 && line_baud == 38400)
            sent_baud = baud_;
        // After the faulty first run the radio's boot code has given up and waits again: a
        // byte at 9,600 baud while it listens at 38,400 opens the next run.
        if (sent_baud != baud_ && options_.fault_first_run_only && runs_begun_ == 1 && sent_baud == 9600) {
            // Sets baud_ back to 9600, so the check below accepts this same byte as the first of
            // the new run.
            ResetProtocol();
            output_.clear();
        }
        if (sent_baud != baud_) {
            // A byte at the wrong speed is reported and skipped, but it still counts in received_.
            Problem("byte " + Hex(byte) + " at " + std::to_string(sent_baud) +
                    " baud while the radio listens at " + std::to_string(baud_));
            continue;
        }
        // Even in the older protocol the speed-change and firm-up frames come bare; the later
        // phases arrive inside relay frames.
        if (options_.older && phase_ != Phase::Idle && phase_ != Phase::FirmUp)
            RelayByte(byte, now_ms);
        else
            Byte(byte, now_ms);
    }
}

// Handles one byte of the inner protocol, either straight from the line or unpacked by
// RelayPayloadByte. A withheld answer in some phases also holds the phase, so the sender can try
// again.
void BootSim::Byte(uint8_t byte, int64_t now_ms) {
    const Fault fault = ActiveFault();
    switch (phase_) {
        case Phase::Idle:
        case Phase::FirmUp:
        case Phase::Data:
            FrameByte(byte, now_ms);
            break;
        case Phase::OldLoopZero:
        case Phase::OldFirmAddr:
        case Phase::OldEnd:
            OlderInnerByte(byte, now_ms);
            break;
        case Phase::Wake:
            last4_.push_back(byte);
            // A sliding window of four bytes finds the wake constant at any offset, whatever came
            // before it.
            if (last4_.size() > 4) last4_.erase(last4_.begin());
            if (last4_.size() == 4 &&
                std::equal(last4_.begin(), last4_.end(), loader::kWakeConstant.begin())) {
                // Counted even when the answer is withheld. The phase then stays at Wake, so each
                // further constant adds to the count.
                ++wakes_;
                last4_.clear();
                if (fault != Fault::NoWakeAnswer) {
                    Reply(0x55, now_ms);
                    phase_ = Phase::Zero;
                }
            }
            break;
        case Phase::Zero:
            // Leftover wake constants are ignored; the first 0x00 is answered once.
            if (byte == 0x00 && fault != Fault::NoZeroAnswer) {
                Reply(0x00, now_ms);
                if (fault == Fault::DoubleZeroAnswer) Reply(0x00, now_ms);
                phase_ = Phase::Bitrate55;
            }
            break;
        case Phase::Bitrate55:
            if (byte == 0x55) {
                if (fault == Fault::NoAAAnswer) break;
                Reply(fault == Fault::WrongAAAnswer ? 0xAB : 0xAA, now_ms);
                phase_ = Phase::Check;
            } else if (byte != 0x00) {
                Problem("unexpected " + Hex(byte) + " before 0x55");
            }
            break;
        case Phase::Check: {
            // The four queries run 0x44, 0x43, 0x42, 0x41 as checks_ goes from 0 to 3, and the
            // answers run 0x10 to 0x13.
            const uint8_t expected = static_cast<uint8_t>(0x44 - checks_);
            check_queries_.push_back(byte);
            if (byte != expected) Problem("flash-check query " + Hex(byte) + ", expected " + Hex(expected));
            // A wrong query is answered all the same, and a withheld answer still advances
            // checks_, so the sequence does not stall here.
            if (!(fault == Fault::NoCheckAnswer && options_.fault_index == checks_))
                Reply(static_cast<uint8_t>(0x10 + checks_), now_ms);
            // The older protocol uploads no flash writer, so it skips the length and writer
            // phases.
            if (++checks_ == 4) phase_ = options_.older ? Phase::OldFirmAddr : Phase::LengthHigh;
            break;
        }
        case Phase::LengthHigh:
            // High byte first: 0x01 and then 0x80 give 0x0180, or 384 bytes.
            writer_length_ = byte << 8;
            if (fault != Fault::NoLengthEcho) Reply(byte, now_ms);
            phase_ = Phase::LengthLow;
            break;
        case Phase::LengthLow:
            writer_length_ |= byte;
            // The fault alters just the echo; writer_length_ keeps the value received.
            Reply(fault == Fault::WrongLengthEcho ? static_cast<uint8_t>(byte ^ 0x01) : byte, now_ms);
            writer_.clear();
            phase_ = Phase::Writer;
            // The writer phase compares sizes after adding a byte, so a length of 0 could not end
            // it.
            if (writer_length_ == 0) Problem("flash writer of length 0");
            break;
        case Phase::Writer:
            writer_.push_back(byte);
            if (static_cast<int>(writer_.size()) == writer_length_) {
                if (fault != Fault::NoWriterAA) Reply(fault == Fault::WrongWriterAA ? 0x55 : 0xAA, now_ms);
                phase_ = Phase::Data;
                // Block frames start from a clean framing state, whatever the earlier frames left
                // behind.
                preamble_ = 0;
                in_frame_ = false;
            }
            break;
    }
}

// Splits the stream into frames that open with at least two 0xFE in a row and close with 0xFD. The
// body goes on still escaped.
void BootSim::FrameByte(uint8_t byte, int64_t now_ms) {
    if (!in_frame_) {
        if (byte == 0xFE) {
            if (++preamble_ >= 2) {
                in_frame_ = true;
                body_.clear();
            }
        } else {
            // A single 0xFE followed by another byte does not open a frame. Stray bytes are
            // reported in the data phase alone; before the speed change and during firm-up they
            // pass unnoticed.
            preamble_ = 0;
            if (phase_ == Phase::Data) Problem("stray byte " + Hex(byte) + " between frames");
        }
        return;
    }
    if (byte == 0xFE && body_.empty()) return;  // a longer preamble (the echo probe)
    if (byte == 0xFD) {
        // The framing state is reset before the frame is handled, so whatever follows starts by
        // looking for a new preamble.
        in_frame_ = false;
        preamble_ = 0;
        Frame(body_, now_ms);
        return;
    }
    if (byte == 0xFE) {
        // Reports the lost frame and starts a new body at once, staying inside the frame.
        Problem("preamble inside a frame");
        body_.clear();
        return;
    }
    body_.push_back(byte);
}

// Acts on a complete frame according to the phase.
void BootSim::Frame(const std::vector<uint8_t>& body, int64_t now_ms) {
    static const std::vector<uint8_t> kSpeed = {0xEE, 0xEF, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x01, 0x30, 0x39};
    switch (phase_) {
        case Phase::Idle:
            if (body == kSpeed) {
                // A new run: what the last one left to look at is cleared.
                ++runs_begun_;
                writer_length_ = 0;
                writer_.clear();
                firmups_.clear();
                check_queries_.clear();
                data_addresses_.clear();
                received_sum_.reset();
                sum_matched_ = false;
                end_sum_.reset();
                // The new speed holds from the byte after this frame's 0xFD, so anything still
                // sent at 9600 is then reported.
                baud_ = 38400;
                phase_ = Phase::FirmUp;
            } else {
                Problem("frame of " + std::to_string(body.size()) + " bytes before the speed change");
            }
            break;
        case Phase::FirmUp: {
            // Bytes 3 and 4 carry the identifier, high byte first, and byte 9 the tag; the rest is
            // fixed. A frame that fails here is not counted, so the sequence waits for a good one.
            if (body.size() != 10 || body[0] != 0xEE || body[1] != 0xEF || body[2] != 0xE8 ||
                body[5] != 0x00 || body[6] != 0x00 || body[7] != 0xF0 || body[8] != 0x30) {
                Problem("bad firm-up frame");
                break;
            }
            const uint16_t id = static_cast<uint16_t>((body[3] << 8) | body[4]);
            firmups_.emplace_back(id, body[9]);
            // n is the place of the frame just added and selects the expected pair. A wrong
            // identifier or tag is reported but still counts towards the end of the phase.
            const size_t n = firmups_.size() - 1;
            if (options_.older) {
                if (n < loader::kFirmUpOlder.size() &&
                    (id != loader::kFirmUpOlder[n] || body[9] != loader::kFirmUpOlderTag))
                    Problem("firm-up frame " + std::to_string(n) + " carries " + Hex(id) + "/" +
                            Hex(body[9]));
                if (firmups_.size() == loader::kFirmUpOlder.size()) {
                    phase_ = Phase::OldLoopZero;
                    // The next byte belongs to a relay frame, so that parser has to start at its
                    // header.
                    ResetRelay();
                }
                break;
            }
            if (n < loader::kFirmUpCurrent.size() &&
                (id != loader::kFirmUpCurrent[n].identifier || body[9] != loader::kFirmUpCurrent[n].tag))
                Problem("firm-up frame " + std::to_string(n) + " carries " + Hex(id) + "/" + Hex(body[9]));
            if (firmups_.size() == loader::kFirmUpCurrent.size()) {
                phase_ = Phase::Wake;
                last4_.clear();
            }
            break;
        }
        case Phase::Data:
            DataFrame(body, now_ms);
            break;
        default:
            break;
    }
}

// Removes the escaping and runs the command in body[0]. Most deviations in length or escaping end
// the frame without an answer, so the sender sees silence.
void BootSim::DataFrame(const std::vector<uint8_t>& body, int64_t now_ms) {
    // An early frame is reported but still handled.
    if (ack_due_ > now_ms) Problem("frame sent before the previous acknowledgement");
    if (body.empty()) {
        Problem("empty frame");
        return;
    }
    // Undo the escaping of everything after the command byte.
    std::vector<uint8_t> fields;
    for (size_t i = 1; i < body.size(); ++i) {
        // 0xFF followed by 0x0A to 0x0F stands for 0xFA to 0xFF: FF 0A gives 0xF0 | 0x0A = 0xFA.
        // The increment of i inside the push skips the second byte.
        if (body[i] == 0xFF) {
            if (i + 1 >= body.size() || body[i + 1] < 0x0A || body[i + 1] > 0x0F) {
                Problem("bad escape");
                return;
            }
            fields.push_back(static_cast<uint8_t>(0xF0 | body[++i]));
        } else if (body[i] >= 0xFA) {
            Problem("unescaped " + Hex(body[i]) + " inside a frame");
            return;
        } else {
            fields.push_back(body[i]);
        }
    }
    const Fault fault = ActiveFault();
    switch (body[0]) {
        case 0x00: {
            // Three address bytes and 128 data bytes, counted after the escaping is undone.
            if (fields.size() != 3 + 128) {
                Problem("data frame of " + std::to_string(fields.size()) + " field bytes");
                return;
            }
            // High byte first: 01 02 80 gives 0x010280 = 66176, which is 517 * 128 and so on a
            // block boundary.
            const int64_t address = (int64_t{fields[0]} << 16) | (fields[1] << 8) | fields[2];
            if (address % 128 != 0) Problem("block address " + Hex(address) + " not on a 128-byte boundary");
            // A repeated address is reported as well as a lower one; gaps between blocks are
            // allowed.
            if (address <= last_address_) Problem("block " + Hex(address) + " out of order");
            last_address_ = address;
            data_addresses_.push_back(address);
            std::copy(fields.begin() + 3, fields.end(), flash_.begin() + address);
            const int index = data_frames_++;
            int delay = 0;
            // Index 0 is slow too: with a value of 4, blocks 0, 4, 8 and so on are delayed.
            if (options_.slow_ack_every > 0 && index % options_.slow_ack_every == 0)
                delay = options_.slow_ack_ms;
            // The block is already stored and counted at this point; the sender just gets no
            // answer.
            if (index == options_.fault_index && fault == Fault::NoDataAck) return;
            Reply(index == options_.fault_index && fault == Fault::WrongDataAck ? 0xFA : 0xFB, now_ms, delay);
            // Taken from the queue because Reply may have moved the due time behind an earlier
            // byte.
            ack_due_ = output_.back().first;
            break;
        }
        case 0x01:
            if (fields.size() != 2) {
                Problem("sum frame of " + std::to_string(fields.size()) + " field bytes");
                return;
            }
            received_sum_ = static_cast<uint16_t>((fields[0] << 8) | fields[1]);
            // Compared with the flash as it stands now, so all blocks must have been sent before
            // the sum. The older protocol covers a different range.
            sum_matched_ = *received_sum_ == (options_.older ? OlderFlashSum16() : FlashSum16());
            // Comes before the withheld-answer return, so the closing byte is expected in either
            // case.
            if (options_.older) phase_ = Phase::OldEnd;
            if (fault == Fault::NoSumAck) return;
            Reply(fault == Fault::WrongSumAck ? 0x00 : 0xFB, now_ms);
            break;
        case 0x0F:
            if (fields.size() != 2) {
                Problem("end frame of " + std::to_string(fields.size()) + " field bytes");
                return;
            }
            // body refers to body_, which the reset below empties, so nothing may read it
            // afterwards; fields is a separate copy.
            end_sum_ = static_cast<uint16_t>((fields[0] << 8) | fields[1]);
            ++runs_completed_;
            // The radio restarts into its boot code, ready for the next run.
            ResetProtocol();
            break;
        default:
            Problem("unknown command " + Hex(body[0]));
            break;
    }
}

// ---- Older protocol: relay frames ----

uint16_t BootSim::OlderFlashSum16() const {
    uint64_t sum = 0;
    // Sums the first 0x40000 bytes, 262144 of them; anything stored above does not affect the
    // older check.
    for (int64_t a = 0; a <= 0x3FFFF; ++a) sum += flash_[static_cast<size_t>(a)];
    return static_cast<uint16_t>(sum & 0xFFFF);
}

// Clears the parser's position and any pending escape. relay_mode_ may stay, since each frame sets
// it before its payload is read.
void BootSim::ResetRelay() {
    relay_pos_ = 0;
    relay_payload_ = 0;
    relay_escape_ = false;
    relay_escape_split_ = false;
    relay_restart_ = false;
}

// relay_pos_ tracks the place in the frame: 0 to 8 is the header, 9 the mode byte and 10 the
// payload, where it stays until 0xFD.
void BootSim::RelayByte(uint8_t byte, int64_t now_ms) {
    // FE FE EE EF E8 28 87 00 00, mode byte, payload, FD.
    static const uint8_t kHeader[] = {0xFE, 0xFE, 0xEE, 0xEF, 0xE8, 0x28, 0x87, 0x00, 0x00};
    constexpr int kHeaderLength = static_cast<int>(sizeof kHeader);
    if (relay_pos_ < kHeaderLength) {
        if (byte == kHeader[relay_pos_]) {
            ++relay_pos_;
        } else if (byte == 0xFE) {
            relay_pos_ = (relay_pos_ == 1) ? 2 : 1;  // a preamble starts again
        } else {
            Problem("stray byte " + Hex(byte) + " outside a relay frame");
            relay_pos_ = 0;
        }
        return;
    }
    if (relay_pos_ == kHeaderLength) {
        relay_mode_ = byte;
        relay_payload_ = 0;
        relay_modes_.push_back(byte);
        if (byte > 2) Problem("relay mode byte " + Hex(byte));
        // An escape still pending here means the last frame's payload ended in 0xFF and its second
        // byte opens this one.
        if (relay_escape_) relay_escape_split_ = true;
        ++relay_pos_;
        return;
    }
    // An unescaped 0xFD can only be the end mark, since payload values from 0xFA up travel
    // escaped.
    if (byte == 0xFD) {
        relay_lengths_.push_back(relay_payload_);
        if (relay_payload_ > 220) Problem("relay payload of " + std::to_string(relay_payload_) + " bytes");
        relay_pos_ = 0;
        // The restart waits until the end mark has been consumed.
        if (relay_restart_) ResetProtocol();
        return;
    }
    // Counted before unescaping, so an escaped value takes two of the 220 bytes.
    ++relay_payload_;
    RelayPayloadByte(byte, now_ms);
}

void BootSim::RelayPayloadByte(uint8_t byte, int64_t now_ms) {
    // The payloads of consecutive frames form one escaped stream.
    if (relay_escape_) {
        relay_escape_ = false;
        if (relay_escape_split_) ++split_escapes_;
        relay_escape_split_ = false;
        if (byte < 0x0A || byte > 0x0F) {
            Problem("bad escape in relay payload");
            return;
        }
        // Inner frame marks arrive this way: FF 0E becomes 0xFE for FrameByte. A data byte 0xFA,
        // already FF 0A in the inner frame, travels as FF 0F 0A.
        Byte(static_cast<uint8_t>(0xF0 | byte), now_ms);
        return;
    }
    if (byte == 0xFF) {
        relay_escape_ = true;
        return;
    }
    if (byte >= 0xFA) {
        Problem("unescaped " + Hex(byte) + " in relay payload");
        return;
    }
    Byte(byte, now_ms);
}

void BootSim::OlderInnerByte(uint8_t byte, int64_t now_ms) {
    const Fault fault = ActiveFault();
    switch (phase_) {
        case Phase::OldLoopZero:
            if (byte != 0x00) {
                Problem("expected the first 0x00, got " + Hex(byte));
                break;
            }
            // The phase stays as it is, so a repeated 0x00 is accepted here again.
            if (fault == Fault::NoLoopZeroAnswer) break;
            Reply(0x00, now_ms);
            phase_ = Phase::Wake;
            last4_.clear();
            break;
        case Phase::OldFirmAddr:
            if (byte != 0x02) {
                Problem("expected 0x02, got " + Hex(byte));
                break;
            }
            if (fault == Fault::NoFirmAddrAnswer) break;
            Reply(fault == Fault::WrongFirmAddr ? 0x03 : 0x02, now_ms);
            // The 0xAA follows without any upload, and the data phase begins even if one of the
            // two answers was wrong or withheld.
            if (fault != Fault::NoWriterAA) Reply(fault == Fault::WrongWriterAA ? 0x55 : 0xAA, now_ms);
            phase_ = Phase::Data;
            preamble_ = 0;
            in_frame_ = false;
            break;
        case Phase::OldEnd:
            if (byte != 0x00) {
                Problem("expected the closing 0x00, got " + Hex(byte));
                break;
            }
            if (relay_mode_ != 1) Problem("closing 0x00 in relay mode " + Hex(relay_mode_));
            ++runs_completed_;
            // The radio restarts into its boot code at the end of this relay frame.
            relay_restart_ = true;
            break;
        default:
            break;
    }
}

// Opening an open port fails without an event, while a simulated failure is recorded as one.
// Answers still queued in the simulator are not discarded, just the port's own input.
bool FakeBootPort::Open(int port_number, const std::string& settings) {
    if (open_) return false;
    port_number_ = port_number;
    if (open_fails_) {
        open_error_ = "simulated port does not open";
        events_.push_back({LineEvent::Open, 0, false});
        return false;
    }
    // atoi stops at the first non-digit, so settings such as "9600,n,8,1" give 9600.
    baud_ = std::atoi(settings.c_str());
    open_ = true;
    write_error_ = false;
    input_.clear();
    events_.push_back({LineEvent::Open, baud_, true});
    return true;
}

void FakeBootPort::Close() {
    // Closing a port that is not open records nothing.
    if (open_) events_.push_back({LineEvent::Close, 0, true});
    open_ = false;
    write_error_ = false;
    input_.clear();
}

void FakeBootPort::Send(const uint8_t* bytes, int count) {
    if (!open_ || count <= 0) return;
    // The burst during which the line drops still counts as sent; the write error appears from the
    // next Send on.
    if (sim_.LineDropped()) {
        write_error_ = true;
        return;
    }
    sent_.insert(sent_.end(), bytes, bytes + count);
    sim_.Receive(bytes, static_cast<size_t>(count), clock_.NowMs(), baud_);
}

// Moves the answers due by now into the input buffer. After a drop nothing more arrives, but bytes
// already moved can still be read.
void FakeBootPort::Pull() {
    if (!open_ || sim_.LineDropped()) return;
    for (uint8_t b : sim_.TakeDue(clock_.NowMs())) input_.push_back(b);
}

// Does not wait: returns what is there, up to count, and 0 when nothing is due.
int FakeBootPort::Read(uint8_t* buffer, int count) {
    Pull();
    int n = 0;
    while (n < count && !input_.empty()) {
        buffer[n++] = input_.front();
        input_.pop_front();
    }
    return n;
}

int FakeBootPort::ReadableCount() {
    // Pulls first, so the count follows the clock even if nobody has called Read.
    Pull();
    return static_cast<int>(input_.size());
}

bool FakeBootPort::SetDtrControl(int mode) {
    // Keeps the low two bits, so 5 is stored as 1. The event is recorded on a closed port too,
    // marked as failed.
    dtr_ = mode & 3;
    events_.push_back({LineEvent::Dtr, dtr_, open_});
    return open_;
}

bool FakeBootPort::SetRtsControl(int mode) {
    rts_ = mode & 3;
    events_.push_back({LineEvent::Rts, rts_, open_});
    return open_;
}

bool FakeBootPort::SetBaudRate(int baud) {
    // Applies to bytes sent from now on, because Send passes the current rate along with each
    // burst. Open replaces a rate set on a closed port.
    baud_ = baud;
    events_.push_back({LineEvent::Baud, baud, open_});
    return open_;
}

}  // namespace bootsim
