// The flash-write sequence of the current loader: a polled state machine that brings the
// radio's boot code into its high-speed mode, uploads the flash writer, writes every
// non-blank 128-byte block of the ROM image, sends the image's 16-bit sum and the end frame.
//
// Use (all on the GUI thread):
//   clsMainSeq seq;                  // embedded firmware, the common serial port
//   every millisecond or so:         // e.g. a 1 ms QTimer
//       if (seq.GetState() <= clsMainSeq::Ready) seq.SetPortNumber(port);
//       int err = seq.Step();        // 0, or the code of a failure (stays until ClearError)
//       if (err) { seq.ClearError(); show ErrorText(err); }
//   Start button (while IsIdle):  seq.StartRun();
//   Cancel button (while IsBusy): seq.Cancel();
// The first three steps place the embedded blocks and leave the sequence in Ready. A run
// goes from Start to Completed and back to Ready; every failure and Cancel go to Standby,
// whose next step closes the port and returns to Ready. Every wait reads the clock seam
// (common/clock.h) through cmcTick, so tests can run the sequence on a manual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/cmcBuff.h"
#include "common/cmcTick.h"
#include "flashloader/clsFirmware.h"
#include "flashloader/clsMotS.h"
#include "flashloader/clsPacket.h"
#include "flashloader/clsPort.h"
#include "flashloader/seqport.h"

class clsMainSeq {
public:
    // State numbers: also the line index of the text key "Seq_Mess_SequenceTips".
    enum State : int {
        Opening = 0,
        Reset = 1,
        Standby = 2,
        RomFile_Open = 3,
        RomFile_Load = 4,
        RomFile_Ok = 5,
        Ready = 6,
        Start = 7,
        CommOpen = 8,
        CommOpen_Ok = 9,
        Boot_Reset_On = 10,
        Boot_Mode_ON = 11,
        Boot_Reset_Off = 12,
        Boot_Check_Setup = 13,
        Boot_BaudChange_Cmd = 14,
        Boot_BaudChange = 15,
        Boot_FirmUp_Cmd = 16,
        Boot_StartDigital_Cmd = 17,
        Boot_Check_Loop = 18,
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
        RomW_ChkRev = 33,
        RomW_Data = 34,
        RomW_Sum = 35,
        RomW_WrtRev = 36,
        RomW_WrtMat = 37,
        Wake_Reset_Req = 38,
        Wake_Reset_On = 39,
        Wake_Mode_Off = 40,
        Wake_Reset_Off = 41,
        Completed = 42,
        WaitEcho = 43,  // never stored: the name of a waiting step
    };

    // Error codes: also the line index of the text key "Seq_Mess_Error_Main".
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
        MatWrite = 11,
        RevCheck = 12,
        Unknown = 13,
    };

    static constexpr int kDefaultWriteBaud = 38400;
    static constexpr int kRunCountModulus = 999999;

    // Called when the embedded blocks cannot be placed or the ROM image lies in the range
    // that must stay free: text "Inside RomImage Error", caption "RomCheck", and why. The
    // default shows the loader's error box and ends the program through its exit sequence
    // (QuitLoader); tests install one that throws. Once it has returned, the sequence refuses
    // every run.
    // One handler serves both sequences (seqport::SetImageFaultHandler).
    using ImageFaultHandler = seqport::ImageFaultHandler;
    static ImageFaultHandler SetImageFaultHandler(ImageFaultHandler handler) {
        return seqport::SetImageFaultHandler(std::move(handler));
    }

    // The port defaults to the common serial port, the firmware to the embedded blocks.
    explicit clsMainSeq(std::unique_ptr<clsPort> port = nullptr,
                        clsFirmwareSet firmware = EmbeddedFirmwareCurrent());
    ~clsMainSeq();
    clsMainSeq(const clsMainSeq&) = delete;
    clsMainSeq& operator=(const clsMainSeq&) = delete;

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
    // Cancel allowed: a run is under way.
    bool IsBusy() const { return state_ >= Start && state_ != Ready; }

    // The image stores (the window shows the ROM image's Sum16 over 0..0xFFFFFF).
    const clsMotS& RomImage() const { return rom_; }
    const clsMotS& WriterImage() const { return writer_; }
    // Whether the embedded blocks are placeholders: such a program says so, and writes only
    // to a pseudo-terminal (bytes that are not firmware would ruin a radio).
    bool IsPlaceholderFirmware() const { return placeholder_; }
    // Why the last CommOpen failed (error ComOpen), for people.
    const std::string& OpenFailure() const { return open_failure_; }

    int EchoMode() const { return echo_mode_; }
    int BlocksTotal() const { return blocks_.Total(); }
    int BlocksAcknowledged() const { return blocks_.Acknowledged(); }
    clsPort& Port() { return *port_; }

private:
    void RunState();
    void Next() { ++state_; }
    void Fail(int error);
    // A failure when the state is still `began` and the step time-out has run out.
    void CheckTimeout(int began, int error);
    bool ReadByte(uint8_t& byte);
    // The answer byte: `want` goes to the next state, another byte fails with `error`, none
    // waits for the step time-out (`error` too).
    void AwaitByte(int began, uint8_t want, int error);
    void Send(const uint8_t* bytes, int count);
    void SendFrame();
    void Abort();
    void ReleasePort();
    void DrainInput();
    void ProbeEcho();
    void PlaceImages();
    bool CheckImageRange() const;
    void UploadWriter(int began);
    void WriteBlocks(int began);

    std::unique_ptr<clsPort> port_;
    clsFirmwareSet firmware_;
    clsMotS writer_;
    clsMotS rom_;
    clsPacket packet_;
    int state_ = Opening;
    int port_number_ = 1;
    int write_baud_ = kDefaultWriteBaud;
    int error_ = None;
    int run_count_ = 0;
    cmcTick step_timeout_;
    cmcTick pace_;
    int progress_ = 0;
    int firmup_index_ = 0;
    int64_t writer_sent_ = 0;
    int64_t writer_confirmed_ = 0;
    bool awaiting_ = false;
    seqport::FlashCheck checks_;
    seqport::BlockWriter blocks_;
    int echo_mode_ = 2;
    cmcBuff echo_queue_;
    cmcBuff frame_;
    uint16_t sum_ = 0;
    bool placeholder_ = false;
    bool images_ok_ = false;
    std::string open_failure_;
};
