// MSK signalling cells: the address plan (the entry count of the data-signalling address
// table splits the 12-bit addresses into individual and group ones), the eight ID groups
// (kind 17), the status and short-text messages (kinds 18, 19), timing, configuration and the
// Presl block. Out-of-plan addresses are stored and marked, never refused.
#include <cstdio>
#include <string>

#include "cells/casesignal.h"
#include "cells/cellvocab.h"
#include "cells/editcode.h"
#include "cells/editint.h"
#include "cells/fieldtable.h"
#include "common/cmcGTex.h"
#include "image/imageops.h"

namespace cells {

namespace {

constexpr const char* kOnOff2 = "GI_Sheet_Sel_Misc_OnOff2";
constexpr const char* kEnable = "GI_Sheet_Sel_Misc_Enable3";
constexpr const char* kNoEdit = "GI_Sheet_Sel_MSK_NoEdit";
constexpr int kLastAddress = 4095;

int Count(const CellFrame& f) { return f.TolqAdr.EntryCount; }

// An address: four digits with leading zeros, 0..4095 (a typed value is clamped).
int EditAddressDigits(CellFrame& f, int32_t* value) {
    return EditZeroFilledNumber(f.Capsule, value, 4, 0, kLastAddress, false, &f.Result);
}
int EditAddress(CellFrame& f, const FieldRow&, int32_t* value) { return EditAddressDigits(f, value); }

// The killer address lies among the individual addresses; marked from the value before the edit.
int EditKillerAddress(CellFrame& f, const FieldRow&, int32_t* value) {
    if (*value < 0 || *value >= Count(f)) f.Capsule.MarkError = 1;
    return EditAddressDigits(f, value);
}

// The address of ID group g: group 0 individual, groups 1..7 group addresses. Marked from the
// value before the edit, the sign at the left edge.
int EditGroupAddress(CellFrame& f, const FieldRow&, int32_t* value) {
    const int count = Count(f);
    const bool inside = f.Index == 0 ? *value >= 0 && *value < count : *value >= count && *value <= kLastAddress;
    if (!inside) {
        f.Capsule.MarkError = 1;
        f.Capsule.MarkPos = 1;
    }
    return EditAddressDigits(f, value);
}

// A fixed base ID must be an individual address; marked from the value after the edit.
void MarkFixedBaseId(CellFrame& f, const FieldRow&, int32_t value) {
    if (value >= Count(f)) f.Capsule.MarkError = 1;
}

int EditHex4(CellFrame& f, const FieldRow&, int32_t* value) { return EditHexDigits(f.Capsule, value, 4, &f.Result); }

constexpr FieldRow Tenths(int id, int offset, double lo) {
    return Row(id, Byte(offset)).Decimal(2, 2, lo, 2.55);
}

const FieldRow kMskRows[] = {
    Row(CL_Msk_AdrRange_Common, Be16(110587)).Custom(&EditAddress),
    Row(CL_Msk_AdrRange_CountryCode, Byte(2116)).Pick("GI_Sheet_Sel_MSK_Country_Code"),
    Row(CL_Msk_AdrRange_Killer, Be16(110589)).Custom(&EditKillerAddress),

    Row(CL_Msk_IdGroup_Adr, RecordField(&datChFields::MskAdr)).Custom(&EditGroupAddress),
    Row(CL_Msk_IdGroup_Alert, FieldPlace{}),      // no alert types in this model: nothing shown
    Row(CL_Msk_IdGroup_Vibration, FieldPlace{}),  // no vibration patterns in this model
    Row(CL_Msk_IdGroup_Bell, RecordField(&datChFields::MskBell)).Pick("GI_Sheet_Sel_Msk_IdGroup_Bell"),
    Row(CL_Msk_IdGroup_SFunc, RecordField(&datChFields::MskSFunc)).Pick(kOnOff2),
    Row(CL_Msk_Msg_ShortTxtTxMsg_Sel, RecordField(&datChFields::StTxMsg)).Pick(kOnOff2),

    Row(CL_Msk_TimingErr_NA, Byte(110593)).Int(1, 8),
    Row(CL_Msk_TimingErr_NM, Byte(110594)).Int(1, 8),
    Row(CL_Msk_TimingErr_NR, Byte(110595)).Int(1, 8),
    Tenths(CL_Msk_TimingErr_TAC, 110597, 0.01),
    Tenths(CL_Msk_TimingErr_LetAck, 110601, 0),
    Tenths(CL_Msk_TimingErr_LetCall, 110602, 0),
    Row(CL_Msk_TimingErr_BusyCheck, Byte(110603)).Int(0, 255),

    Row(CL_Msk_Cfg_Enc_PttCall, Bit(110620, 7)).Pick(kEnable),
    Row(CL_Msk_Cfg_Enc_PreEmphasis, Bit(110620, 6)).Pick("GI_Sheet_Sel_Msk_PreEmphasis"),
    Row(CL_Msk_Cfg_Dec_MuteMskTone, Bit(110620, 5)).OnOff(),
    Row(CL_Msk_Cfg_Enc_PttSideTone, Bit(110620, 2)).Pick("GI_Sheet_Sel_Msk_PttSideTone"),
    Row(CL_Msk_Cfg_Gps_Sentence, Bits(110620, 1, 0)).Pick("GI_Sheet_Sel_Msk_GpsSentence"),
    Row(CL_Msk_Cfg_Enc_SyncvWord, Be16(110613)).Custom(&EditHex4),
    Row(CL_Msk_Cfg_Dec_ANI_Disp_Timer, Byte(110615)).Timer(10),
    Row(CL_Msk_Cfg_Dec_BeepRepeatTimer, Byte(110616)).Decimal(0, 3, 0, 60),
    Row(CL_Msk_Cfg_Dec_ANI_Disp, Bits(110622, 5, 4)).Pick("GI_Sheet_Sel_Msk_ANI_Disp"),
    Row(CL_Msk_Cfg_Etc_PttEnableAtConnect, Bit(110622, 7)).Pick(kEnable),
    Row(CL_Msk_Cfg_Status_FixBaseId, Be16(110609)).Custom(&EditAddress).After(&MarkFixedBaseId),
    Row(CL_Msk_Cfg_Status_Send_On, Bit(110621, 1)).Pick(kEnable),
    Row(CL_Msk_Cfg_Status_Send_Off, Bit(110621, 0)).Pick(kEnable),
    Row(CL_Msk_Cfg_Status_Send_PrioA, Bit(106645, 6)).Pick(kEnable),
    Row(CL_Msk_Cfg_Gps_FixBaseId, Be16(110611)).Custom(&EditAddress).After(&MarkFixedBaseId),
    Row(CL_Msk_Cfg_Gps_Send_Emer, Bit(110621, 7)).Pick(kEnable),
    Row(CL_Msk_Cfg_Gps_Send_Base, Bit(110621, 6)).Pick(kEnable),
    Row(CL_Msk_Cfg_Gps_Send_Sdm, Bit(110621, 5)).Pick(kEnable),
    Row(CL_Msk_Cfg_Gps_Send_Logoff, Bit(110621, 4)).Pick(kEnable),
    Row(CL_Msk_Cfg_Gps_Send_Status, Bit(110621, 3)).Pick(kEnable),
    Row(CL_Msk_Cfg_Gps_Send_ManDown, Bit(110621, 2)).Pick(kEnable),

    Row(CL_Msk_Presl_Own_Id, Be16(2110)).Custom(&EditAddress),
    Row(CL_Msk_Presl_Common, Be16(2114)).Custom(&EditAddress),
    Row(CL_Msk_Presl_Country, Byte(2116)).Pick("GI_Sheet_Sel_MSK_Country_Code"),
    Row(CL_Msk_Presl_Sync, Be16(109888)).Custom(&EditHex4),
    Tenths(CL_Msk_Presl_Call_Let, 109891, 0),
    Row(CL_Msk_Presl_Ptt_Side, Bits(109892, 3, 2)).Pick("GI_Sheet_Sel_Msk_PttSideTone"),
};

// "<number> <no-edit text>": the number with four digits.
std::string RangeText(int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return std::string(digits) + " " + LookupText(kNoEdit, 0);
}

// The individual addresses 0 .. count - 1: row 0 the first, row 1 the last; nothing to edit.
void IndividualRange(CellFrame& f) {
    const int count = Count(f);
    if (count <= 0) {
        f.Capsule.Text = "----";
        return;
    }
    if (f.Index == 0)
        f.Capsule.Text = RangeText(0);
    else if (f.Index == 1)
        f.Capsule.Text = RangeText(count - 1);
    else
        f.Capsule.Text = "error";
}

// The group addresses count .. 4095: row 0 edits the count (the boundary), row 1 is fixed.
void GroupRange(CellFrame& f) {
    if (f.Index == 1) {
        f.Capsule.Text = RangeText(kLastAddress);
        return;
    }
    if (f.Index != 0) return;
    int32_t count = Count(f);
    if (EditAddressDigits(f, &count) != 1) return;
    f.TolqAdr.EntryCount = count;
    f.TolqAdr.StoreCount();
    f.RefreshFlags |= RefreshAll;
}

// Status text row i (i >= 1): the text of the i-th status slot; row 0 shows nothing.
void StatusTextRow(CellFrame& f) {
    if (f.Index < 1) {
        f.Capsule.Text.clear();
        return;
    }
    const int slot = FindStatusSlot(f.Index, 0);
    if (slot < 0) return;
    datCh r(f.Image);
    r.Decode(kKindMskMsgStatus, slot);
    if (EditDocumentSegText(f, r.Text2) == 1) r.StoreAndReload();
}

void RecordName(CellFrame& f) { EditRecordSegText(f, f.Rec.Name); }

}  // namespace

void RegisterMskCases() {
    RegisterFieldRows(kMskRows);
    RegisterCellCase(CL_Msk_AdrRange_Individual, &IndividualRange);
    RegisterCellCase(CL_Msk_AdrRange_Group, &GroupRange);
    RegisterCellCase(CL_Msk_IdGroup_Text, &RecordName);
    RegisterCellCase(CL_Msk_Msg_ShortTxtTxMsg_1, &RecordName);
    RegisterCellCase(CL_Msk_Msg_Status_Text_List_StatusDigit, &StatusTextRow);
}

}  // namespace cells
