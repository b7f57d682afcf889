// The clone driver: runs one clone job at a time over its own serial port (a model-information
// read, a clone read of a list of address ranges, or a clone write of an image) as a state
// machine, and hands the job record to a completion callback. The machine runs whenever bytes
// arrive on the port and on its own 10 ms timer task (time-outs, pauses, the send queue), and
// each run goes on through the states that have nothing to wait for. Where the line must have
// sent everything (before a reopen of the speed script, before the end frame of a write, before
// the port closes) the machine asks the port on each run instead of blocking in the port's
// close, and the reopen at the job's speed comes on a later run. The adjustment driver
// derives from it and adds its jobs through StepOther and FirstStateOf. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/cmcBuff.h"
#include "common/cmcComm.h"
#include "common/cmcEeprom.h"
#include "common/cmcTick.h"
#include "image/addressranges.h"
#include "image/cloneframe.h"

class cmcTask;

enum CloneJobOp : int {
    kJobNone = 0,
    kJobModelInfo = 1,
    kJobRead = 2,
    kJobWrite = 3,
    kJobAdjustCommand = 4,
    kJobAdjustTable = 5,
    kJobBpfSweep = 7,
    kJobLevelBisection = 8,
    kJobRepeatedAdjust = 9,
};

enum CloneErrCode : int {
    kCloneOk = 0,
    kCloneStored = 1,  // a data frame was stored (a step result, never a job's)
    kClonePortFailed = 2,
    kCloneEchoError = 4,
    kCloneTimeout = 5,
    kCloneBadFrame = 6,
    kCloneFrameCount = 7,
    kCloneDataMissing = 8,
    kCloneBadAddress = 9,
    kCloneBadEndReply = 10,
    kCloneModelInfoRefused = 11,
    kCloneRadioStateRefused = 14,
    kCloneImageRefused = 15,
    kCloneNewerDataRefused = 16,
    kCloneWriteFailed = 17,
    kClonePasswordFailed = 18,
};

// The record of one clone job, handed to the completion callback.
struct dst_CDrv_Result {
    int JobKind = kJobNone;         // CloneJobOp
    int Result = kClonePortFailed;  // CloneErrCode
    uint16_t ModelCode = 0;
    uint16_t SubCode = 0;
    cmcBuff ModelInfo;  // the E1 reply bytes behind model and sub code, still escaped
    cmcEeprom Image;    // received data of a read; the image to write of a write
    cmcBuff Received;   // one bit per address, least significant bit first
};

// 0 when every expected address of `ranges` was received and nothing else; 9 when an address
// outside them was received; 8 when one is missing (also without a record or a list).
int CheckRangeCoverage(const dst_CDrv_Result* job, const CloneAddressRanges* ranges);

// The write frame size of kept model information (byte 0 holds its length, byte 102 the
// size): 1..255, or 0 when the information is too short to hold it or holds 0.
int WriteFrameSizeOf(std::span<const uint8_t> model_info);

class cmcCloneDrv {
public:
    using DoneFn = void (*)(void* data, dst_CDrv_Result* job);

    static constexpr int kTickMs = 10;
    // A bound on the states one wake-up runs through (each waiting state stops it earlier).
    static constexpr int kMaxStepsPerWake = 64;
    static constexpr int kReadBlock = 256;
    static constexpr int kOwnIdFirst = 2048;
    static constexpr int kOwnIdLast = 2303;
    // Write frame size byte of the model information.
    static constexpr int kFrameSizeIndex = 102;

    cmcCloneDrv();
    virtual ~cmcCloneDrv();
    cmcCloneDrv(const cmcCloneDrv&) = delete;
    cmcCloneDrv& operator=(const cmcCloneDrv&) = delete;

    void SetPort(int port, const std::string& settings);
    void SetModel(uint16_t model_code, uint16_t sub_code);
    void SetImageSize(int n);
    void SetPreamble(int n) { request_preamble_ = n; }
    void SetDataPreamble(int n) { data_preamble_ = first_data_preamble_ = n; }
    void SetDataPreambles(int later, int first) {
        data_preamble_ = later;
        first_data_preamble_ = first;
    }
    void SetScript(const std::string& script) { script_ = script; }
    void SetEndFrameCount(bool on) { end_frame_count_ = on; }
    void SetEchoMode(bool on) { echo_mode_ = on; }
    void SetEchoTest(bool on) { echo_test_ = on; }
    void SetWideAddress(bool on) { wide_address_ = on; }
    void SetWriteAckWait(bool on) { write_ack_wait_ = on; }
    void SetAckInterval(int modulus, int remainder);
    void SetStepTimeout(int ms);
    void SetAckTimeout(int ms);
    void SetPortControl(int mode);
    // Set by the clone manager when the script carries the password frame.
    void SetPasswordSent(bool on) { password_sent_ = on; }
    // On (the default): bytes arriving wake the machine at once and every run goes on through
    // the states that need no waiting. Off: one step on each timer tick and nothing else, the
    // pace of a purely timer-driven driver (tests compare the two).
    void SetWakeOnInput(bool on);
    bool WakeOnInput() const { return wake_on_input_; }

    // Program-wide: set when a clone progress window has just closed; a failed port reopen in
    // the script then waits for the port to come back. Read and cleared by the reopen.
    static void SetJobJustEnded(bool on);
    static bool JobJustEnded();

    // Start a job; false while one runs. The ranges are copied. A write takes its frame size
    // from the model information that the document host keeps, and leaves the radio's own IDs
    // (2048..2303) alone unless the host allows them to be overwritten.
    bool StartModelInfo(DoneFn done, void* data);
    bool StartRead(const CloneAddressRanges* ranges, DoneFn done, void* data);
    bool StartWrite(const cmcEeprom& image, const CloneAddressRanges* ranges, DoneFn done, void* data);
    bool IsBusy() const { return state_ != 0; }

    // Progress of the running job.
    int DataCount() const { return data_count_; }
    int FrameCount() const { return frame_count_; }
    int ByteTotal() const { return byte_total_; }
    int State() const { return state_; }
    bool EchoMode() const { return echo_mode_; }
    int ImageSize() const { return image_size_; }

    // One run of the machine: a tick of the timer task or bytes arriving (tests may call it
    // directly).
    void OnTimer();

    // A running account over every job since the last reset, for timing benches: the time the
    // bytes moved need on the line at the speed the port had then (10 bits a byte), and the
    // line pauses the protocol asks for (the script's reopen pauses, the drains, the echo
    // test's windows and the reopen retries), in seconds.
    struct LineAccount {
        double wire_s = 0;
        double pause_s = 0;
    };
    const LineAccount& Account() const { return account_; }
    void ResetAccount() { account_ = {}; }

protected:
    // Called for every state the base does not handle; returns the next state. 0 drops the
    // job without a callback.
    virtual int StepOther(int state, bool& progress);
    // The first protocol state after the port opened, for job kinds the base does not start.
    virtual int FirstStateOf(int job_kind);

    // Starts a job of any kind (for derived drivers): false while one runs.
    bool StartJob(int kind, DoneFn done, void* data);
    void NewJob();
    // Short pauses of the line (a few hundred ms): they block, on the real clock.
    static void Wait(int ms);
    void DrainInput();
    void TestEcho();
    void SendRaw(const uint8_t* bytes, int n);
    void SendRaw(const cmcBuff& bytes) { SendRaw(bytes.Data(), bytes.Length()); }
    // Reads what waits into the receive buffer; returns the count.
    int ReadIntoReceive();
    // The last complete frame of what arrived (its last FE up to the FD, excluded); a frame
    // given up at the reader's limit comes back as the single byte 0. Empty when none.
    bool ReadFrame(std::vector<uint8_t>& frame);
    int CheckReadFrame(const std::vector<uint8_t>& frame);
    int StoreDataFrame(const std::vector<uint8_t>& frame);
    void Step();
    int TimeoutFor(int state) const;
    // Ends the job with `result` (through states 41 and 42).
    int Fail(int result) {
        job_->Result = result;
        return 41;
    }

    int StepScript();
    int StepOpenPort();
    int StepWriteFrames(bool& progress);
    void FinishJob();
    void DropJob();
    bool OpenForScript(const std::string& settings);
    int ReopenRetryStep();
    // A script reopen failed: 18 after the password frame went out, else 2.
    int FailScriptOpen();

    // Configuration.
    uint16_t model_code_ = 0;
    uint16_t sub_code_ = 0;
    int image_size_ = 1;
    int port_number_ = 1;
    std::string port_settings_ = "9600,n,8,1";
    int request_preamble_ = 0;
    int data_preamble_ = 0;
    int first_data_preamble_ = 0;
    bool end_frame_count_ = true;
    bool echo_mode_ = false;
    bool echo_test_ = true;
    bool wide_address_ = false;
    bool write_ack_wait_ = false;
    int ack_modulus_ = 0;
    int ack_remainder_ = 0;
    int step_timeout_ms_ = 1000;
    int script_timeout_ms_ = 1000;
    int end_reply_timeout_ms_ = 2000;
    int model_info_timeout_ms_ = 1000;
    int ack_timeout_ms_ = 1000;
    bool wake_on_input_ = true;

    // Job.
    cmcComm port_;
    cmcBuff receive_;
    cmcBuff frames_;
    cmcBuff echo_;
    std::string script_;
    int job_kind_ = kJobNone;
    int byte_total_ = 0;
    int frame_count_ = 0;
    int data_count_ = 0;
    CloneAddressRanges ranges_;
    bool has_ranges_ = false;
    size_t cursor_ = 0;
    int64_t next_address_ = 0;
    int write_frame_size_ = 0;
    bool first_data_frame_ = true;
    std::unique_ptr<dst_CDrv_Result> job_;
    DoneFn done_ = nullptr;
    void* done_data_ = nullptr;
    int state_ = 0;
    cmcTick timeout_;
    bool password_sent_ = false;
    // Set by a step that moved on within its state with nothing to wait for (a write that
    // went on to the next address pair): the run goes on as after a change of state.
    bool moved_on_ = false;
    // Set by a step whose next state acts on a later run (the port's reopen at the job's speed).
    bool hold_run_ = false;
    cmcTask* task_ = nullptr;
    cloneframe::FrameAssembler reader_{cloneframe::kReaderLimit};
    // The port reopen of the script that waits for the port to come back (a timer sub-state).
    std::string reopen_settings_;
    int reopen_tries_left_ = 0;
    // Line speed of the port as last opened (bits a second), for the account.
    int line_baud_ = 9600;
    LineAccount account_;
    // Adds `n` bytes at the current line speed to the account.
    void CountWire(int n);
    // Waits `ms` and adds the pause to the account.
    void Pause(int ms);
    bool OpenPort(const std::string& settings);
    cmcTick reopen_tick_;
};
