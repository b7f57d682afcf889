// The clone manager: the main controller's single entry to cloning. It owns the clone driver
// and the adjustment driver, configures them and builds their speed scripts before each job,
// shows the progress window of a clone read or write, routes each finished job to the main
// controller's hooks and to the caller's completion, and turns a failed job's result code into
// a message box. GUI thread only.
//
// What it needs of the main controller (the adjustment state and the registered windows it
// disables during a job) comes through the document host (image/document.h); the port, line
// speed and clone password come from the settings store.
#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "image/cmcCloneDrv.h"
#include "image/imcCloneDrv.h"

class QWidget;
class cmcTask;

class indCloneMan {
public:
    using DoneFn = cmcCloneDrv::DoneFn;
    // A hook of the main controller: receives the job record and may change its result.
    using HookFn = void (*)(void* data, dst_CDrv_Result* job);

    // Job kinds of the manager.
    static constexpr int kKindModelInfo = 1;
    static constexpr int kKindRead = 2;
    static constexpr int kKindWrite = 3;
    static constexpr int kKindAdjust = 4;

    static constexpr int kProgressBlocks = 32;
    static constexpr int kPaintWidth = 256;
    static constexpr int kPaintHeight = 16;
    static constexpr int kRepaintMs = 30;

    indCloneMan();
    ~indCloneMan();
    indCloneMan(const indCloneMan&) = delete;
    indCloneMan& operator=(const indCloneMan&) = delete;

    void SetModelCodes(uint16_t model_code, uint16_t sub_code);
    void SetImageSize(int n);
    void SetWideAddress(bool on);
    void SetModelInfoHook(HookFn fn, void* data);
    void SetImageHook(HookFn fn, void* data);
    void SetNoMessageOnce(bool on) { no_message_once_ = on; }
    // The next read or write carries the clone password (set by the password dialog).
    void SetPasswordGiven(bool on) { password_given_ = on; }
    bool PasswordGiven() const { return password_given_; }
    // The echo mode handed to the adjustment driver for command, sweep and bisection jobs.
    void SetAdjustEchoMode(bool on) { adjust_echo_mode_ = on; }
    void SetAdjustParams(int command, int value, uint8_t* reply);
    // False (nothing handed over) for a table without an end record within 49 records.
    bool SetAdjustCommandTable(std::span<const AdjustCommandRec> table);

    bool IsBusy() const;
    bool IsAdjustPending() const;

    // Each returns 0 when refused because a job runs, else 1. Failures arrive later through
    // the completion with the job record.
    int StartCloneRead(const CloneAddressRanges* ranges, DoneFn done, void* data);
    int StartCloneWrite(const cmcEeprom& image, const CloneAddressRanges* ranges, DoneFn done, void* data);
    int StartModelInfoRead(DoneFn done, void* data);
    int StartAdjustCommand(DoneFn done, void* data);
    int StartBpfSweep(DoneFn done, void* data);
    int StartLevelBisection(DoneFn done, void* data);
    int StartAdjustTableWrite(DoneFn done, void* data);

    // Speed scripts (speed type 0 = 9600, 1 = 38400, 2 = 115200 baud).
    void BuildSpeedScript(int speed_type, bool with_password, bool write_mode);
    void BuildPlainSpeedScript(int speed_type) { BuildSpeedScript(speed_type, false, false); }
    void BuildReadSpeedScript(int speed_type, bool with_password) {
        BuildSpeedScript(speed_type, with_password, false);
    }
    // Builds the adjustment driver's script unless its last one was built for the same speed
    // and port.
    void BuildAdjustSpeedScript(int speed_type);
    // Makes the next adjustment job build its script again.
    void ForgetAdjustScript() { adjust_script_type_ = -1; }

    // The progress window (0 read, 1 write), shown only when none is.
    void ShowProgress(int mode);
    void CloseProgress();
    void PaintProgress();
    QWidget* ProgressWindow() const;
    // The number of filled blocks for `count` of `total` bytes: count * 33 / total.
    static int ProgressBlocksOf(int64_t count, int64_t total);
    int ProgressBlocks() const;

    // The message of a result code; empty for none.
    static std::string CloneErrorText(int code);
    void ShowCloneError(int code);

    cmcCloneDrv& CloneDriver() { return *clone_drv_; }
    imcCloneDrv& AdjustDriver() { return *adjust_drv_; }
    int JobKind() const { return kind_; }
    int64_t JobTotal() const { return job_total_; }

private:
    static void OnJobDone(void* self, dst_CDrv_Result* job);
    static void OnAdjustJobDone(void* self, dst_CDrv_Result* job);
    void FinishJob(dst_CDrv_Result* job, bool adjust_command);
    void OnTimer();
    int StartAdjustJob(int speed_type, bool echo_mode, bool echo_test);
    // The common start of a read or write: job total, completion, script, port control.
    void PrepareCloneJob(const CloneAddressRanges* ranges, int kind, DoneFn done, void* data);
    static int PortNumber();
    static int SpeedType();

    std::unique_ptr<cmcCloneDrv> clone_drv_;
    std::unique_ptr<imcCloneDrv> adjust_drv_;
    cmcTask* repaint_ = nullptr;
    QPointer<QWidget> progress_;
    QWidget* paint_box_ = nullptr;
    HookFn model_info_hook_ = nullptr;
    void* model_info_data_ = nullptr;
    HookFn image_hook_ = nullptr;
    void* image_data_ = nullptr;
    DoneFn done_ = nullptr;
    void* done_data_ = nullptr;
    int64_t job_total_ = 0;
    bool no_message_once_ = false;
    int kind_ = 0;
    bool password_given_ = false;
    bool adjust_echo_mode_ = false;
    uint16_t model_code_ = 0;
    uint16_t sub_code_ = 0;
    // The speed and port of the adjustment driver's last script (-1: none).
    int adjust_script_type_ = -1;
    int adjust_script_port_ = 0;
};
