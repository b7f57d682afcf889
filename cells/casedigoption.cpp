// NXDN digital option cells: received-ID display, trunking subscriber timers, beeps and
// ringers, protocol wait timers, call log, talk-back, ANI, over-the-air alias texts,
// encryption options and the expert values; the unit-ID modes of NXDN and VEXA with the VEXA
// options and the beeps that every bank record keeps. All but the bank beeps edit the document
// image directly.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellops.h"
#include "cells/cellvocab.h"
#include "cells/editdecimal.h"
#include "cells/editint.h"
#include "cells/editpick.h"
#include "cells/fieldtable.h"
#include "cells/ringervalue.h"
#include "cells/spreadvalue.h"
#include "common/cmcEeprom.h"
#include "common/cmcGTex.h"
#include "common/fontcolor.h"
#include "image/datCh.h"
#include "image/radiotext.h"

namespace cells {

namespace {

constexpr const char* kOnOffI = "GI_Sheet_Sel_Misc_OnOff_I";
constexpr const char* kBeepList = "GI_Sheet_Sel_RxC_Beep";
constexpr const char* kLoneWorkerType = "GI_Sheet_Sel_LoneWorkerType";
constexpr const char* kUnitIdMode = "GI_Sheet_Sel_Dig_Option_UnitID";

constexpr int kTalkBackByte = 116408;  // bit 7 call log, bit 6 talk-back on, bit 5 call type, bit 4 reset
constexpr int kTalkBackTimer = 116409;
constexpr int kAniByte = 116398;       // bit 3 talk-back ID display, bit 0 call type (high bit)
constexpr int kOaaByte = 134958;       // bit 7 OAA transmit
constexpr int kDelayedHeader = 121464;
constexpr int kUnitIdModes = 2060;     // bit 7 NXDN automatic, bit 6 VEXA automatic
constexpr int kRingBackTimer = 116370;
constexpr int kRingBackByte = 121481;  // bit 7 ring-back on

// ---- Segment texts of the image ----

void EmergencyText(CellFrame& f) { EditImageSegText(f, 109876); }

void AnalogTalkBackText(CellFrame& f) {
    EditImageSegText(f, 116412);
    if (ImageBit(f, kAniByte, 3).value_or(1) == 0 || ImageBit(f, kTalkBackByte, 6).value_or(1) == 0) Greyed(f);
}

// The alias text to send: an all-blank text draws the blank message instead.
void OaaText(CellFrame& f) {
    constexpr int kOffset = 2118;
    EditImageSegText(f, kOffset);
    if (f.Image == nullptr || f.Image->Size() < kOffset + 8) return;
    if (f.Drawing() && IsBlankText(f.Image->Bytes() + kOffset, 8)) {
        f.Capsule.Text = LookupText("GI_Mess_OAA_TxText_Blank");
        SetFontColour(f, clSilver);
    }
    if (ImageBit(f, kOaaByte, 7).value_or(1) == 0) Greyed(f);
}

// ---- Beeps ----

// A beep whose list value is the 4-bit beep number plus 100 when a range bit elsewhere is set.
struct RangedBeep {
    int nibble_byte;
    int nibble;  // 0 low, 1 high
    int range_byte;
    int range_bit;
};

void EditRangedBeep(CellFrame& f, const RangedBeep& b) {
    const std::optional<int> beep = ImageNibble(f, b.nibble_byte, b.nibble);
    const std::optional<int> range = ImageBit(f, b.range_byte, b.range_bit);
    if (!beep || !range) return;
    int32_t value = *beep + 100 * *range;
    if (EditListPickFlex0(f.Capsule, kBeepList, &value, &f.Result) != 1 || value < 0) return;
    SetImageBit(f, b.range_byte, b.range_bit, ((value / 100) & 1) != 0);
    SetImageNibble(f, b.nibble_byte, b.nibble, (value % 100) & 15);
}

void TrunkReceiveBeep(CellFrame& f) { EditRangedBeep(f, RangedBeep{116389, 1, 116382, 0}); }
void ConfigBeep(CellFrame& f) { EditRangedBeep(f, RangedBeep{116384, 0, 116382, 1}); }
void GroupRinger(CellFrame& f) { EditRingerValue(f, RingerPlace{116383, 2, 116389, 116428}); }

// The emergency beep has no range bit: a pick from the upper range keeps its beep number.
int PickBeepWithoutRange(CellFrame& f, const FieldRow& row, int32_t* value) {
    const int result = EditListPickFlex0(f.Capsule, row.list, value, &f.Result);
    if (result == 1) *value = (std::max(*value, 0) % 100) & 15;
    return result;
}

// ---- Call type ----

// The list value is (116398 bit 0) x 2 + (116408 bit 5).
constexpr BitSpot kCallTypeSpots[] = {{kTalkBackByte, 5}, {kAniByte, 0}};

void CallTypeMode(CellFrame& f) {
    int32_t value = 0;
    if (PickSpread(f, "GI_Sheet_Sel_Dig_Option_CallType", kCallTypeSpots, &value))
        NotifyMemoryChannelWindow(f.Capsule);
}

// ---- Timers ----

// The group pre-length is kept in 10 ms units and shown in milliseconds, stepped by 10.
int PreLength(CellFrame& f, const FieldRow&, int32_t* value) {
    int32_t shown = *value * 10;
    const int result = EditWrappedInt(f.Capsule, &shown, 0, 2550, 0, 10, std::nullopt, true, false, &f.Result);
    *value = shown / 10;
    return result;
}

// The trunking wait timers are never 0: a 0 in the image becomes 1 before anything is shown.
int NeverZeroTimer(CellFrame& f, const FieldRow& row, int32_t* value) {
    if (*value == 0) {
        *value = 1;
        WriteFieldPlace(f, row.place, 1);
    }
    return EditScaledDecimal(f.Capsule, value, row.units, 0, 255, row.zero_off, 0, &f.Result);
}

// Talk-back is on exactly while its timer is not 0.
void KeepTalkBackOn(CellFrame& f, const FieldRow&, int32_t value) { SetImageBit(f, kTalkBackByte, 6, value != 0); }
// Ring-back likewise.
void KeepRingBackOn(CellFrame& f, const FieldRow&, int32_t value) { SetImageBit(f, kRingBackByte, 7, value != 0); }

// These two write a second byte, so they run through the field runner as own cases (the
// table's rows touch only their own places).
const FieldRow kTalkBackTimerRow = Row(CL_Digi_Option_TalkBackTimer, Byte(kTalkBackTimer))
                                       .Timer(10, true, 0, 255)
                                       .OnChange(&KeepTalkBackOn)
                                       .RefreshAlways();
const FieldRow kRingBackRow =
    Row(CL_VEXA_Op_AtbRingBack, Byte(kRingBackTimer)).Timer(1, true).OnChange(&KeepRingBackOn).RefreshAlways();

void TalkBackTimer(CellFrame& f) { RunFieldRow(f, kTalkBackTimerRow); }
void RingBackTimer(CellFrame& f) { RunFieldRow(f, kRingBackRow); }

bool NoDelayedHeader(const CellFrame& f) { return ImageBe16(f, kDelayedHeader).value_or(1) == 0; }

// ---- Unit IDs ----

// A cell of a unit-ID mode pair: the global ID applies while the mode is not automatic, the
// block while it is.
struct UnitIdCell {
    int cell_id;
    int mode_bit;
    bool applies_when_automatic;
};

constexpr UnitIdCell kUnitIdCells[] = {
    {CL_Digi_Config_Global_Edit, 7, false},
    {CL_Digi_Config_Global_Auto, 7, true},
    {CL_VEXA_Op_Global_Edit, 6, false},
    {CL_VEXA_Op_Global_Auto, 6, true},
};

// "---" in silver while drawn; true when the cell of the pair does not apply.
bool UnitIdCellNotApplicable(CellFrame& f, int cell_id) {
    for (const UnitIdCell& c : kUnitIdCells) {
        if (c.cell_id != cell_id) continue;
        const bool automatic = ImageBit(f, kUnitIdModes, c.mode_bit).value_or(0) != 0;
        if (automatic == c.applies_when_automatic) return false;
        NotApplicable(f, NaForm{NaText::Dashes3, false, true});
        return true;
    }
    return false;
}

// EditInt on the row's range; the NXDN global ID reaches up to UnitIdMax.
int UnitIdPairInt(CellFrame& f, const FieldRow& row, int32_t* value) {
    if (UnitIdCellNotApplicable(f, row.cell_id)) return 0;
    const int hi = row.cell_id == CL_Digi_Config_Global_Edit ? std::max(1, f.UnitIdMax) : row.hi;
    return EditInt(f.Capsule, value, row.lo, hi, &f.Result);
}

// The range of IDs of the chosen block.
template <int kBlockSize>
int ShowBlockRange(CellFrame& f, const FieldRow&, int32_t* value) {
    char text[48];
    const long first = static_cast<long>(*value) * kBlockSize;
    std::snprintf(text, sizeof text, "%ld - %ld", first + 1, first + kBlockSize);
    f.Capsule.Text = text;
    return 0;
}

constexpr FieldRow UnitIdPair(int id, FieldPlace place, int lo, int hi) {
    return Row(id, place).Int(lo, hi).Custom(&UnitIdPairInt).Notify().RefreshAlways();
}
constexpr FieldRow BlockRange(int id, int offset, int mode_bit, FieldEditFn show) {
    return Row(id, Byte(offset)).Custom(show).NotApplicableWhen(
        FieldNa{WhenBitClear(kUnitIdModes, mode_bit), NaText::Dashes3, false, false, true});
}

// ---- Bank beeps ----

// The value of bank 0's record; a change goes into every bank, LTR and VEXA alike.
void BankBeep(CellFrame& f, int vexa_bit, int32_t datChFields::*ltr_beep) {
    if (f.Image == nullptr) return;
    datCh first(f.Image);
    first.Decode(kKindBankOp, 0);
    int32_t value = (first.VexaBits >> vexa_bit) & 1;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Misc_OnOff", &value, &f.Result) != 1) return;
    const bool on = value != 0;
    for (int bank = 0; bank < 8; ++bank) {
        datCh r(f.Image);
        r.Decode(kKindBankOp, bank);
        r.VexaBits = on ? (r.VexaBits | (1 << vexa_bit)) : (r.VexaBits & ~(1 << vexa_bit));
        if (ltr_beep != nullptr) r.*ltr_beep = on ? 1 : 0;
        r.StoreAndReload();
    }
}

void HandshakeBeep(CellFrame& f) { BankBeep(f, 0, &datChFields::LtrBeepHandShake); }
void TransmitErrorBeep(CellFrame& f) { BankBeep(f, 1, nullptr); }
void ReceiveBeep(CellFrame& f) { BankBeep(f, 2, &datChFields::LtrBeepOnRx); }

// ---- Rows ----

constexpr FieldRow Wait50ms(int id, int offset, int hi) { return Row(id, Byte(offset)).Timer(20, false, 0, hi); }
constexpr FieldRow TalkBackLook(FieldRow row) { return row.GreyUnless(kTalkBackByte, 6); }
constexpr FieldRow NeverZero(int id, int offset, int units) {
    return Row(id, Byte(offset)).Timer(units, true).Custom(&NeverZeroTimer);
}

const FieldRow kDigitalOptionRows[] = {
    // Received-ID display, individual and group calls
    Row(CL_Digi_Ind_Op_Disp_RecieveUId, Bit(116382, 5)).Pick(kOnOffI),
    Row(CL_Digi_Grp_Op_Pre_Len, Byte(116371)).Custom(&PreLength),
    Row(CL_Digi_Grp_Op_Disp_Mode, Bit(116383, 6)).OnOff(),
    Row(CL_Digi_Grp_Op_Disp_Recieve, Bit(116383, 5)).OnOff(),
    Row(CL_Digi_Grp_Op_Disp_RecieveUId, Bit(116383, 3)).OnOff(),
    Row(CL_Digi_Grp_Op_Disp_Timer, Byte(116372)).Timer(10),
    Row(CL_Digi_Grp_Op_Disp_Ptt, Bit(116383, 4)).OnOff(),
    // Trunking subscriber timers
    NeverZero(CL_Digi_Trunk_SU_Busy_Wait, 116390, 1),
    NeverZero(CL_Digi_Trunk_SU_Grp_Wait, 116391, 10),
    NeverZero(CL_Digi_Trunk_SU_RAccess_Timer, 116392, 10),
    Row(CL_Digi_Trunk_SU_RAccess_Retry, Byte(116393)).Int(0, 255),
    // Configuration
    Row(CL_Digi_Config_SS_Wait, Byte(116373)).Timer(100),
    Wait50ms(CL_Digi_Config_FSSP_Wait, 116385, 100),
    Wait50ms(CL_Digi_Config_T_ACK_Wait, 116386, 20),
    Wait50ms(CL_Digi_Config_T_LONG_Wait, 116387, 100),
    Wait50ms(CL_Digi_Config_T_SHORT_Wait, 116388, 10),
    Row(CL_Digi_Config_Emer_Beep, Bits(106722, 3, 0)).Pick(kBeepList).Custom(&PickBeepWithoutRange),
    Row(CL_Digi_Config_ID_Disp, Bit(106722, 4)).OnOff(),
    Row(CL_Digi_Config_BeepRepeatTimer, Byte(116395)).Decimal(0, 3, 0, 60),
    Row(CL_Digi_Config_Ack_TX_Delay, Be16(116402)).Decimal(3, 3, 0, 60, 10),
    Row(CL_Digi_Config_Ack_RX_Wait, Be16(116404)).Decimal(3, 3, 0.01, 60, 10),
    Row(CL_Digi_Config_Attempt_No, Byte(116406)).Int(1, 15),
    Row(CL_Digi_Config_CallTypeReset, Bit(kTalkBackByte, 4)).Pick(kOnOffI).RefreshAlways(),
    Row(CL_Digi_Config_ResetTimer, Byte(116407)).Timer(1, true, 0, 60).GreyIf(kTalkBackByte, 4),
    Row(CL_Digi_Config_DecodeComparson, Bit(116384, 6)).OnOff(),
    Row(CL_Digi_Config_ColourCode_Backup, Bit(106646, 1)).Pick(kOnOffI),
    Row(CL_Digi_Config_CallIDResetonClearDown, Bit(132685, 1)).OnOff(),
    // Call log
    Row(CL_Digi_CallLog_Log, Bit(kTalkBackByte, 7)).OnOff().RefreshAlways(),
    Row(CL_Digi_CallLog_LogActType, Bits(kTalkBackByte, 3, 0))
        .Pick("GI_Sheet_Sel_Dig_CallLog_LogActType")
        .GreyUnless(kTalkBackByte, 7),
    Row(CL_Digi_Ind_Set_LogForInd, Bit(116356, 3)).OnOff().GreyUnless(kTalkBackByte, 7),
    // Talk-back
    TalkBackLook(Row(CL_Digi_Option_TalkBackRXType, Bit(116384, 4)).Pick("GI_Sheet_Sel_Dig_Talk_Back_RX_Type")),
    TalkBackLook(Row(CL_Digi_Option_TalkBackLockPTT, Bit(116384, 7)).OnOff()),
    TalkBackLook(Row(CL_Digi_Option_TalkBackBeep, Bit(kAniByte, 4)).OnOff()),
    TalkBackLook(Row(CL_Digi_Option_TalkBackIdDisplay, Bit(kAniByte, 3)).OnOff().RefreshAlways()),
    // Encryption
    Row(CL_Digi_Enc_Multi_Keys, Bit(116429, 6)).OnOff(),
    Row(CL_Digi_ScramEncSetting_FastUnmute, Bit(116429, 7)).OnOff(),
    // ANI
    Row(CL_Digi_ANI_PreDisplayTimer, Byte(116399)).Timer(10, true),
    Row(CL_Digi_ANI_PostDisplayTimer, Byte(116400)).Timer(10, true),
    Row(CL_Digi_ANI_CurtRinger, Bit(kAniByte, 7)).OnOff(),
    Row(CL_Digi_ANI_OverRinger, Bit(kAniByte, 6)).OnOff(),
    Row(CL_Digi_ANI_TX_RTTBeep, Bit(kAniByte, 5)).OnOff(),
    Row(CL_Digi_Op_Ani_Disp_Mode, Bit(132683, 6)).OnOff(),
    Row(CL_Digi_Op_Ani_Disp_Recieve, Bit(132683, 5)).OnOff(),
    Row(CL_Digi_Op_Ani_Disp_RecieveUId, Bit(132683, 3)).OnOff(),
    Row(CL_Digi_Op_Ani_Disp_Timer, Byte(132672)).Timer(10),
    Row(CL_Digi_Op_Ani_Disp_Ptt, Bit(132683, 4)).OnOff(),
    // Over-the-air alias
    Row(CL_Digi_Opt_OAA_TX, Bit(kOaaByte, 7)).OnOff().RefreshAlways(),
    Row(CL_Digi_Opt_OAA_LstOvrwrt, Bit(kOaaByte, 5)).OnOff(),
    Row(CL_Digi_Opt_OAA_RXTxtPrio, Bit(kOaaByte, 6)).Pick("GI_Sheet_Sel_OAA_RX_TxtPrio"),
    Row(CL_Digi_Opt_OAA_RXBkup, Bit(kOaaByte, 4)).Pick(kOnOffI),
    // Expert values
    Row(CL_Digi_Expert_FS38_Attack, Byte(121440)).Int(1, 255),
    Row(CL_Digi_Expert_FS20_Attack, Byte(121441)).Int(1, 255),
    Row(CL_Digi_Expert_N5_BitError, Byte(121442)).Int(1, 20),
    Row(CL_Digi_Expert_N6_BitError, Byte(121443)).Int(1, 38),
    Row(CL_Digi_Expert_N7_BitError, Byte(121444)).Int(1, 20),
    Row(CL_Digi_Expert_N7_Counter, Byte(121445)).Int(1, 255),
    Row(CL_Digi_Expert_N5_Counter, Byte(121446)).Int(1, 255),
    Row(CL_Digi_Expert_Resync_Counter, SignedByte(121447)).Int(-96, 96),
    Row(CL_Digi_Expert_LET, Byte(121448)).Timer(1000, false, 1, 255),
    Row(CL_Digi_Expert_Delayed_Header, Be16(kDelayedHeader)).Int(0, 15).RefreshOnChange(),
    Row(CL_Digi_Expert_Delayed_Header_OffTimer, Byte(121466)).Timer(10).Grey(When(&NoDelayedHeader)),
    Row(CL_Digi_Expert_Delayed_Header_Voice, Bit(121452, 4))
        .Pick("GI_Sheet_Sel_Misc_Enable3")
        .Grey(When(&NoDelayedHeader)),
    Row(CL_Digi_Expert_Lag_Timer, Byte(121453)).Timer(100),
    Row(CL_Digi_Expert_RAN_Det_Count, Byte(121449)).Int(1, 255),
    Row(CL_Digi_Expert_RAN_Undet_Count, Byte(121450)).Int(1, 255),
    Row(CL_Digi_Expert_TxAllCall, Bit(121452, 7)).OnOff(),
    Row(CL_Digi_Expert_RxAllCall, Bit(121452, 6)).OnOff(),
    Row(CL_Digi_Expert_Handshake_Timer, Be16(121470)).Decimal(2, 3, 0, 60),
    Row(CL_Digi_Expert_Wait_Timer_Network_Delay, Be16(121468)).Decimal(2, 3, 0, 60),
    Row(CL_Digi_Expert_Compati_StationaryDetection, Bit(121452, 1)).Pick(kLoneWorkerType),
    Row(CL_Digi_Expert_Compati_MotionDetection, Bit(121452, 2)).Pick(kLoneWorkerType),
    Row(CL_Digi_Expert_Compati_LoneWorker, Bit(121452, 3)).Pick(kLoneWorkerType),
    Row(CL_Digi_Expert_Compati_LoLevelEnc, Bit(121452, 0)).Pick(kLoneWorkerType),
    Row(CL_Digi_Expert_PowerDown, Byte(121451)).Timer(100),
    // Unit IDs
    Row(CL_Digi_Config_Unit_ID, Bit(kUnitIdModes, 7)).Pick(kUnitIdMode).Notify().RefreshAlways(),
    UnitIdPair(CL_Digi_Config_Global_Edit, Be16(2050), 1, 1),
    UnitIdPair(CL_Digi_Config_Global_Auto, Byte(2056), 0, 5),
    BlockRange(CL_Digi_Config_Global_ID_Auto_Range, 2056, 7, &ShowBlockRange<10000>),
    Row(CL_VEXA_Op_Unit_ID, Bit(kUnitIdModes, 6)).Pick(kUnitIdMode).Notify().RefreshAlways(),
    UnitIdPair(CL_VEXA_Op_Global_Edit, Be16(2052), 1, 2000),
    UnitIdPair(CL_VEXA_Op_Global_Auto, Byte(2057), 0, 1),
    BlockRange(CL_VEXA_Op_Global_ID_Auto_Range, 2057, 6, &ShowBlockRange<1000>),
    // VEXA options
    Row(CL_VEXA_Op_Tim_FadeTimer, Byte(121480)).Timer(10),
    Row(CL_VEXA_Op_AtbRingBackTxWaitTimer, Byte(116420)).Timer(1, true).GreyUnless(kRingBackByte, 7).RefreshAlways(),
};

}  // namespace

void RegisterDigitalOptionCases() {
    RegisterFieldRows(kDigitalOptionRows);
    RegisterCellCase(CL_Digi_Trunk_SU_ReceiveBeep, &TrunkReceiveBeep);
    RegisterCellCase(CL_Digi_Config_Beep, &ConfigBeep);
    RegisterCellCase(CL_Digi_Config_BeepG, &GroupRinger);
    RegisterCellCase(CL_Digi_Config_Emer_Text, &EmergencyText);
    RegisterCellCase(CL_Digi_Config_CallTypeMode, &CallTypeMode);
    RegisterCellCase(CL_Digi_Option_TalkBackTimer, &TalkBackTimer);
    RegisterCellCase(CL_Digi_Option_AnalogTalkBackText, &AnalogTalkBackText);
    RegisterCellCase(CL_Digi_Opt_OAA_TX_Text, &OaaText);
    RegisterCellCase(CL_VEXA_Op_AtbRingBack, &RingBackTimer);
    RegisterCellCase(CL_VEXA_Op_BeepHandShake, &HandshakeBeep);
    RegisterCellCase(CL_VEXA_Op_TxErrBeep, &TransmitErrorBeep);
    RegisterCellCase(CL_VEXA_Op_BeepOnRx, &ReceiveBeep);
}

}  // namespace cells
