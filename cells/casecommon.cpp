// Common-function cells: serial-port speeds and modes, stun and revive, the automatic reset,
// inactivity, time-out and lockout timers, the voice scrambler, power save, man down, low
// battery, channel announcement, bandwidth and single options. Every value sits at a fixed
// place of the document image; all but the stun text are rows of the image-field table.
#include <span>

#include "cells/cellvocab.h"
#include "cells/fieldtable.h"
#include "common/cmcEeprom.h"
#include "common/cmcGTex.h"

namespace cells {

namespace {

constexpr const char* kOnOff_I = "GI_Sheet_Sel_Misc_OnOff_I";
constexpr const char* kSpeed = "GI_Sheet_Sel_Comm_RS232C_Speed";
constexpr const char* kMode = "GI_Sheet_Sel_Comm_RS232C_Mode";
constexpr const char* kEnable3 = "GI_Sheet_Sel_Misc_Enable3";
constexpr const char* kEnable4 = "GI_Sheet_Sel_Misc_Enable4";

constexpr int kStunFlags = 109952;
constexpr int kScrambler = 106618;
constexpr int kManDown = 106642;  // bit 2: man down on
constexpr int kLowBattery = 106741;

// The time-out reset time: 0 shows the Off text while no key is being handled.
void TotResetOffText(CellFrame& f, const FieldRow&, int32_t value) {
    if (f.Key() == kKeyNone && value == 0) f.Capsule.Text = LookupText("GI_AppInd_TimerOff");
}

const FieldRow kCommonRows[] = {
    // Serial ports: speed in bits 7..4, mode in bits 3..0 of one byte a port.
    Row(CL_Comm_RS232C_DEF_Speed, Bits(106798, 7, 4)).Pick(kSpeed),
    Row(CL_Comm_RS232C_DEF_Mode, Bits(106798, 3, 0)).Pick(kMode),
    Row(CL_Comm_RS232C_CLN_Speed, Bits(106799, 7, 4)).Pick(kSpeed),
    Row(CL_Comm_RS232C_CLN_Mode, Bits(106799, 3, 0)).Pick(kMode),
    Row(CL_Comm_RS232C_OPT_Speed, Bits(106800, 7, 4)).Pick(kSpeed),
    Row(CL_Comm_RS232C_OPT_Mode, Bits(106800, 3, 0)).Pick(kMode),
    Row(CL_Comm_RS232C_EXT_Speed, Bits(106801, 7, 4)).Pick(kSpeed),
    Row(CL_Comm_RS232C_EXT_Mode, Bits(106801, 3, 0)).Pick(kMode),

    // Stun and revive.
    Row(CL_Comm_Strv_TRDataOut, Bit(kStunFlags, 7)).Pick(kOnOff_I),
    Row(CL_Comm_Strv_PSW_Inhibit, Bit(kStunFlags, 6)).Pick(kOnOff_I),
    Row(CL_Comm_Strv_LCD_OFF, Bit(kStunFlags, 5)).OnOff().RefreshAlways(),
    Row(CL_Comm_Strv_Text_ON, Bit(kStunFlags, 4)).OnOff(),
    Row(CL_Comm_Strv_DecAll, Bit(kStunFlags, 3)).Pick(kOnOff_I),
    Row(CL_Comm_Strv_RevAll, Bit(kStunFlags, 2)).Pick(kOnOff_I),
    Row(CL_Comm_Strv_Beep_ON, Bit(kStunFlags, 1)).OnOff(),
    Row(CL_Comm_Strv_LCD_OFF_Timer, Byte(109953)).Timer(10).GreyUnless(kStunFlags, 5),
    Row(CL_Comm_Strv_Stun_Type, Bits(109954, 3, 0)).Pick("GI_Sheet_Sel_Comm_Stun_Type"),

    // Timers, time-out and lockout.
    Row(CL_Comm_Tot_Timer, Byte(106669)).MinSec(5, 1200, 5),
    Row(CL_Comm_Tot_PenaltyTimer, Byte(106670)).Timer(1, true),
    Row(CL_Comm_LockoutPenaltyTimer, Byte(106671)).Timer(1, true),
    Row(CL_Comm_AtResetTimer_A, Byte(106673)).Timer(1, true),
    Row(CL_Comm_AtResetTimer_B, Byte(106674)).Timer(1, true),
    Row(CL_Comm_InactiveTimer, Byte(106675)).Timer(1),
    Row(CL_Comm_Tot_Reset, Byte(106718)).Decimal(0, 3, 0.0, 15.0).After(&TotResetOffText),
    // The two ID-out cells share one bit.
    Row(CL_Comm_Tot_ID_Out, Bit(106644, 5)).OnOff(),
    Row(CL_Comm_Tot_Dtmf_ID_Out, Bit(106644, 5)).OnOff(),
    Row(CL_Comm_Tot_Beep, Bit(106644, 4)).OnOff(),
    Row(CL_Comm_LockoutOverride, Bit(106646, 6)).OnOff(),

    // Scrambler: the type greys the other three.
    Row(CL_Comm_Scrm_Type, Bit(kScrambler, 3)).Pick("GI_Sheet_Sel_Comm_Scrm_Type").RefreshOnChange(),
    Row(CL_Comm_Scrm_SyncCapture, Bits(kScrambler, 7, 6))
        .Pick("GI_Sheet_Sel_Comm_Scrm_SyncCapture")
        .GreyIf(kScrambler, 3),
    Row(CL_Comm_Scrm_TStartTiming, Bits(kScrambler, 5, 4))
        .Pick("GI_Sheet_Sel_Comm_Scrm_ToneStartTiming")
        .GreyIf(kScrambler, 3),
    Row(CL_Comm_Scrm_GroupCode, Bits(kScrambler, 1, 0)).Pick("GI_Sheet_Sel_Comm_Scrm_GroupCode").GreyIf(kScrambler, 3),

    // Power save, man down and low battery.
    Row(CL_Comm_PwrSave_Timer1, Byte(106713)).Timer(10),
    Row(CL_Comm_PwrSave_Timer2, Byte(106714)).Timer(1),
    Row(CL_Comm_ManDown_ON, Bit(kManDown, 2)).OnOff().RefreshOnChange(),
    Row(CL_Comm_ManDown_Timer, Byte(106715)).Timer(1).GreyUnless(kManDown, 2),
    Row(CL_Comm_ManDown_TS1, Byte(110598)).Timer(10).GreyUnless(kManDown, 2),
    Row(CL_Comm_ManDown_TS2, Byte(110599)).Timer(10).GreyUnless(kManDown, 2),
    Row(CL_Comm_ManDown_TS3, Byte(110600)).Timer(10).GreyUnless(kManDown, 2),
    Row(CL_Comm_ManDown_Sairen, Bit(106643, 7)).Pick("GI_Sheet_Sel_Comm_Sairen").GreyUnless(kManDown, 2),
    Row(CL_Comm_ManDown_ReCycle, Byte(110596)).Int(1, 8).GreyUnless(kManDown, 2),
    Row(CL_Comm_LowBatt1, Bit(kLowBattery, 5)).OnOff().RefreshOnChange(),
    Row(CL_Comm_LowBatt2, Bit(kLowBattery, 4)).OnOff().RefreshOnChange(),
    Row(CL_Comm_LowBatt1_TX_End, Bit(kLowBattery, 7)).OnOff(),
    Row(CL_Comm_LowBatt2_TX_End, Bit(kLowBattery, 6)).OnOff(),
    Row(CL_Comm_LowBatt1_Periods, Byte(106742)).Timer(1, true).GreyUnless(kLowBattery, 5),
    Row(CL_Comm_LowBatt2_Periods, Byte(106743)).Timer(1, true).GreyUnless(kLowBattery, 4),
    Row(CL_Comm_Forced_RfPow_L1_When_LowBatt, Bit(106806, 0)).Pick(kOnOff_I),

    // Announcement, bandwidth and other options.
    Row(CL_Comm_ChAnnounceOnOff, Bit(72167, 2)).Pick(kEnable4),
    Row(CL_Comm_ChAnnounceSet, Bit(106734, 6)).Pick(kEnable4),
    Row(CL_Comm_Wide, Bit(106646, 7)).Pick("GI_Sheet_Sel_Comm_Wide"),
    Row(CL_Comm_Middle, Bit(106734, 7)).Pick("GI_Sheet_Sel_Comm_Middle"),
    Row(CL_Comm_FNarrow, Bit(72168, 5)).OnOff(),
    Row(CL_Comm_FNarrow_Change, Bit(106734, 4)).Pick(kEnable3),
    Row(CL_Comm_Sql_Tight_Ofs, Byte(106738)).LevelPick("GI_Sheet_Sel_SetM_SqlLev"),
    Row(CL_Comm_Demph_Setting, Bits(106733, 1, 0)).Pick("GI_Sheet_Sel_DemphSetting"),
    Row(CL_Comm_DTMFDec_InputSet, Bit(kManDown, 4)).Pick("GI_Sheet_Sel_DTMFDecInputSet"),
    Row(CL_Comm_AutoTx_MicSel, Bit(106739, 2)).Pick("GI_Sheet_Sel_AutoTx_MicSel"),
    Row(CL_Comm_Escalating_Alarms, Bit(106745, 2)).Pick(kEnable3),
    Row(CL_Comm_TRDataOut, Bit(106644, 2)).OnOff(),
    Row(CL_Comm_Tactical, Bit(106721, 6)).OnOff(),
    Row(CL_Comm_PwrOnPassword, Bit(106646, 5)).OnOff(),
    Row(CL_Comm_SetModeAccess, Bit(106644, 3)).OnOff(),
};

// The stun text: 8 segment characters at 109944; the editor writes the bytes.
void StunText(CellFrame& f) {
    constexpr int kStunText = 109944;
    if (f.Image == nullptr || f.Image->Size() < kStunText + 8) return;
    EditDocumentSegText(f, std::span<uint8_t>(f.Image->Bytes() + kStunText, 8));
}

}  // namespace

void RegisterCommonFunctionCases() {
    RegisterFieldRows(kCommonRows);
    RegisterCellCase(CL_Comm_Strv_Text, &StunText);
}

}  // namespace cells
