// The flash-write sequence of the older loader (program "flash"): an earlier form of the
// current sequence (clsMainSeq) with its own state numbers. It pulses the radio's reset and
// mode lines itself (RTS and DTR), uploads no flash writer, wraps most of its traffic in
// relay frames, writes its ROM image of 156,720 bytes at 0x10000 and sends the 16-bit sum
// over 0x000000..0x03FFFF.
//
// It is used exactly as clsMainSeq: Step about once a millisecond on the GUI thread, StartRun
// while IsIdle, Cancel while IsBusy; every wait reads the clock seam through cmcTick.
//
// The waiting state Firm_SendAdr has no time-out of its own: without an answer to its 0x02
// the sequence stays there until Cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/cmcBuff.h"
#include "common/cmcTick.h"
#include "flashloader/clsFirmware.h"
#include "flashloader/clsMotS.h"
#include "flashloader/clsPacket.h"
#include "flashloader/clsPort.h"
#include "flashloader/seqport.h"

class clsMainSeqOld {
public:
    // State numbers: also the line index of this variant's "Seq_Mess_SequenceTips".
    enum State : int {
        WaitEcho = 0,  // never stored: the name of a waiting step
        Opening = 1,
        Reset = 2,
        Standby = 3,
        RomFile_Open = 4,
        RomFile_Load = 5,
        RomFile_Ok = 6,
        Ready = 7,
        Start = 8,
        CommOpen = 9,
        Boot_Reset_On = 10,
        Boot_Mode_ON = 11,
        Boot_Reset_Off = 12,
        Boot_Check_Setup = 13,
        Boot_Baud_Cmd = 14,
        Boot_BaudChange = 15,
        Boot_FirmUp_Cmd = 16,
        Boot_Check_Loop = 17,
        Boot_Start_Cmd = 18,
        BitRate_00_First = 19,
        BitRate_00_Next = 20,
        Bitrate_Send55 = 21,
        Bitrate_WaitAA = 22,
        FlachChk_Setup = 23,
        FlachChk = 24,
        Firm_SendAdr = 25,
        Firm_ReplyAdr_U = 26,
        Firm_ReplyAdr_L = 27,
        Firm_SendData = 28,
        Firm_WaitAA = 29,
        RomW_Setup = 30,
        RomW_Setup_Wait = 31,
        RomW_ChkRig = 32,
        RomW_Data = 33,
        RomW_Sum = 34,
        Wake_Reset_Req = 35,
        Wake_Reset_On = 36,
        Wake_Mode_Off = 37,
        Wake_Reset_Off = 38,
        Completed = 39,
    };
    static constexpr int kStateCount = 40;

    // Error codes: also the line index of this variant's "Seq_Mess_Error_Main".
    enum Error : int {
        None = 0,
        RomImage_Open = 1,
        RomImage_Format = 2,
        ComOpen = 3,
        Boot = 4,
        Bitrate = 5,
        FirmUpload = 6,
        Product = 7,
        RomData = 8,
        WakeAgain = 9,
        MisMatch = 10,
        Unknown = 11,
    };

    static constexpr int kWriteBaud = 38400;
    static constexpr int kRunCountModulus = 999999;
    // The sum frame and the window's "%R" line cover 0x000000..kSumLast.
    static constexpr int64_t kSumLast = 0x03FFFF;
    // The ROM image must lie above this address.
    static constexpr int64_t kLowestAllowedBelow = 0x7FFF;
    // The largest payload of one relay frame.
    static constexpr int kRelayChunk = clsPacket::kRelayPayloadMax;

    // Called when the embedded block cannot be placed or lies too low: text "Inside RomImage
    // Error", caption "RomCheck", and why. The default shows the loader's error box and ends the
    // program through its exit sequence (QuitLoader); tests install one that throws. Once it has
    // returned, the sequence refuses every run.
    // One handler serves both sequences (seqport::SetImageFaultHandler).
    using ImageFaultHandler = seqport::ImageFaultHandler;
    static ImageFaultHandler SetImageFaultHandler(ImageFaultHandler handler) {
        return seqport::SetImageFaultHandler(std::move(handler));
    }

    // The port defaults to the common serial port, the firmware to the embedded block.
    explicit clsMainSeqOld(std::unique_ptr<clsPort> port = nullptr,
                           clsFirmwareSet firmware = EmbeddedFirmwareOlder());
    ~clsMainSeqOld();
    clsMainSeqOld(const clsMainSeqOld&) = delete;
    clsMainSeqOld& operator=(const clsMainSeqOld&) = delete;

    // Runs one step; returns the error code (0 none), which stays until ClearError.
    int Step();
    // To Start from Ready or a higher state.
    void StartRun();
    // Abandons a run: from Standby on, to Standby with the port released.
    void Cancel();

    int GetState() const { return state_; }
    int GetProgress() const { return progress_; }
    int GetRunCount() const { return run_count_; }
    void ClearError() { error_ = None; }
    int GetError() const { return error_; }
    void SetPortNumber(int number) { port_number_ = number; }
    int GetPortNumber() const { return port_number_; }
    // Start allowed: Standby or Ready.
    bool IsIdle() const { return state_ == Standby || state_ == Ready; }
    // Cancel allowed: every state but Opening, Reset, Standby and Ready.
    bool IsBusy() const {
        return state_ != Opening && state_ != Reset && state_ != Standby && state_ != Ready;
    }

    const clsMotS& RomImage() const { return rom_; }
    // Empty: this variant uploads no flash writer.
    const clsMotS& WriterImage() const { return writer_; }
    bool IsPlaceholderFirmware() const { return placeholder_; }
    const std::string& OpenFailure() const { return open_failure_; }

    int EchoMode() const { return echo_mode_; }
    int BlocksTotal() const { return blocks_.Total(); }
    int BlocksAcknowledged() const { return blocks_.Acknowledged(); }
    uint8_t RelayModeByte() const { return packet_.RelayModeByte(); }
    clsPort& Port() { return *port_; }

private:
    void RunState();
    void Next() { ++state_; }
    void Fail(int error);
    void CheckTimeout(int began, int error);
    bool ReadByte(uint8_t& byte);
    // Sends as they stand (speed-change and firm-up frames); the bytes join the echo queue.
    void SendRaw(const uint8_t* bytes, int count);
    // Sends escaped, in relay frames of at most kRelayChunk payload bytes.
    void SendRelay(const uint8_t* bytes, int count);
    void SendRelayByte(uint8_t byte) { SendRelay(&byte, 1); }
    void SendBuiltFrameByRelay();
    void Abort();
    void PlaceImage();
    // A step in a line state that sets `mode` on DTR or RTS, failing with `error`.
    void SetLine(bool dtr, int mode, int error);
    void WriteBlocks(int began);
    static bool IsLineState(int state);

    std::unique_ptr<clsPort> port_;
    clsFirmwareSet firmware_;
    clsMotS writer_;
    clsMotS rom_;
    clsPacket packet_;
    int state_ = Opening;
    int port_number_ = 1;
    int error_ = None;
    int run_count_ = 0;
    cmcTick step_timeout_;
    cmcTick pace_;
    int progress_ = 0;
    int firmup_index_ = 0;
    bool sent_ = false;
    bool awaiting_ = false;
    seqport::FlashCheck checks_;
    seqport::BlockWriter blocks_;
    int echo_mode_ = 2;
    cmcBuff echo_queue_;
    std::vector<uint8_t> relay_queue_;
    cmcBuff frame_;
    bool placeholder_ = false;
    bool images_ok_ = false;
    std::string open_failure_;
};
