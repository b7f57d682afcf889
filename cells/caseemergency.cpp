// Emergency cells: the man-down, lone-worker, stationary- and motion-detection alarms with
// their timers and pre-alarms, the emergency text, alert level, squelch and microphone gain,
// the emergency timers, and the emergency signals of each signalling system (5-tone codes,
// TOLQ codes and destination, NXDN call type and acknowledgements). Every cell edits the
// document image directly.
#include <optional>

#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/editdecimal.h"
#include "cells/editint.h"
#include "cells/editpick.h"
#include "cells/editref.h"
#include "cells/fieldtable.h"
#include "common/cmcGTex.h"
#include "image/datCh.h"
#include "image/imageops.h"

namespace cells {

namespace {

constexpr const char* kEnable4 = "GI_Sheet_Sel_Misc_Enable4";
constexpr const char* kSensLevel = "GI_Sheet_Sel_SetM_SensLev10";
constexpr const char* kTolqCode = "GI_Sheet_Sel_TOLQ_EmgCode";

constexpr int kManDownOn = 106642;   // bit 2
constexpr int kLoneWorkerOn = 72168;  // bit 6
constexpr int kLoneWorkerTimeout = 109898;
constexpr int kStationaryTimeout = 109932;
constexpr int kShakeTimer = 109908;
constexpr int kSignalByte = 109921;  // bit 7 emergency code enabled

bool ByteIsZero(const CellFrame& f, int offset) { return ImageByte(f, offset).value_or(1) == 0; }
bool NoLoneWorkerTimeout(const CellFrame& f) { return ByteIsZero(f, kLoneWorkerTimeout); }
bool NoStationaryTimeout(const CellFrame& f) { return ByteIsZero(f, kStationaryTimeout); }
bool NoShakeTimer(const CellFrame& f) { return ByteIsZero(f, kShakeTimer); }

// The shake timer is kept in 0.1 s steps of 0.5 s (a multiple of 5) and edited in half seconds.
int ShakeTimer(CellFrame& f, const FieldRow&, int32_t* value) {
    int32_t halves = *value / 5;
    const int result = EditScaledDecimal(f.Capsule, &halves, 2, 0, 20, true, 0, &f.Result);
    *value = halves * 5;
    return result;
}

// Printed and evaluated (no grid), a repeat cycle of 0 reads as infinite; while a key is
// handled it stays the number.
void InfiniteWithoutGrid(CellFrame& f, const FieldRow&, int32_t value) {
    if (value == 0 && f.Capsule.Grid.isNull()) f.Capsule.Text = LookupText("GI_AppInd_CounterInfinite");
}

// A 5-tone emergency code: bits 0..14 of the word are a one-based call-list reference (0 off);
// bit 15 (the long-code switch) is kept.
int FiveToneCode(CellFrame& f, const FieldRow&, int32_t* value) {
    if (f.Image == nullptr) return 0;
    int32_t reference = *value & 0x7FFF;
    const int result = EditCallListRefOrOff(f.Capsule, *f.Image, "5T_1BaseOFF", &reference, &f.Result);
    *value = (*value & 0x8000) | (reference & 0x7FFF);
    return result;
}

// A reference past the end of the call list is marked.
void MarkPastCallList(CellFrame& f, const FieldRow&, int32_t value) {
    if ((value & 0x7FFF) > GetListCount(kKindCallList)) f.Capsule.MarkError = 1;
}

int TolqCode(CellFrame& f, const FieldRow& row, int32_t* value) {
    return EditListTyped(f.Capsule, row.list, Flex1, value, &f.Result);
}

int DestinationId(CellFrame& f, const FieldRow& row, int32_t* value) {
    return EditZeroFilledNumber(f.Capsule, value, 4, row.lo, row.hi, false, &f.Result);
}

void EmergencyText(CellFrame& f) { EditImageSegText(f, 109876); }

constexpr FieldRow ManDown(FieldRow row) { return row.GreyUnless(kManDownOn, 2); }
constexpr FieldRow Seconds(int id, int offset) { return Row(id, Byte(offset)).Timer(1); }
constexpr FieldRow SecondsOrOff(int id, int offset) { return Row(id, Byte(offset)).Timer(1, true); }
constexpr FieldRow FiveTone(int id, int offset) {
    return Row(id, Be16(offset)).Custom(&FiveToneCode).GreyUnless(kSignalByte, 7).After(&MarkPastCallList);
}
constexpr FieldRow Tolq(int id, int offset) { return Row(id, Byte(offset)).Pick(kTolqCode).Custom(&TolqCode); }

const FieldRow kEmergencyRows[] = {
    // Man down
    ManDown(Seconds(CL_Emer_ManDown_PreAlarm, 109928)),
    ManDown(Row(CL_Emer_ManDown_Angle, Bits(109931, 1, 0)).Pick("GI_Sheet_Emergency_ManDownAngle")),
    ManDown(Row(CL_Emer_ManDown_WithStationary, Bit(109920, 0)).OnOff().RefreshOnChange()),
    // Lone worker
    Row(CL_Emer_LoneWorker_ONOFF, Bit(kLoneWorkerOn, 6)).OnOff().RefreshAlways(),
    Row(CL_Emer_LoneWorker_Timeout, Byte(kLoneWorkerTimeout)).Timer(1, true, 1, 255).RefreshOnChange(),
    Seconds(CL_Emer_LoneWorker_PreAlarm, 109899).Grey(When(&NoLoneWorkerTimeout)),
    Seconds(CL_Emer_LoneWorker_RepeatAlarm, 109900).GreyUnless(kLoneWorkerOn, 6),
    Row(CL_Emer_LoneWorker_Pttdelay, Byte(109901)).Timer(10).Grey(When(&NoLoneWorkerTimeout)),
    Row(CL_Emer_LoneWorker_WithStationary, Bit(109931, 2))
        .OnOff()
        .Grey(When(&NoLoneWorkerTimeout))
        .RefreshOnChange(),
    // Stationary detection
    SecondsOrOff(CL_Emer_StationaryDetection_Timeout, kStationaryTimeout).RefreshAlways(),
    Seconds(CL_Emer_StationaryDetection_PreAlarm, 109933).Grey(When(&NoStationaryTimeout)),
    // A chosen level is also both copies in 72151.
    Row(CL_Emer_StationaryDetection_level, Bits(72150, 3, 0))
        .Pick(kSensLevel)
        .Grey(When(&NoStationaryTimeout))
        .Mirror(Bits(72151, 7, 4), Bits(72151, 3, 0)),
    // Motion detection
    Row(CL_Emer_ShakeFunction_Timer, Byte(kShakeTimer)).Custom(&ShakeTimer).RefreshOnChange(),
    Seconds(CL_Emer_MotionDetect_PreAlarm, 109929).Grey(When(&NoShakeTimer)),
    Row(CL_Emer_MotionDetect_level, Bits(72150, 7, 4)).Pick(kSensLevel).Grey(When(&NoShakeTimer)),
    // Pre-alarms
    Seconds(CL_Emer_SW_PreAlerm, 109909),
    Seconds(CL_Emer_PowerOffEmer_PreAlarm, 109930),
    // Emergency settings
    Row(CL_Emer_Setting_MaxAlert, LevelCode(109914)).Pick("GI_Sheet_Sel_SetM_BeepLev"),
    Row(CL_Emer_Setting_Sql, Byte(109916)).LevelPick("GI_Sheet_Sel_SetM_SqlLev"),
    Row(CL_Emer_Setting_MicGain, Byte(109915)).LevelPick("GI_Sheet_Sel_SetM_MicGain"),
    Row(CL_Emer_Setting_RptCycle, Byte(109917)).Int(0, 255).After(&InfiniteWithoutGrid),
    Row(CL_Emer_Setting_RptCancel, Bit(109920, 7)).OnOff(),
    Row(CL_Emer_Setting_Silent, Bit(106643, 7)).Pick("GI_Sheet_Sel_Comm_Silent"),
    // Emergency timers
    Seconds(CL_Emer_Timer_Start, 109897),
    SecondsOrOff(CL_Emer_Timer_TxTone, 109903),
    SecondsOrOff(CL_Emer_Timer_AutoTx, 109904),
    SecondsOrOff(CL_Emer_Timer_RxTone, 109905),
    SecondsOrOff(CL_Emer_Timer_AutoRx, 109906),
    SecondsOrOff(CL_Emer_Timer_Idle, 109907),
    Seconds(CL_Emer_Timer_Backlight, 109902),
    // Emergency signals
    Row(CL_Emer_Signal_ScanCancel, Bit(109920, 6)).Pick("GI_Sheet_Emergency_ScanCacnel"),
    Row(CL_Emer_Signal_CodeEna, Bit(kSignalByte, 7)).Pick("GI_Sheet_Sel_Misc_Enable3").RefreshOnChange(),
    FiveTone(CL_Emer_5T_Code_Mandown, 109936),
    FiveTone(CL_Emer_5T_Code_LoneWorker, 109938),
    FiveTone(CL_Emer_5T_Code_EmerKey, 109918),
    FiveTone(CL_Emer_5T_Code_MotionDetection, 109940),
    FiveTone(CL_Emer_5T_Code_StationaryDetection, 109942),
    Tolq(CL_Emer_TOLQ_Code_Mandown, 109923),
    Tolq(CL_Emer_TOLQ_Code_LoneWorker, 109924),
    Tolq(CL_Emer_TOLQ_Code_EmerKey, 109925),
    Tolq(CL_Emer_TOLQ_Code_MotionDetection, 109934),
    Tolq(CL_Emer_TOLQ_Code_StationaryDetection, 109935),
    Row(CL_Emer_TOLQ_Dest_Id, Be16(109926)).Int(0, 4095).Custom(&DestinationId),
    Row(CL_Emer_Signal_CodeLong, Bit(109918, 7)).OnOff().GreyUnless(kSignalByte, 7),
    // The 2-tone and 5-tone decode cells share one bit.
    Row(CL_Emer_Signal_2TDec, Bit(kSignalByte, 6)).Pick(kEnable4),
    Row(CL_Emer_Signal_5TDec, Bit(kSignalByte, 6)).Pick(kEnable4),
    Row(CL_Emer_Signal_TOLQDec, Bit(kSignalByte, 5)).Pick(kEnable4),
    Row(CL_Emer_Signal_TOLQRep, Bit(kSignalByte, 4)).Pick(kEnable4),
    Row(CL_Emer_Signal_Digi_CallType, Bits(kSignalByte, 1, 0))
        .Pick("GI_Sheet_Sel_Dig_Status_CallType")
        .RefreshOnChange(),
    Row(CL_Emer_Signal_Digi_RequestAck, Bit(kSignalByte, 2)).Pick("GI_Sheet_Sel_Misc_OnOff_I"),
    Row(CL_Emer_Signal_Digi_SendAckTalkgroup, Bit(109920, 3)).OnOff(),
    Row(CL_Emer_Signal_Digi_SendAckAllCall, Bit(109920, 2)).OnOff(),
};

}  // namespace

void RegisterEmergencyCases() {
    RegisterFieldRows(kEmergencyRows);
    RegisterCellCase(CL_Emer_Setting_Emer_Text, &EmergencyText);
}

}  // namespace cells
