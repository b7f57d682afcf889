/*
 * Runs the radio's boot, check, write and wake exchange as one switch over state_, with at most
 * one state action per Step. Step first settles the echo of earlier sends, then runs the action,
 * then applies the time and write-error limits. Next adds one to state_, so the numeric order of
 * the states is the order of the run. Outgoing bytes end in SendRaw, which also queues them for
 * the echo check of later steps. The flags sent_ and awaiting_ and both timers are shared between
 * states, so one state must prepare them for the next.
 */
#include "flashloader/clsMainSeqOld.h"

#include <algorithm>

#include "flashloader/clsCommPort.h"
#include "flashloader/loaderconst.h"
#include "flashloader/seqport.h"

namespace {}  // namespace

// No image is placed here: that happens in Reset, so an image fault is reported from the second
// Step and not from the constructor. The placeholder check reads the member, because the parameter
// has already been moved from.
clsMainSeqOld::clsMainSeqOld(std::unique_ptr<clsPort> port, clsFirmwareSet firmware)
    : port_(port ? std::move(port) : MakeCommPort()),
      firmware_(std::move(firmware)),
      writer_(clsMotS::kWindow256K),
      rom_(clsMotS::kWindow256K) {
    placeholder_ = firmware_.IsPlaceholder();
    state_ = Opening;
    seqport::Release(*port_);
    progress_ = 0;
}

clsMainSeqOld::~clsMainSeqOld() {
    seqport::Release(*port_);
}

// Depends on the state numbers: 10 to 12 and 36 to 38 are the line states. A line state added
// outside these ranges would be driven even when the cable echoes.
bool clsMainSeqOld::IsLineState(int state) {
    return (state >= Boot_Reset_On && state <= Boot_Reset_Off) ||
           (state >= Wake_Reset_On && state <= Wake_Reset_Off);
}

// The port is not released here. The Standby action does that on a later step, while error_ stays
// set through Ready until ClearError.
void clsMainSeqOld::Fail(int error) {
    error_ = error;
    state_ = Standby;
}

// Comparing with the state at the start of the step lets an answer win over the clock: if it
// arrives on the very step in which the time runs out, state_ has already moved and no failure is
// raised. The timer must have been started by this state or an earlier one.
void clsMainSeqOld::CheckTimeout(int began, int error) {
    if (state_ == began && step_timeout_.Remaining() == 0) Fail(error);
}

bool clsMainSeqOld::ReadByte(uint8_t& byte) {
    return port_->Read(&byte, 1) == 1;
}

void clsMainSeqOld::SendRaw(const uint8_t* bytes, int count) {
    if (count <= 0) return;
    port_->Send(bytes, count);
    // Dropped at the start of the next step unless the cable echoes.
    echo_queue_.AppendBytes(bytes, count);
}

// The relay mode byte is chosen once per call, so all frames of a split payload share it. 0xFF is
// only a marker left by Boot_Check_Loop: the next call turns it into 0, later calls use 2, and the
// call made in Wake_Reset_Req uses 1.
void clsMainSeqOld::SendRelay(const uint8_t* bytes, int count) {
    if (count <= 0) return;
    if (packet_.RelayModeByte() == 0xFF)
        packet_.SetRelayModeByte(0);
    else
        packet_.SetRelayModeByte(state_ == Wake_Reset_Req ? 1 : 2);
    const size_t old = relay_queue_.size();
    // Escaping can turn each byte into a pair, so room for twice the count is made and then cut to
    // the real length: 10 bytes of which 3 are escaped grow the queue by 20 and keep 13. The input
    // must not point into relay_queue_, since the resize may move its storage.
    relay_queue_.resize(old + 2 * static_cast<size_t>(count));
    const int escaped = clsPacket::Escape(relay_queue_.data() + old, bytes, count);
    relay_queue_.resize(old + static_cast<size_t>(escaped));
    // Whole frames of kRelayChunk bytes while more remain, then one with the rest. An escape
    // pair may be split between two frames; the radio joins the payloads before unescaping.
    size_t offset = 0;
    for (;;) {
        const size_t left = relay_queue_.size() - offset;
        // The strict comparison avoids an empty last frame: exactly kRelayChunk bytes leave as one
        // frame, and one byte more gives a full frame and a frame of 1.
        const int chunk = left > static_cast<size_t>(kRelayChunk) ? kRelayChunk : static_cast<int>(left);
        packet_.BuildRelayFrame(relay_queue_.data() + offset, chunk);
        offset += static_cast<size_t>(chunk);
        const std::vector<uint8_t>& frame = packet_.Frame();
        SendRaw(frame.data(), static_cast<int>(frame.size()));
        if (offset >= relay_queue_.size()) break;
    }
    relay_queue_.clear();
}

// The built frame is copied out first, because SendRelay builds its wrapping frames in the same
// packet_ and would overwrite the bytes it is still reading.
void clsMainSeqOld::SendBuiltFrameByRelay() {
    frame_.SetLength(packet_.FrameLength());
    packet_.CopyFrame(frame_.Data());
    SendRelay(frame_.Data(), frame_.Length());
}

// Called during a run, this begins again from Start, which releases the port. In Standby it has no
// effect; the next step has to reach Ready first.
void clsMainSeqOld::StartRun() {
    if (state_ >= Ready && images_ok_) state_ = Start;
}

void clsMainSeqOld::Cancel() {
    Abort();
}

// Opening and Reset are left alone: a jump to Standby from there would skip PlaceImage, and
// images_ok_ would stay false.
void clsMainSeqOld::Abort() {
    if (state_ < Standby) return;
    state_ = Standby;
    seqport::Release(*port_);
    progress_ = 0;
    echo_queue_.Clear();
}

void clsMainSeqOld::PlaceImage() {
    writer_.Fill(0xFF);
    rom_.Fill(0xFF);
    std::string why = PlaceFirmwareBlock(firmware_.rom, firmware_.rom_range, firmware_.key, rom_);
    // The limit itself is refused: an image starting at 0x7FFF fails, one starting at 0x8000
    // passes.
    if (why.empty() && rom_.Low() <= kLowestAllowedBelow) why = "ROM image starts at or below 0x7FFF";
    images_ok_ = why.empty();
    // The flag is set and the store blanked before the report, because the handler may throw or
    // end the program. If it returns, StartRun refuses on images_ok_.
    if (!images_ok_) {
        rom_.Fill(0xFF);
        seqport::ReportImageFault(why);
    }
}

// The state advances only when the port accepts the setting, so a refused line change ends the run
// instead of leaving the radio in an unknown mode.
void clsMainSeqOld::SetLine(bool dtr, int mode, int error) {
    const bool applied = dtr ? port_->SetDtrControl(mode) : port_->SetRtsControl(mode);
    if (applied)
        Next();
    else
        Fail(error);
}

int clsMainSeqOld::Step() {
    bool wait = false;
    // 1. Over an echoing cable the bytes sent come back first; each must equal what was sent.
    if (echo_mode_ != 0) {
        const seqport::EchoCheck check = seqport::TakeEchoes(*port_, echo_queue_);
        if (check == seqport::EchoCheck::Wait) {
            wait = true;
        } else if (check == seqport::EchoCheck::Mismatch) {
            // The state is now Standby; setting wait keeps its action, the release of the port,
            // for the next step.
            Fail(Unknown);
            wait = true;
        }
    } else {
        echo_queue_.Clear();
    }
    // 2. The state's action. Until the probe has found a cable without echo, the line states
    // only move on, and count as waits.
    if (!wait) {
        // The probe comes after the boot line states, and echo_mode_ starts at 2, so the first run
        // passes them without touching the lines. The probe's result is kept for the wake states
        // and for later runs.
        if (echo_mode_ != 0 && IsLineState(state_)) {
            Next();
            wait = true;
        } else {
            RunState();
        }
    }
    // 3. The bound on a wait.
    if (wait && state_ >= Boot_Check_Loop && step_timeout_.Remaining() == 0) Fail(Unknown);
    // 4. A failed write ends the run.
    if (port_->HasWriteError()) Fail(Unknown);
    // 5.
    if (error_ != None) echo_queue_.Clear();
    // A pending error does not stop the machine: further steps still go from Standby to Ready and
    // keep returning the code.
    return error_;
}

void clsMainSeqOld::RunState() {
    const int began = state_;
    uint8_t byte = 0;
    switch (state_) {
        case Opening:
            Next();
            break;
        case Reset:
            seqport::Release(*port_);
            progress_ = 0;
            PlaceImage();
            Next();
            break;
        case Standby:
            seqport::Release(*port_);
            state_ = Ready;
            break;
        case Ready:
            seqport::Release(*port_);
            progress_ = 0;
            break;
        case Start:
            seqport::Release(*port_);
            progress_ = 0;
            Next();
            break;
        case CommOpen:
            port_->SetDtrControl(0);
            port_->SetRtsControl(0);
            open_failure_.clear();
            if (!port_->Open(port_number_, "9600,N,8,1")) {
                open_failure_ = port_->OpenError();
                Fail(ComOpen);
                break;
            }
            if (placeholder_ && !port_->IsPseudoTerminal()) {
                // Placeholder bytes are no firmware: written into a radio they would ruin it.
                seqport::Release(*port_);
                open_failure_ =
                    "This program carries placeholder firmware, which it writes only to a simulated radio "
                    "(a pseudo-terminal).";
                Fail(ComOpen);
                break;
            }
            port_->SetBaudRate(9600);
            Next();
            break;
        case Boot_Reset_On:
            SetLine(false, 1, Boot);
            break;
        case Boot_Mode_ON:
            SetLine(true, 1, Boot);
            break;
        case Boot_Reset_Off:
            SetLine(false, 0, Boot);
            break;
        case Boot_Check_Setup:
            port_->SetDtrControl(1);
            port_->SetRtsControl(1);
            // Old input and old echo entries go before the probe, so that leftover bytes cannot be
            // mistaken for an echo.
            seqport::DrainInput(*port_);
            echo_queue_.Clear();
            echo_mode_ = seqport::ProbeEcho(*port_, echo_mode_);
            // This one time-out covers everything up to the end of Boot_Start_Cmd; the states
            // between do not restart it.
            step_timeout_.Start(5000);
            Next();
            break;
        case Boot_Baud_Cmd: {
            const auto& frame = clsPacket::SpeedChangeFrame();
            SendRaw(frame.data(), static_cast<int>(frame.size()));
            pace_.Start(100);
            Next();
            break;
        }
        case Boot_BaudChange:
            if (pace_.Remaining() == 0) {
                // The speed-change frame was sent at 9600 baud, so the port follows only after the
                // pause. Draining then discards what arrived around the change.
                port_->SetBaudRate(kWriteBaud);
                seqport::DrainInput(*port_);
                firmup_index_ = 0;
                Next();
            }
            break;
        case Boot_FirmUp_Cmd:
            if (pace_.Remaining() == 0) {
                const auto frame = clsPacket::FirmUpFrame(
                    loader::kFirmUpOlder[static_cast<size_t>(firmup_index_)], loader::kFirmUpOlderTag);
                SendRaw(frame.data(), static_cast<int>(frame.size()));
                sent_ = false;
                // Indexes 0, 1 and 2 are sent in three separate steps; pace_ has already run out
                // and is not restarted between them.
                if (firmup_index_ >= 2)
                    Next();
                else
                    ++firmup_index_;
            }
            break;
        case Boot_Check_Loop:
            // Input is read before sending, and 0x00 goes out only once per visit. Bytes other
            // than 0x00 are skipped here, not treated as failures.
            if (ReadByte(byte)) {
                if (byte == 0x00) {
                    sent_ = false;
                    Next();
                }
            } else if (!sent_) {
                // The first relay frame after this carries relay mode byte 0.
                packet_.SetRelayModeByte(0xFF);
                SendRelayByte(0x00);
                sent_ = true;
            }
            CheckTimeout(began, Boot);
            break;
        case Boot_Start_Cmd:
            if (ReadByte(byte)) {
                if (byte == 0x55) {
                    sent_ = false;
                    Next();
                }
            } else if (!sent_) {
                SendRelay(loader::kWakeConstant.data(), static_cast<int>(loader::kWakeConstant.size()));
                sent_ = true;
            }
            CheckTimeout(began, Boot);
            break;
        case BitRate_00_First:
            step_timeout_.Start(5000);
            Next();
            break;
        case BitRate_00_Next:
            // Nothing is read or sent while earlier bytes are still queued, but the time-out keeps
            // running.
            if (port_->PendingSendCount() == 0) {
                if (ReadByte(byte)) {
                    if (byte == 0x00) {
                        sent_ = false;
                        Next();
                    }
                } else if (!sent_) {
                    SendRelayByte(0x00);
                    sent_ = true;
                }
            }
            CheckTimeout(began, Bitrate);
            break;
        case Bitrate_Send55:
            SendRelayByte(0x55);
            Next();
            break;
        case Bitrate_WaitAA:
            // Unlike the waits before it, this one accepts no stray byte: the first byte decides.
            if (ReadByte(byte)) {
                if (byte == 0xAA)
                    Next();
                else
                    Fail(Bitrate);
                break;
            }
            CheckTimeout(began, Bitrate);
            break;
        case FlachChk_Setup:
            checks_.Setup();
            awaiting_ = false;
            Next();
            break;
        case FlachChk:
            if (checks_.Step(
                    *port_, [this](uint8_t query) { SendRelayByte(query); }, step_timeout_))
                Next();
            else
                CheckTimeout(began, Product);
            break;
        case Firm_SendAdr:
            // Every step restarts the time-out, so this state waits for its answer until Cancel.
            step_timeout_.Start(12000);
            if (awaiting_) {
                if (ReadByte(byte)) {
                    awaiting_ = false;
                    // Jumps over the address and data states 26 to 28, since no writer is
                    // uploaded.
                    if (byte == 0x02)
                        state_ = Firm_WaitAA;
                    else
                        Fail(Product);
                }
            } else {
                SendRelayByte(0x02);
                awaiting_ = true;
            }
            break;
        case Firm_WaitAA:
            if (ReadByte(byte)) {
                if (byte == 0xAA)
                    Next();
                else
                    Fail(FirmUpload);
                break;
            }
            CheckTimeout(began, FirmUpload);
            break;
        case RomW_Setup:
            step_timeout_.Start(5000);
            pace_.Start(1000);
            blocks_.Setup(rom_);
            port_->SetBaudRate(kWriteBaud);
            awaiting_ = false;
            Next();
            break;
        case RomW_Setup_Wait:
            if (pace_.Remaining() == 0) {
                // Restarted so that the pause just finished does not use up the time for writing.
                step_timeout_.Start(5000);
                Next();
            }
            break;
        case RomW_ChkRig:
            Next();
            break;
        case RomW_Data:
            WriteBlocks(began);
            break;
        case RomW_Sum:
            // Relies on awaiting_ being cleared in RomW_Setup and left alone until here; otherwise
            // the sum frame would never be sent.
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
                packet_.BuildSumFrame(rom_.Sum16(0, kSumLast));
                SendBuiltFrameByRelay();
                awaiting_ = true;
            }
            CheckTimeout(began, RomData);
            break;
        case Wake_Reset_Req:
            SendRelayByte(0x00);  // its relay frame carries relay mode byte 1
            Next();
            break;
        case Wake_Reset_On:
            SetLine(false, 1, WakeAgain);
            break;
        case Wake_Mode_Off:
            SetLine(true, 0, WakeAgain);
            break;
        case Wake_Reset_Off:
            SetLine(false, 0, WakeAgain);
            break;
        case Completed:
            // The closing frame leaves before Ready closes the port (closing drops what the
            // port still queues), bounded by the step time-out.
            if (port_->PendingSendCount() > 0 && step_timeout_.Remaining() > 0) break;
            state_ = Ready;
            // Wraps to 0 after 999998.
            run_count_ = (run_count_ + 1) % kRunCountModulus;
            break;
        default:
            // States this variant never enters: back to a safe state.
            Fail(Unknown);
            break;
    }
}

void clsMainSeqOld::WriteBlocks(int began) {
    // Busy is the only result checked against the time-out.
    switch (blocks_.Step(
        *port_, rom_, packet_, [this] { SendBuiltFrameByRelay(); }, progress_, step_timeout_)) {
        case seqport::BlockWriter::Result::Refused:
            Fail(RomData);
            break;
        case seqport::BlockWriter::Result::Done:
            Next();
            break;
        case seqport::BlockWriter::Result::Busy:
            CheckTimeout(began, RomData);
            break;
    }
}
