/*
 * Runs a firmware write to a radio as a state machine: each call of Step does a small piece of
 * work and returns, so the owner must keep calling it. A run opens the port, wakes the radio,
 * agrees on speeds, uploads the flash writer and lets it write the ROM image block by block.
 * Outgoing bytes pass through Send, which also queues them for comparison when the cable echoes.
 * Waits are bounded by step_timeout_ and spaced by pace_, and Fail leads to Standby, where the
 * port is released.
 */
#include "flashloader/clsMainSeq.h"

#include <algorithm>

#include "flashloader/clsCommPort.h"
#include "flashloader/seqport.h"

namespace {

// 24-bit address space of the radio.
constexpr int64_t kTopAddress = 0xFFFFFF;
// The ROM image must leave this area free.
constexpr int64_t kReservedFirst = 0xFFA000;

}  // namespace

// A null port is replaced by the real serial line. The images are not placed yet; that happens in
// the Reset state.
clsMainSeq::clsMainSeq(std::unique_ptr<clsPort> port, clsFirmwareSet firmware)
    : port_(port ? std::move(port) : MakeCommPort()),
      firmware_(std::move(firmware)),
      writer_(clsMotS::kWindow2M),
      rom_(clsMotS::kWindow2M) {
    // Asks the member, because the parameter has already been moved from.
    placeholder_ = firmware_.IsPlaceholder();
    state_ = Opening;
    ReleasePort();
    progress_ = 0;
}

clsMainSeq::~clsMainSeq() {
    ReleasePort();
}

// Only records the error and changes the state; the port is released when the next Step runs
// Standby.
void clsMainSeq::Fail(int error) {
    error_ = error;
    state_ = Standby;
}

void clsMainSeq::CheckTimeout(int began, int error) {
    // began is the state in which the step started. If the action has already moved on or failed,
    // an expired timer must not overrule that.
    if (state_ == began && step_timeout_.Remaining() == 0) Fail(error);
}

bool clsMainSeq::ReadByte(uint8_t& byte) {
    return port_->Read(&byte, 1) == 1;
}

// The wanted byte moves on and a different one fails at once; only silence is left to the
// time-out.
void clsMainSeq::AwaitByte(int began, uint8_t want, int error) {
    uint8_t byte = 0;
    if (ReadByte(byte)) {
        if (byte == want)
            Next();
        else
            Fail(error);
        return;
    }
    CheckTimeout(began, error);
}

void clsMainSeq::Send(const uint8_t* bytes, int count) {
    // UploadWriter can come here with an empty chunk.
    if (count <= 0) return;
    port_->Send(bytes, count);
    // An echoing cable returns these bytes as input, so Step needs a copy to tell them from the
    // radio's answers.
    if (echo_mode_ != 0) echo_queue_.AppendBytes(bytes, count);
}

void clsMainSeq::SendFrame() {
    // The buffer gets its length before its address is taken, because the packet is copied
    // straight into it.
    frame_.SetLength(packet_.FrameLength());
    packet_.CopyFrame(frame_.Data());
    Send(frame_.Data(), frame_.Length());
}

void clsMainSeq::StartRun() {
    // Relies on the numeric order of the states. A state past Ready is accepted too and goes back
    // to Start, which releases the port first. Without good images nothing starts.
    if (state_ >= Ready && images_ok_) state_ = Start;
}

void clsMainSeq::Cancel() {
    Abort();
}

// Unlike Fail, this sets no error and releases the port at once. States below Standby are left
// alone.
void clsMainSeq::Abort() {
    if (state_ < Standby) return;
    state_ = Standby;
    ReleasePort();
    progress_ = 0;
    echo_queue_.Clear();
}

void clsMainSeq::ReleasePort() {
    seqport::Release(*port_);
}

void clsMainSeq::DrainInput() {
    seqport::DrainInput(*port_);
}

void clsMainSeq::ProbeEcho() {
    echo_mode_ = seqport::ProbeEcho(*port_, echo_mode_);
}

// Testing the two ends is enough: an image that starts below the reserved area and reaches into it
// has its last address there. An end at 0xFF9FFF passes and one at 0xFFA000 does not. An empty
// store passes.
bool clsMainSeq::CheckImageRange() const {
    const auto reserved = [](int64_t a) { return a >= kReservedFirst && a <= kTopAddress; };
    if (rom_.Low() < 0) return true;
    return !reserved(rom_.Low()) && !reserved(rom_.High());
}

void clsMainSeq::PlaceImages() {
    // PlaceFirmwareBlock refuses a store that is not empty, so both are emptied before placing,
    // also when Reset runs again.
    writer_.Fill(0xFF);
    rom_.Fill(0xFF);
    std::string why;
    if (!firmware_.writer.empty())
        why = PlaceFirmwareBlock(firmware_.writer, firmware_.writer_range, firmware_.key, writer_);
    // Tried only when the writer went well, so the first reason is the one reported.
    if (why.empty()) why = PlaceFirmwareBlock(firmware_.rom, firmware_.rom_range, firmware_.key, rom_);
    if (why.empty() && !CheckImageRange()) why = "ROM image reaches into 0xFFA000..0xFFFFFF";
    images_ok_ = why.empty();
    // One bad image discards both, so a writer is never kept without its ROM image.
    if (!images_ok_) {
        writer_.Fill(0xFF);
        rom_.Fill(0xFF);
        seqport::ReportImageFault(why);
    }
}

int clsMainSeq::Step() {
    bool wait = false;
    // 1. Bytes sent over an echoing cable come back first; each must equal what was sent.
    if (echo_mode_ != 0) {
        // While echoes are due the state does not run, since it would take them for answers from
        // the radio.
        const seqport::EchoCheck check = seqport::TakeEchoes(*port_, echo_queue_);
        if (check == seqport::EchoCheck::Wait) {
            wait = true;
        } else if (check == seqport::EchoCheck::Mismatch) {
            Fail(Unknown);
            // Keeps the action from running in the same step in which the echo check failed.
            wait = true;
        }
    } else {
        echo_queue_.Clear();
    }
    // 2. The state's action, 3. or the bound on a wait for echoes.
    if (!wait) {
        // The state is bounded by its own checks here; from Boot_Check_Loop on, missing echoes are
        // bounded below instead.
        RunState();
    } else if (state_ >= Boot_Check_Loop && step_timeout_.Remaining() == 0) {
        Fail(Unknown);
    }
    // 4. A failed write ends the run.
    if (port_->HasWriteError()) Fail(Unknown);
    // 5.
    if (error_ != None) echo_queue_.Clear();
    // The caller learns of a failure from this value, since the state has already gone back to
    // Standby.
    return error_;
}

void clsMainSeq::RunState() {
    // Remembered because Next or Fail may change state_ before the time-out is checked.
    const int began = state_;
    uint8_t byte = 0;
    switch (state_) {
        case Opening:
            Next();
            break;
        case Reset:
            ReleasePort();
            progress_ = 0;
            PlaceImages();
            Next();
            break;
        case Standby:
            ReleasePort();
            state_ = Ready;
            break;
        case Ready:
            ReleasePort();
            progress_ = 0;
            break;
        case Start:
            ReleasePort();
            progress_ = 0;
            Next();
            break;
        case CommOpen:
            port_->SetDtrControl(0);
            port_->SetRtsControl(0);
            // An earlier failure's text must not survive into this attempt.
            open_failure_.clear();
            if (!port_->Open(port_number_, "9600,N,8,1")) {
                open_failure_ = port_->OpenError();
                Fail(ComOpen);
                break;
            }
            // Can be asked only after opening, because Open finds out what kind of device it is.
            // Nothing has been sent yet at this point.
            if (placeholder_ && !port_->IsPseudoTerminal()) {
                // Placeholder bytes are no firmware: written into a radio they would ruin it.
                ReleasePort();
                open_failure_ =
                    "This program carries placeholder firmware, which it writes only to a simulated radio "
                    "(a pseudo-terminal).";
                Fail(ComOpen);
                break;
            }
            DrainInput();
            port_->SetBaudRate(9600);
            // Drained once more, so bytes that arrived around the speed setting are not read as
            // answers.
            DrainInput();
            Next();
            break;
        case CommOpen_Ok:
            if (pace_.Remaining() == 0) {
                step_timeout_.Start(5000);
                state_ = Boot_Check_Setup;
            }
            break;
        case Boot_Check_Setup:
            // Leftover input or queued echoes would confuse the probe that follows.
            DrainInput();
            echo_queue_.Clear();
            ProbeEcho();
            step_timeout_.Start(5000);
            Next();
            break;
        case Boot_BaudChange_Cmd: {
            const auto& frame = clsPacket::SpeedChangeFrame();
            Send(frame.data(), static_cast<int>(frame.size()));
            // The command has to leave at the old speed, so the port changes to 38400 only after
            // this pause has run out.
            pace_.Start(100);
            Next();
            break;
        }
        case Boot_BaudChange:
            if (pace_.Remaining() == 0) {
                port_->SetBaudRate(38400);
                DrainInput();
                firmup_index_ = 0;
                Next();
            }
            break;
        case Boot_FirmUp_Cmd:
            if (pace_.Remaining() == 0) {
                // Two frames are sent, one per pass: index 0 is sent and raised to 1, index 1 is
                // sent and the state moves on. The table needs at least two entries.
                const auto& entry = loader::kFirmUpCurrent[static_cast<size_t>(firmup_index_)];
                const auto frame = clsPacket::FirmUpFrame(entry.identifier, entry.tag);
                Send(frame.data(), static_cast<int>(frame.size()));
                if (firmup_index_ >= 1)
                    Next();
                else
                    ++firmup_index_;
            }
            break;
        case Boot_StartDigital_Cmd:
            Next();
            break;
        case Boot_Check_Loop:
            if (ReadByte(byte)) {
                // Other bytes are dropped without failing, as the radio may still send noise while
                // waking. With no input, the wake bytes are repeated at each end of the pause.
                if (byte == 0x55) Next();
            } else if (pace_.Remaining() == 0) {
                Send(loader::kWakeConstant.data(), static_cast<int>(loader::kWakeConstant.size()));
                pace_.Start(50);
            }
            CheckTimeout(began, Boot);
            break;
        case BitRate_00_First: {
            step_timeout_.Start(5000);
            // Empties the input, so a byte left from the wake-up cannot pass for an answer to the
            // zero sent next.
            while (ReadByte(byte)) {
            }
            const uint8_t zero = 0x00;
            Send(&zero, 1);
            pace_.Start(50);
            Next();
            break;
        }
        case BitRate_00_Next:
            // Nothing is read or repeated until the bytes already queued have left the port.
            if (port_->PendingSendCount() == 0) {
                if (ReadByte(byte)) {
                    // Only an answering zero ends this state; anything else is ignored until the
                    // time-out.
                    if (byte == 0x00) Next();
                } else if (pace_.Remaining() == 0) {
                    const uint8_t zero = 0x00;
                    Send(&zero, 1);
                    pace_.Start(50);
                }
            }
            CheckTimeout(began, Bitrate);
            break;
        case Bitrate_Send55: {
            const uint8_t b55 = 0x55;
            Send(&b55, 1);
            // A far longer limit than the 5000 of the other steps, covering the wait for 0xAA.
            step_timeout_.Start(31000);
            Next();
            break;
        }
        case Bitrate_WaitAA:
            AwaitByte(began, 0xAA, Bitrate);
            break;
        case FlachChk_Setup:
            checks_.Setup();
            awaiting_ = false;
            Next();
            break;
        case FlachChk:
            // The queries go through Send, so they are matched against echoes like everything
            // else.
            if (checks_.Step(
                    *port_, [this](uint8_t query) { Send(&query, 1); }, step_timeout_))
                Next();
            else
                CheckTimeout(began, Product);
            break;
        case Firm_SendAdr: {
            step_timeout_.Start(5000);
            writer_sent_ = 0;
            writer_confirmed_ = 0;
            const int64_t length = writer_.Span();
            // High byte first: a length of 0x1234 goes out as 12 34. Only 16 bits travel, so the
            // writer must not exceed 65535 bytes.
            const uint8_t bytes[2] = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
            Send(bytes, 2);
            Next();
            break;
        }
        case Firm_ReplyAdr_U:
            // The radio repeats the announced length, and each half is compared in its own state
            // before any data is sent.
            AwaitByte(began, static_cast<uint8_t>(writer_.Span() >> 8), FirmUpload);
            break;
        case Firm_ReplyAdr_L:
            AwaitByte(began, static_cast<uint8_t>(writer_.Span()), FirmUpload);
            break;
        case Firm_SendData:
            UploadWriter(began);
            break;
        case Firm_WaitAA:
            progress_ = 255;
            AwaitByte(began, 0xAA, FirmUpload);
            break;
        case RomW_Setup:
            step_timeout_.Start(5000);
            // Leaves the line quiet after the speed change; RomW_Setup_Wait holds the first block
            // back until it is over.
            pace_.Start(500);
            blocks_.Setup(rom_);
            port_->SetBaudRate(write_baud_);
            DrainInput();
            // RomW_Sum uses the flag to tell its first pass from the later ones, so it must be
            // false on entry.
            awaiting_ = false;
            Next();
            break;
        case RomW_Setup_Wait:
            if (pace_.Remaining() == 0) {
                step_timeout_.Start(5000);
                Next();
            }
            break;
        case RomW_ChkRig:
        case RomW_ChkRev:
            Next();
            break;
        case RomW_Data:
            WriteBlocks(began);
            break;
        case RomW_Sum:
            // The first pass sends the frame and sets the flag; later passes look for the
            // acknowledgement, and any other byte fails.
            if (awaiting_) {
                if (ReadByte(byte)) {
                    if (byte == clsPacket::kAck) {
                        awaiting_ = false;
                        Next();
                    } else {
                        Fail(RomData);
                    }
                    break;
                }
            } else {
                // Covers the whole 24-bit address space, not just the placed range. The sum is
                // kept because the end frame carries it again.
                sum_ = rom_.Sum16(0, kTopAddress);
                packet_.BuildSumFrame(sum_);
                SendFrame();
                awaiting_ = true;
            }
            CheckTimeout(began, RomData);
            break;
        case RomW_WrtRev:
        case RomW_WrtMat:
            Next();
            break;
        case Wake_Reset_Req:
            // The end frame: the sum frame with the end command; no answer is awaited.
            packet_.BuildSumFrame(sum_);
            // SendFrame cannot be used, because the command byte must be changed between the copy
            // and the sending. The echo queue then holds the changed byte as well.
            frame_.SetLength(packet_.FrameLength());
            packet_.CopyFrame(frame_.Data());
            *frame_.At(2) = clsPacket::kCmdEnd;
            Send(frame_.Data(), frame_.Length());
            state_ = Completed;
            break;
        case Completed:
            // The end frame leaves before Ready closes the port (closing drops what the port
            // still queues), bounded by the step time-out.
            if (port_->PendingSendCount() > 0 && step_timeout_.Remaining() > 0) break;
            state_ = Ready;
            // Only finished runs are counted, and the counter starts again at 0 when it reaches
            // the modulus.
            run_count_ = (run_count_ + 1) % kRunCountModulus;
            break;
        default:
            // States this variant never enters: back to a safe state.
            Fail(Unknown);
            break;
    }
}

void clsMainSeq::UploadWriter(int began) {
    const int64_t length = writer_.Span();
    // Confirmed trails sent by one pass, so the last chunk is left behind only on a later pass.
    if (writer_confirmed_ == length) {
        step_timeout_.Start(31000);
        Next();
        return;
    }
    // Step gets here only when the echo check no longer asks to wait, so what earlier passes sent
    // counts as delivered. For 200 bytes the passes may send 127 and then 73, and confirmed
    // follows as 127 and 200.
    writer_confirmed_ = writer_sent_;
    if (pace_.Remaining() == 0) {
        step_timeout_.Start(5000);
        uint8_t chunk[127];
        int n = 0;
        // A busy port or a write error ends the chunk early; the remainder follows in later
        // passes.
        while (n < 127 && writer_sent_ < length && port_->PendingSendCount() < port_->FreeSendSpace() &&
               !port_->HasWriteError()) {
            // writer_sent_ is an offset, so the image's lowest address is added.
            chunk[n++] = writer_.GetByte(writer_.Low() + writer_sent_);
            ++writer_sent_;
        }
        Send(chunk, n);
        pace_.Start(40);
    }
    // Scaled to 0..255: 127 of 200 bytes confirmed gives 161.
    progress_ = length > 0 ? static_cast<int>(writer_confirmed_ * 255 / length) : 255;
    CheckTimeout(began, FirmUpload);
}

void clsMainSeq::WriteBlocks(int began) {
    // The block writer keeps its own place between calls. It sends through SendFrame, so its
    // frames are queued for the echo check too.
    switch (blocks_.Step(
        *port_, rom_, packet_, [this] { SendFrame(); }, progress_, step_timeout_)) {
        case seqport::BlockWriter::Result::Refused:
            Fail(RomData);
            break;
        case seqport::BlockWriter::Result::Done:
            Next();
            break;
        case seqport::BlockWriter::Result::Busy:
            // Only an unfinished step is checked for time; the other two results have already
            // settled the state.
            CheckTimeout(began, RomData);
            break;
    }
}
