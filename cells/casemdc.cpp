// MDC signalling cells: five MDC systems that each pick one entry of every MDC function
// table, the five entries of each table, the radio's own MDC IDs and the status and message
// texts. Every value sits at a fixed place of the document image: the area's base plus the
// entry size times the cell's index.
#include <span>
#include <string>

#include "cells/cellvocab.h"
#include "cells/editcode.h"
#include "cells/editpick.h"
#include "cells/editrefs.h"
#include "cells/fieldtable.h"
#include "image/document.h"

namespace cells {

namespace {

// The areas: the first byte of entry 0 and the entry size.
struct MdcArea {
    // Counted from the start of the document image.
    int base;
    // Distance in bytes from one entry to the next, so a byte offset inside an entry must stay
    // below it.
    int stride;
};
// The areas lie end to end, each with five entries: 111217 + 5 * 11 = 111272, where kGeneral
// begins, and so on up to kMessage, whose end at 111812 is the start of the status texts. A
// changed base or stride would make neighbours overlap.
constexpr MdcArea kSystem{111217, 11};
constexpr MdcArea kGeneral{111272, 22};
constexpr MdcArea kPttId{111382, 6};
constexpr MdcArea kEmergency{111412, 18};
constexpr MdcArea kSelCall{111502, 6};
constexpr MdcArea kCallAlert{111532, 12};
constexpr MdcArea kRadioCheck{111592, 8};
constexpr MdcArea kStun{111632, 8};
constexpr MdcArea kRevive{111672, 8};
constexpr MdcArea kStatus{111712, 10};
constexpr MdcArea kMessage{111762, 10};
constexpr int kStatusTexts = 111812;
constexpr int kMessageTexts = 112532;
// A set is 16 texts of 8 bytes followed by 16 flag bytes: 128 + 16 = 144. Five sets take 720
// bytes, so the status texts end at 112532, where the message texts begin.
constexpr int kTextSetSize = 144;
// The own IDs lie apart from the areas above, as 16-bit words two bytes apart.
constexpr int kOwnIds = 2100;

constexpr int kEntries = 5;
// 80 texts in all, so valid text indexes run from 0 to 79.
constexpr int kTexts = 16 * kEntries;

// An index outside the areas' entries would address the next area: such a cell shows "----"
// and edits nothing.
bool EntryOutside(const CellFrame& f) { return f.Index < 0 || f.Index >= kEntries; }
bool TextOutside(const CellFrame& f) { return f.Index < 0 || f.Index >= kTexts; }
constexpr FieldNa kEntryNa{When(&EntryOutside)};
constexpr FieldNa kTextNa{When(&TextOutside)};

constexpr FieldRow EntryRow(int id, MdcArea area, FieldPlace place) {
    // Turns an offset inside the entry into an image offset; place is a copy, so the caller's
    // value is not changed. A Be16(3) field of kGeneral at index 2 lies at 111272 + 3 + 2 * 22 =
    // 111319.
    place.offset += area.base;
    return Row(id, Strided(place, area.stride)).NotApplicableWhen(kEntryNa);
}
constexpr FieldRow OnOffAt(int id, MdcArea area, int byte, int bit) {
    return EntryRow(id, area, Bit(byte, bit)).OnOff();
}
// Milliseconds in a 16-bit word, shown and typed in seconds; Space begins in-place editing.
constexpr FieldRow TimeAt(int id, MdcArea area, int byte, double lo, double hi) {
    // The limits are in seconds while the word holds milliseconds, so 1.5 s is stored as 1500. The
    // highest limit used in the table, 60 s, is 60000 and still fits in 16 bits.
    return EntryRow(id, area, Be16(byte)).Decimal(3, 3, lo, hi, 1, false);
}
// The count lives in bits 3..0 of byte 0, beside the on/off flags in the upper bits, so 15 is the
// most it can hold.
constexpr FieldRow RetriesAt(int id, MdcArea area) { return EntryRow(id, area, Bits(0, 3, 0)).Int(1, 15); }

// The system list: the chosen entry number, typed as a number or picked.
int EditSystemEntry(CellFrame& f, const FieldRow& row, int32_t* value) {
    // The option list comes from the row, which lets one editor serve all ten system cells.
    return EditListTyped(f.Capsule, row.list, Flex0, value, &f.Result);
}
constexpr FieldRow SystemAt(int id, int byte, const char* key) {
    // The list key has to be put into the row separately, because EditSystemEntry reads it from
    // there.
    FieldRow r = EntryRow(id, kSystem, Byte(byte)).Custom(&EditSystemEntry);
    r.list = key;
    return r;
}

// Own MDC ID: four hexadecimal digits; 0 is marked.
int EditOwnId(CellFrame& f, const FieldRow&, int32_t* value) { return EditHexDigits(f.Capsule, value, 4, &f.Result); }
void MarkOwnIdZero(CellFrame& f, const FieldRow&, int32_t value) {
    // A zero ID is still accepted and stored; it only gets the warning.
    if (value == 0) f.Capsule.MarkWarning = 1;
}

// Group ID: three hexadecimal digits under a fixed top digit E.
int EditGroupId(CellFrame& f, const FieldRow&, int32_t* value) {
    // The top digit is hidden from the editor. A stored 0xE123 is edited as 123, and typing 456
    // gives 0xE456.
    int32_t digits = *value & 0x0FFF;
    // Leaves *value as it was unless the edit was completed, so a word with another top digit is
    // not changed by drawing the cell.
    if (EditHexDigits(f.Capsule, &digits, 3, &f.Result) != 1) return 0;
    *value = (digits & 0x0FFF) | 0xE000;
    return 1;
}

// Byte numbers count from the start of an entry. Many rows share a byte, such as byte 0 of
// kGeneral with flags in bits 7 to 5 and a pick in bits 3..0, so a new row must use bits that no
// other row takes. The Self_Id row lies outside the areas and is therefore built with Row, giving
// its own stride and index test.
const FieldRow kMdcRows[] = {
    SystemAt(CL_Mdc_System_List_General, 0, "GI_Sheet_Sel_Mdc_System_General_List"),
    SystemAt(CL_Mdc_System_List_PttId, 1, "GI_Sheet_Sel_Mdc_System_PttId_List"),
    SystemAt(CL_Mdc_System_List_Selcall, 2, "GI_Sheet_Sel_Mdc_System_Selcall_List"),
    SystemAt(CL_Mdc_System_List_CallAlert, 3, "GI_Sheet_Sel_Mdc_System_CallAlert_List"),
    SystemAt(CL_Mdc_System_List_RadioChk, 4, "GI_Sheet_Sel_Mdc_System_RadioChk_List"),
    SystemAt(CL_Mdc_System_List_Stun, 5, "GI_Sheet_Sel_Mdc_System_Stun_List"),
    SystemAt(CL_Mdc_System_List_Revive, 6, "GI_Sheet_Sel_Mdc_System_Revive_List"),
    SystemAt(CL_Mdc_System_List_Emg, 7, "GI_Sheet_Sel_Mdc_System_Emg_List"),
    SystemAt(CL_Mdc_System_List_Status, 8, "GI_Sheet_Sel_Mdc_System_Status_List"),
    SystemAt(CL_Mdc_System_List_Message, 9, "GI_Sheet_Sel_Mdc_System_Message_List"),

    OnOffAt(CL_Mdc_General_Mdc_On, kGeneral, 0, 7),
    OnOffAt(CL_Mdc_General_Mute_MSK, kGeneral, 0, 6),
    OnOffAt(CL_Mdc_General_Tones_Req, kGeneral, 0, 5),
    EntryRow(CL_Mdc_General_Mute_Type, kGeneral, Bits(0, 3, 0)).Pick("GI_Sheet_Mdc_Status_Mute_Type"),
    Row(CL_Mdc_General_Self_Id, Strided(Be16(kOwnIds), 2))
        .NotApplicableWhen(kEntryNa)
        .Custom(&EditOwnId)
        .After(&MarkOwnIdZero),
    EntryRow(CL_Mdc_General_Group_Id, kGeneral, Be16(3)).Custom(&EditGroupId),
    TimeAt(CL_Mdc_General_Initial_Tx_Delay, kGeneral, 5, 0, 10),
    EntryRow(CL_Mdc_General_Tx_Sync_Retry, kGeneral, Byte(7)).Int(0, 255),
    EntryRow(CL_Mdc_General_Rx_Sync_Threshold, kGeneral, Byte(8)).Int(29, 40),
    TimeAt(CL_Mdc_General_Menu_Timeout, kGeneral, 9, 1, 30),
    TimeAt(CL_Mdc_General_10key_Timeout, kGeneral, 11, 0.5, 10),
    TimeAt(CL_Mdc_General_DOS_Time, kGeneral, 13, 0, 4.5),
    TimeAt(CL_Mdc_General_Coast_Time, kGeneral, 15, 0, 0.5),
    TimeAt(CL_Mdc_General_Auto_Reset, kGeneral, 17, 0, 60),
    OnOffAt(CL_Mdc_General_Log_Enabled, kGeneral, 19, 7),
    EntryRow(CL_Mdc_General_Log_Action_Type, kGeneral, Bits(19, 3, 0)).Pick("GI_Sheet_Mdc_General_Log_Action_Type"),
    EntryRow(CL_Mdc_General_RingerRepeatTimer, kGeneral, Byte(20)).Decimal(0, 3, 0, 60),

    OnOffAt(CL_Mdc_PttId_Tx, kPttId, 0, 7),
    OnOffAt(CL_Mdc_PttId_Rx, kPttId, 0, 6),
    OnOffAt(CL_Mdc_PttId_Pttid_Dwn, kPttId, 0, 5),
    OnOffAt(CL_Mdc_PttId_Pttid_Up, kPttId, 0, 4),
    OnOffAt(CL_Mdc_PttId_Rt_Beep, kPttId, 0, 3),
    OnOffAt(CL_Mdc_PttId_Cu_Beep, kPttId, 0, 2),
    TimeAt(CL_Mdc_PttId_Pre_Time, kPttId, 2, 0, 60),
    TimeAt(CL_Mdc_PttId_Post_Time, kPttId, 4, 0, 60),

    OnOffAt(CL_Mdc_Emg_Rx, kEmergency, 0, 7),
    OnOffAt(CL_Mdc_Emg_Tx, kEmergency, 0, 6),
    OnOffAt(CL_Mdc_Emg_No_Disp, kEmergency, 0, 5),
    EntryRow(CL_Mdc_Emg_No_Polite, kEmergency, Bits(1, 7, 4)).Int(0, 15),
    EntryRow(CL_Mdc_Emg_No_Impolite, kEmergency, Bits(1, 3, 0)).Int(0, 15),
    OnOffAt(CL_Mdc_Emg_Ignore_Other, kEmergency, 2, 7),
    OnOffAt(CL_Mdc_Emg_Rx_Log, kEmergency, 2, 6),
    OnOffAt(CL_Mdc_Emg_EXO_Out, kEmergency, 2, 5),
    OnOffAt(CL_Mdc_Emg_Rx_Send_Ack, kEmergency, 2, 4),
    OnOffAt(CL_Mdc_Emg_BacklightUpdate, kEmergency, 3, 0),
    TimeAt(CL_Mdc_Emg_Ack_Delay, kEmergency, 4, 0, 60),
    TimeAt(CL_Mdc_Emg_Disp_Time, kEmergency, 6, 0, 60),
    TimeAt(CL_Mdc_Emg_Free_Wait, kEmergency, 8, 0, 60),
    TimeAt(CL_Mdc_Emg_Ack_Wait, kEmergency, 10, 0, 60),
    TimeAt(CL_Mdc_Emg_Cycle_Delay, kEmergency, 12, 0, 60),
    EntryRow(CL_Mdc_Emg_Open_Mic_Duration, kEmergency, Byte(14)).Int(0, 140),
    EntryRow(CL_Mdc_Emg_No_Cycles, kEmergency, Byte(15)).Int(0, 250),

    OnOffAt(CL_Mdc_SelCall_Rx, kSelCall, 0, 7),
    OnOffAt(CL_Mdc_SelCall_Tx, kSelCall, 0, 6),
    OnOffAt(CL_Mdc_SelCall_Show_Icon, kSelCall, 0, 4),
    EntryRow(CL_Mdc_SelCall_BeepType, kSelCall, Bits(0, 3, 0)),  // no alert types in this model: nothing shown
    OnOffAt(CL_Mdc_SelCall_Rx_Log, kSelCall, 1, 7),
    OnOffAt(CL_Mdc_SelCall_RT_Beep, kSelCall, 1, 6),
    OnOffAt(CL_Mdc_SelCall_EXO_Out, kSelCall, 1, 5),
    TimeAt(CL_Mdc_SelCall_Disp_Time, kSelCall, 2, 0, 60),

    OnOffAt(CL_Mdc_CallAlert_Rx, kCallAlert, 0, 7),
    OnOffAt(CL_Mdc_CallAlert_Tx, kCallAlert, 0, 6),
    OnOffAt(CL_Mdc_CallAlert_Rx_Log, kCallAlert, 0, 4),
    EntryRow(CL_Mdc_CallAlert_Beep_Type, kCallAlert, Bits(0, 3, 0)),  // as above
    OnOffAt(CL_Mdc_CallAlert_Show_Icon, kCallAlert, 1, 7),
    OnOffAt(CL_Mdc_CallAlert_Request_Ack, kCallAlert, 1, 6),
    OnOffAt(CL_Mdc_CallAlert_EXO_Out, kCallAlert, 1, 4),
    EntryRow(CL_Mdc_CallAlert_Beep_Length, kCallAlert, Bits(1, 3, 0)).Pick("GI_Sheet_Mdc_CallAlert_Beep_Rep"),
    EntryRow(CL_Mdc_CallAlert_Num_Retry, kCallAlert, Be16(2)).Int(1, 250),
    TimeAt(CL_Mdc_CallAlert_Ack_Wait, kCallAlert, 4, 0, 60),
    TimeAt(CL_Mdc_CallAlert_Ack_Delay, kCallAlert, 6, 0, 60),
    TimeAt(CL_Mdc_CallAlert_Display_Time, kCallAlert, 8, 0, 60),

    OnOffAt(CL_Mdc_RadioChk_Rx, kRadioCheck, 0, 7),
    OnOffAt(CL_Mdc_RadioChk_Tx, kRadioCheck, 0, 6),
    RetriesAt(CL_Mdc_RadioChk_Num_Retry, kRadioCheck),
    TimeAt(CL_Mdc_RadioChk_Ack_Delay, kRadioCheck, 2, 0, 60),
    TimeAt(CL_Mdc_RadioChk_Ack_Wait, kRadioCheck, 4, 0, 60),
    TimeAt(CL_Mdc_RadioChk_Disp_Time, kRadioCheck, 6, 0, 60),
    OnOffAt(CL_Mdc_Stun_Rx, kStun, 0, 7),
    OnOffAt(CL_Mdc_Stun_Tx, kStun, 0, 6),
    RetriesAt(CL_Mdc_Stun_No_Retry, kStun),
    TimeAt(CL_Mdc_Stun_Ack_Wait, kStun, 2, 0, 60),
    TimeAt(CL_Mdc_Stun_Disp_Time, kStun, 4, 0, 60),
    TimeAt(CL_Mdc_Stun_Ack_Delay, kStun, 6, 0, 60),
    OnOffAt(CL_Mdc_Revive_Rx, kRevive, 0, 7),
    OnOffAt(CL_Mdc_Revive_Tx, kRevive, 0, 6),
    RetriesAt(CL_Mdc_Revive_No_Retry, kRevive),
    TimeAt(CL_Mdc_Revive_Ack_Delay, kRevive, 2, 0, 60),
    TimeAt(CL_Mdc_Revive_Ack_Wait, kRevive, 4, 0, 60),
    TimeAt(CL_Mdc_Revive_Ack_Disp_Time, kRevive, 6, 0, 60),

    OnOffAt(CL_Mdc_Status_Rx, kStatus, 0, 7),
    OnOffAt(CL_Mdc_Status_Tx, kStatus, 0, 6),
    OnOffAt(CL_Mdc_Status_Tx_Ack, kStatus, 0, 5),
    OnOffAt(CL_Mdc_Status_Poll_Tx, kStatus, 0, 4),
    RetriesAt(CL_Mdc_Status_Num_Retry, kStatus),
    TimeAt(CL_Mdc_Status_Ack_Time, kStatus, 2, 0, 60),
    TimeAt(CL_Mdc_Status_Ack_Wait, kStatus, 4, 0, 60),
    TimeAt(CL_Mdc_Status_Disp_Time, kStatus, 6, 0, 60),
    OnOffAt(CL_Mdc_Msg_RX, kMessage, 0, 7),
    OnOffAt(CL_Mdc_Msg_TX, kMessage, 0, 6),
    RetriesAt(CL_Mdc_Msg_No_Retry, kMessage),
    TimeAt(CL_Mdc_Msg_Ack_Time, kMessage, 1, 0, 60),
    TimeAt(CL_Mdc_Msg_Ack_Wait, kMessage, 3, 0, 60),
    TimeAt(CL_Mdc_Msg_Disp_Time, kMessage, 5, 0, 60),
};

// The flag byte of text i: set i div 16, text i mod 16.
int StatusFlagByte(int i) { return i < 0 || i >= kTexts ? -1 : kStatusTexts + kTextSetSize * (i / 16) + 128 + i % 16; }
// Text 37 is number 5 of set 2, so its flag byte is 112532 + 2 * 144 + 128 + 5 = 112953. An index
// outside 0..79 gives -1 instead of an address.
int MessageFlagByte(int i) {
    return i < 0 || i >= kTexts ? -1 : kMessageTexts + kTextSetSize * (i / 16) + 128 + i % 16;
}
constexpr FieldRow FlagAt(int id, int (*flag_byte)(int), int bit) {
    // A fixed stride cannot reach these flags: they are one byte apart within a set, but 129 bytes
    // lie between the last flag of one set and the first of the next. The function therefore
    // supplies the byte, and Bit(0, bit) only the bit number.
    return Row(id, IndexedBy(Bit(0, bit), flag_byte)).NotApplicableWhen(kTextNa).OnOff();
}

// All three flags of a text share its one flag byte, in bits 7, 6 and 4.
const FieldRow kMdcTextRows[] = {
    FlagAt(CL_Mdc_Status_Ack, &StatusFlagByte, 7),      FlagAt(CL_Mdc_Status_Strip, &StatusFlagByte, 6),
    FlagAt(CL_Mdc_Status_Enabled, &StatusFlagByte, 4),  FlagAt(CL_Mdc_Msg_Request_Ack, &MessageFlagByte, 7),
    FlagAt(CL_Mdc_Msg_Strip_Tones, &MessageFlagByte, 6), FlagAt(CL_Mdc_Msg_Enabled, &MessageFlagByte, 4),
};

// The handlers below are not table rows, so they have to make the index test themselves and use
// this for the result.
void OutOfRange(CellFrame& f) { NotApplicable(f, NaForm{}); }

// The row number of a text: 1..16 within its set.
void TextNumber(CellFrame& f) {
    if (TextOutside(f)) return OutOfRange(f);
    // Index 15 gives 16 and index 16 starts the next set at 1 again.
    f.Capsule.Text = std::to_string(f.Index % 16 + 1);
}

// The 8 characters of text i; the editor writes the bytes.
void EditText(CellFrame& f, int area) {
    if (TextOutside(f)) return OutOfRange(f);
    // Text 37 of the status area lies at 111812 + 2 * 144 + 8 * 5 = 112140; the flag bytes of each
    // set are skipped by the set size.
    const int at = area + kTextSetSize * (f.Index / 16) + 8 * (f.Index % 16);
    // All 8 bytes must lie inside the image, because the span below carries no check against its
    // end.
    if (f.Image == nullptr || at + 8 > f.Image->Size()) return;
    // The span points into the image itself, so what the editor writes is in the document at once,
    // with no store step after it.
    EditDocumentSegText(f, std::span<uint8_t>(f.Image->Bytes() + at, 8));
}
void StatusText(CellFrame& f) { EditText(f, kStatusTexts); }
void MessageText(CellFrame& f) { EditText(f, kMessageTexts); }

// A status number with its enable bit: 0 none, n the status n - 1. Written on every call.
void EditStatusNumber(CellFrame& f, int enable_byte, int enable_bit, int number_byte) {
    // Both parts are read before anything is written, so if either cannot be read the image stays
    // unchanged.
    const std::optional<int> enabled = ImageBit(f, enable_byte, enable_bit);
    const std::optional<int> number = ImageNibble(f, number_byte, 0);
    if (!enabled || !number) return;
    // An enabled number 3 becomes 4 and a cleared enable bit becomes 0. A number left behind under
    // a cleared bit is ignored here and written back as 0 below.
    int32_t value = *enabled ? *number + 1 : 0;
    // The result is not tested: without a pick, value keeps what was read, and the lines below
    // write the same state back.
    EditListPickFlex0(f.Capsule, "GI_Sheet_Mdc_Status_No_Sel", &value, &f.Result);
    SetImageBit(f, enable_byte, enable_bit, value > 0);
    // Undoes the step of one: value 16 stores 15, the highest number the nibble holds.
    SetImageNibble(f, number_byte, 0, value > 0 ? (value - 1) & 15 : 0);
}

void EmergencyStatusNumber(CellFrame& f) {
    if (EntryOutside(f)) return OutOfRange(f);
    // The enable bit is bit 4 of byte 0, and the number shares byte 2 with the flags that the
    // table keeps in its bits 7..4.
    const int e = kEmergency.base + kEmergency.stride * f.Index;
    EditStatusNumber(f, e, 4, e + 2);
    // An emergency that sends a status whose entry does not transmit.
    const int s = kStatus.base + kStatus.stride * f.Index;
    // Runs after the edit and compares with the status entry of the same index. The defaults keep
    // the mark off when a bit cannot be read: the enable bit then counts as 0 and the transmit bit
    // as 1.
    if (CurrentViewType() < 3 && ImageBit(f, e, 4).value_or(0) != 0 && ImageBit(f, s, 6).value_or(1) == 0)
        f.Capsule.MarkWarning = 1;
}

void StatusOnPowerUp(CellFrame& f) {
    if (EntryOutside(f)) return OutOfRange(f);
    const int s = kStatus.base + kStatus.stride * f.Index;
    // Enable bit and number share byte 1 of the entry here, so each write must keep the other part
    // of the byte.
    EditStatusNumber(f, s + 1, 7, s + 1);
}

// An AUX port (a byte) with its 2-bit action (bits 1..0 of the next byte); port 0 clears the
// action.
void EditAuxPort(CellFrame& f, MdcArea area, int byte) {
    if (EntryOutside(f)) return OutOfRange(f);
    // In all three areas the port and its action are the last two bytes of the entry, for example
    // 4 and 5 of the 6 in kSelCall.
    const int at = area.base + area.stride * f.Index + byte;
    const std::optional<int> port = ImageByte(f, at);
    const std::optional<int> action_byte = ImageByte(f, at + 1);
    if (!port || !action_byte) return;
    int32_t p = *port, action = *action_byte & 3;
    // Unlike EditStatusNumber, this writes only after a completed edit.
    if (EditAuxAction(f.Capsule, &p, &action, &f.RefreshFlags, "GI_Sheet_Sel_RxC_Aux", &f.Result) != 1) return;
    SetImageByte(f, at, p & 0xFF);
    // Bits 7..2 of the action byte are kept. From 0xF6, action 1 gives 0xF5, while port 0 gives
    // 0xF4 whatever action was picked.
    SetImageByte(f, at + 1, (*action_byte & ~3) | (p == 0 ? 0 : action & 3));
}
void SelCallAux(CellFrame& f) { EditAuxPort(f, kSelCall, 4); }
void CallAlertAux(CellFrame& f) { EditAuxPort(f, kCallAlert, 10); }
void EmergencyAux(CellFrame& f) { EditAuxPort(f, kEmergency, 16); }

}  // namespace

// Plain fields go in through the two row tables; cells that combine several bytes or show a
// computed number get a handler each. The status and message lists share TextNumber, as both count
// their texts the same way.
void RegisterMdcCases() {
    RegisterFieldRows(kMdcRows);
    RegisterFieldRows(kMdcTextRows);
    RegisterCellCase(CL_Mdc_Status_Num, &TextNumber);
    RegisterCellCase(CL_Mdc_Msg_Num, &TextNumber);
    RegisterCellCase(CL_Mdc_Status_Text, &StatusText);
    RegisterCellCase(CL_Mdc_Msg_Text, &MessageText);
    RegisterCellCase(CL_Mdc_Emg_Status_No, &EmergencyStatusNumber);
    RegisterCellCase(CL_Mdc_Status_On_Pwr_Up, &StatusOnPowerUp);
    RegisterCellCase(CL_Mdc_SelCall_AUX, &SelCallAux);
    RegisterCellCase(CL_Mdc_CallAlert_AUX, &CallAlertAux);
    RegisterCellCase(CL_Mdc_Emg_AUX, &EmergencyAux);
}

}  // namespace cells
