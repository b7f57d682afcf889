// The adjustment driver: the clone driver plus the jobs of the adjustment mode (single and
// repeated adjustment commands, tables of commands, the band-pass-filter sweep and the level
// bisection). Its states 15..23 run inside the clone driver's state machine through StepOther
// and FirstStateOf; port, script, echo removal, time-outs, job record and completion are the
// clone driver's. The adjustment values of the main controller (address, model variant, sweep
// records, bisection bounds) are read and written in place through the document host.
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/cmcTick.h"
#include "image/cmcCloneDrv.h"

// One record of an adjustment command table. The record whose command is kAdjustTableEnd ends
// the table. The pointers are read and written when the record's frame is sent and answered.
struct AdjustCommandRec {
    uint8_t Command = 0xFF;
    const uint8_t* Value = nullptr;  // the value to send; none sends 0
    uint8_t* Reply = nullptr;        // where the radio's reply value goes; none: no reply
};

inline constexpr uint8_t kAdjustTableEnd = 0xFF;

// The sweep range of the band-pass filter from the text table: the all-bands texts when the
// main controller's all-bands flag is set, else the line of the adjustment band. Each 0..255,
// the step at least 1.
int GetBpfSweepMin();
int GetBpfSweepMax();
int GetBpfSweepStep();
// The band of the adjustment address (address - 666).
int GetAdjustBand();

class imcCloneDrv : public cmcCloneDrv {
public:
    static constexpr int kMaxTableRecords = 49;  // end record included
    static constexpr int kRepeatFrames = 20;
    static constexpr int kCommandTickMs = 4;
    static constexpr int kSlowCommandTickMs = 250;  // while the adjustment run mode is 3
    static constexpr int kSlowRunMode = 3;
    static constexpr int kBisectionWaitMs = 30;
    static constexpr int kTableWaitMs = 50;
    static constexpr int kMaxBisectionEvaluations = 32;
    // Adjustment commands of the radio.
    static constexpr int kCmdReadLevel = 3;
    static constexpr int kCmdSetVariant = 19;
    static constexpr int kCmdSetVariant2 = 20;
    static constexpr int kCmdAddressLow = 64;
    static constexpr int kCmdValue = 65;
    static constexpr int kCmdAddressHigh = 68;
    static constexpr int kAdjustBandBase = 666;

    imcCloneDrv() = default;

    // The next single command (value sent as two hexadecimal digits); a reply value is written
    // through `reply` when one is given. Marks the driver pending.
    void SetCommand(int command, int value, uint8_t* reply);
    // Copies the table up to and with its end record; false (nothing stored) when no end record
    // is found within the first 49 records. Marks the driver pending.
    bool SetCommandTable(std::span<const AdjustCommandRec> table);
    bool IsPending() const { return pending_; }

    bool StartCommand(DoneFn done, void* data);
    bool StartCommandRepeat(DoneFn done, void* data);
    bool StartTableWrite(DoneFn done, void* data);
    bool StartBisection(DoneFn done, void* data);
    bool StartBpfSweep(DoneFn done, void* data);

    // The level read back by the sweep and the bisection.
    int Level() const { return level_; }
    int SweepValue() const { return sweep_value_; }
    int TrialValue() const { return trial_; }
    int Evaluations() const { return evaluations_; }

protected:
    int StepOther(int state, bool& progress) override;
    int FirstStateOf(int job_kind) override;

private:
    void SetFrames(std::initializer_list<std::array<int, 2>> frames);
    int StepSweep();
    int StepTable();
    int StepSend();
    int StepReply();
    int StepWait(bool& progress);
    int EvaluateSweep();
    int StepBisection();
    int EvaluateBisection();
    // Writes a value into the document and the second image at the adjustment address.
    static void WriteAdjustValue(int value);

    // Commands and values of the next frames (only the first `frame_count_` are sent).
    std::array<int, 3> commands_{};
    std::array<int, 3> values_{};
    int frame_count_ = 0;
    uint8_t* reply_ = nullptr;
    bool pending_ = false;
    std::vector<AdjustCommandRec> table_;
    size_t table_cursor_ = 0;
    cmcTick own_tick_;
    // Sweep.
    int sweep_min_ = 0, sweep_max_ = 0, sweep_step_ = 1, sweep_value_ = 0;
    bool first_wait_ = true;
    bool set_phase_ = true;
    uint8_t level_ = 0;
    // Bisection.
    int trial_ = 0;
    int evaluations_ = 0;
    int closest_value_ = 0;
    int closest_distance_ = 0;
    bool final_set_ = false;
};
