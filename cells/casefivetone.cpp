// 5-tone (and 10-tone) cells: the seven receive codes with the actions taken on each (kind 9,
// row 0 of the sheet a header row), the 32 transmit codes (kind 10), the receive
// channel-number lists (kind 65), the digit options, special tones and timers (image bytes).
#include <algorithm>
#include <array>

#include "cells/casesignal.h"
#include "cells/cellvocab.h"
#include "cells/editbitfield.h"
#include "cells/editcode.h"
#include "cells/editpick.h"
#include "cells/editref.h"
#include "cells/editrefs.h"
#include "cells/fieldtable.h"
#include "image/imageops.h"

namespace cells {

// A 10-digit 5-tone code in an 8-byte long-code field. The long-code editor reads up to 18
// digits, so it edits a padded 9-byte copy; the field takes the first 8 bytes on a change.
int EditTenDigitFiveToneCode(CellFrame& f, std::array<uint8_t, 8>& field, bool allow_off_typing) {
    std::array<uint8_t, 9> code;
    code.fill(0xFF);
    std::copy(field.begin(), field.end(), code.begin());
    std::array<uint8_t, 4> scratch{};
    std::array<uint8_t, 4> long_mask{};
    FiveToneCodeBlock block;
    block.ShortCode = scratch.data();
    block.LongCode = code.data();
    block.ShortMask = scratch.data();
    block.LongMask = long_mask.data();
    block.RepeatDigit = kFiveToneRepeatDigit;
    const int result = EditFiveToneLongCode(f.Capsule, block, 10, false, &f.Result, allow_off_typing);
    if (result != 0) std::copy(code.begin(), code.begin() + 8, field.begin());
    return result;
}

namespace {

constexpr const char* kOnOff2 = "GI_Sheet_Sel_Misc_OnOff2";
constexpr int kRepeatDigit = kFiveToneRepeatDigit;  // the digit a repeated tone ('*') stands for

// ---- Codes ----

// A 7-digit code in a 4-byte short-code field.
int EditShortCode(CellFrame& f, uint8_t* code) {
    uint8_t mask = 0;
    FiveToneCodeBlock block;
    block.ShortCode = code;
    block.ShortMask = &mask;
    block.RepeatDigit = kRepeatDigit;
    return EditFiveToneShortCode(f.Capsule, block, 7, false, &f.Result);
}


void RxCode(CellFrame& f) {
    if (HeaderRowForm(f)) return;
    if (EditShortCode(f, f.Rec.FiveToneCode.data()) == 1) f.Rec.StoreAndReload();
}

void RxCodeWide(CellFrame& f) {
    if (HeaderRowForm(f)) return;
    std::array<uint8_t, 8> wide;
    std::copy(f.Rec.FiveToneCode.begin() + 4, f.Rec.FiveToneCode.end(), wide.begin());
    if (EditTenDigitFiveToneCode(f, wide, false) != 1) return;
    std::copy(wide.begin(), wide.end(), f.Rec.FiveToneCode.begin() + 4);
    f.Rec.StoreAndReload();
}

// The transmit-code cells work on the transmit code at their own index.
datCh TxRecord(CellFrame& f) {
    datCh r(f.Image);
    r.Decode(kKindTxCode, f.Index);
    return r;
}

void TxCode(CellFrame& f) {
    datCh r = TxRecord(f);
    if (EditShortCode(f, r.TxCodeHead.data()) == 1) r.StoreAndReload();
}

void TxCodeWide(CellFrame& f) {
    datCh r = TxRecord(f);
    if (EditTenDigitFiveToneCode(f, r.TxCode, false) == 1) r.StoreAndReload();
}

// ---- Digit sets ----

// A 10-digit set in the top ten bits of a 16-bit value.
int32_t WideSetOf(int32_t word) { return (word & 0xFFFF) >> 6; }
int32_t WordOfWideSet(int32_t set) { return (set << 6) & 0xFFC0; }

int EditDigitSet(CellFrame& f, int32_t* value, int last, int style) {
    return EditBitField(f.Capsule, value, 1, last, style, &f.Result);
}

void InputDigits(CellFrame& f) {
    datCh r = TxRecord(f);
    if (EditDigitSet(f, &r.InputDigit, 7, 0) == 1) r.StoreAndReload();
}

void InputDigitsWide(CellFrame& f) {
    datCh r = TxRecord(f);
    int32_t set = WideSetOf(r.InputDigit);
    if (EditDigitSet(f, &set, 10, 0) != 1) return;
    r.InputDigit = WordOfWideSet(set);
    r.StoreAndReload();
}

int EditStatusDigits(CellFrame& f, const FieldRow&, int32_t* value) { return EditDigitSet(f, value, 7, 0); }

void StatusDigitsWide(CellFrame& f) {
    if (HeaderRowForm(f)) return;
    std::array<uint8_t, 4>& bytes = f.Rec.StatusDigit16;
    int32_t set = WideSetOf(bytes[0] << 8 | bytes[1]);
    if (EditDigitSet(f, &set, 10, 0) != 1) return;
    const int32_t word = WordOfWideSet(set);
    bytes[0] = static_cast<uint8_t>(word >> 8);
    bytes[1] = static_cast<uint8_t>(word);
    f.Rec.StoreAndReload();
}

int EditDigits7(CellFrame& f, const FieldRow&, int32_t* value) { return EditDigitSet(f, value, 7, 0); }
int EditDigits10(CellFrame& f, const FieldRow&, int32_t* value) {
    int32_t set = WideSetOf(*value);
    if (EditDigitSet(f, &set, 10, 2) != 1) return 0;
    *value = WordOfWideSet(set);
    return 1;
}

// ---- References ----

int EditAnswerBack(CellFrame& f, const FieldRow&, int32_t* value) {
    return EditToneCallChoice(f.Capsule, value, &f.Result);
}
// Marked when the entry number (value - 1) lies past the call list; 0x8000 and 0xFFFF are
// the two answers that name no entry.
void MarkAnswerBack(CellFrame& f, const FieldRow&, int32_t value) {
    if (value == 0x8000 || value == 0xFFFF) return;
    if (value - 1 >= GetListCount(kKindCallList)) f.Capsule.MarkError = 1;
}

int EditResetCode(CellFrame& f, const FieldRow&, int32_t* value) {
    if (f.Image == nullptr) return 0;
    return EditCallListRefOrOff(f.Capsule, *f.Image, "5T_1BaseOFF", value, &f.Result);
}
void MarkResetCode(CellFrame& f, const FieldRow&, int32_t value) {
    if (value > GetListCount(kKindCallList)) f.Capsule.MarkError = 1;
}

// ---- Special tones ----

int EditToneDigit(CellFrame& f, const FieldRow&, int32_t* value) {
    return EditHexDigit(f.Capsule, value, false, &f.Result);
}
int EditToneDigitOrF(CellFrame& f, const FieldRow&, int32_t* value) {
    return EditHexDigit(f.Capsule, value, true, &f.Result);
}

// ---- Channel-number lists ----

// Cell n of the lists owns bit 32 - n of the list's mask. The record model has no codec for
// these lists in this model: a decode leaves the mask 0 and a store keeps nothing, so the cell
// always shows off.
void ChannelNumberList(CellFrame& f) {
    const int n = f.CellId - CL_5T_CNoList1 + 1;
    datCh r(f.Image);
    r.Decode(kKindFiveToneRxCNo, f.Index);
    uint32_t mask = 0;  // what a decode of the list gives
    const uint32_t bit = 1u << (32 - n);
    int32_t on = (mask & bit) != 0 ? 1 : 0;
    EditListPickFlex0(f.Capsule, kOnOff2, &on, &f.Result);
    mask = on != 0 ? mask | bit : mask & ~bit;
    r.StoreAndReload();
}

void RxText(CellFrame& f) { EditRecordSegText(f, f.Rec.Text); }
void RecordName(CellFrame& f) { EditRecordSegText(f, f.Rec.Name); }

constexpr FieldRow Pick2(int id, int32_t datChFields::*field, const char* key = kOnOff2) {
    return Row(id, RecordField(field)).Pick(key);
}

const FieldRow kFiveToneRows[] = {
    Row(CL_5TRx_StatusDigit_8dig, RecordField(&datChFields::StatusDigit8)).HeaderRow().Custom(&EditStatusDigits),
    Pick2(CL_5TRx_IdDec, &datChFields::IdDec),
    Pick2(CL_5TRx_Bell, &datChFields::Bell, "GI_Sheet_Sel_RxC_Bell"),
    Pick2(CL_5TRx_EmerCancel, &datChFields::EmerCancel),
    Row(CL_5TRx_Abc, RecordField(&datChFields::Abc)).HeaderRow().Custom(&EditAnswerBack).After(&MarkAnswerBack),
    Pick2(CL_5TRx_Exo, &datChFields::Exo),
    Pick2(CL_5TRx_Beep, &datChFields::Beep, "GI_Sheet_Sel_RxC_Beep2"),
    Row(CL_5TRx_Vibration, FieldPlace{}),  // this model has no vibration pattern: nothing shown
    Pick2(CL_5TRx_AutoTx, &datChFields::AutoTx).HeaderRow(),
    Pick2(CL_5TRx_Aud, &datChFields::Aud, "GI_Sheet_Sel_RxC_Aud"),
    Pick2(CL_5TRx_Stun, &datChFields::Stun, "GI_Sheet_Sel_RxC_Stun"),
    Pick2(CL_5TRx_Scan, &datChFields::Scan, "GI_Sheet_Sel_RxC_Scan"),
    Pick2(CL_5TRx_Sfunc, &datChFields::Sfunc),

    Pick2(CL_5TTx_Update, &datChFields::Update),
    Pick2(CL_5TTx_AbcDec, &datChFields::AbcDec),
    Pick2(CL_5TTx_AbcAud, &datChFields::AbcAud),
    Pick2(CL_5TTx_Sel, &datChFields::TxSel),

    Row(CL_5TTx_DispDigit, Byte(106636)).Custom(&EditDigits7),
    Row(CL_10TTx_DispDigit, Be16(106832)).Custom(&EditDigits10),
    Row(CL_5TRx_CompareDigit, Byte(106637)).Custom(&EditDigits7),
    Row(CL_10TRx_CompareDigit, Be16(106834)).Custom(&EditDigits10),
    Row(CL_5TTx_SpTone_Group, Byte(106638)).Custom(&EditToneDigit),
    Row(CL_5TTx_SpTone_Repeat, Byte(106639)).Custom(&EditToneDigit),
    Row(CL_5TTx_SpTone_Link2, Byte(106640)).Custom(&EditToneDigitOrF),
    Row(CL_5TTx_PTTCallIna, Bit(106644, 6)).OnOff(),
    Row(CL_5TRx_CompareTone, Bit(106806, 1)).OnOff(),
    Row(CL_5TTx_ResetCodeAssign1, Be16(106848)).Custom(&EditResetCode).After(&MarkResetCode),
    Row(CL_5TTx_ResetCodeAssign2, Be16(106850)).Custom(&EditResetCode).After(&MarkResetCode),
    Row(CL_5TTx_LinkRTimer, Byte(106652)).Timer(100),
    Row(CL_5TTx_Link1Timer, Byte(106653)).Timer(100),
    Row(CL_5TTx_Link2Timer, Byte(106654)).Timer(100),
    Row(CL_5TRx_LinkATimer, Byte(106655)).Timer(100),
    Row(CL_5TTx_LongToneTimer, Byte(106656)).Timer(100),
    Row(CL_5TTx_LeadOutDelayTimer, Byte(106657)).Timer(100),
    Row(CL_5TRx_IdDecodeTimer, Byte(106664)).Timer(10),
    Row(CL_5TTx_AbcDecTimer, Byte(106665)).Timer(10),
    Row(CL_5TRx_AutoTxTimer, Byte(106676)).Timer(1),
    Row(CL_5TRx_ExoTimer, Byte(106677)).Timer(1),
    Row(CL_5TRx_AuxTimer, Byte(106719)).Timer(1),
    Row(CL_5TRx_BeepRepeatTimer, Byte(106807)).Decimal(0, 3, 0, 60),
};

}  // namespace

void RegisterFiveToneCases() {
    RegisterFieldRows(kFiveToneRows);
    RegisterCellCase(CL_5TRx_RxCode, &RxCode);
    RegisterCellCase(CL_10TRx_RxCode, &RxCodeWide);
    RegisterCellCase(CL_5TRx_StatusDigit_16dig, &StatusDigitsWide);
    RegisterCellCase(CL_5TRx_Text, &RxText);
    RegisterCellCase(CL_5TRx_Aux, &EditRecordAux);
    RegisterCellCase(CL_5T_CNoList_Name, &RecordName);
    for (int id = CL_5T_CNoList1; id <= CL_5T_CNoList32; ++id) RegisterCellCase(id, &ChannelNumberList);
    RegisterCellCase(CL_5TTx_TxCode, &TxCode);
    RegisterCellCase(CL_5TTx_TxCode_16dig, &TxCodeWide);
    RegisterCellCase(CL_5TTx_InputDigit, &InputDigits);
    RegisterCellCase(CL_5TTx_InputDigit_16dig, &InputDigitsWide);
    RegisterCellCase(CL_5TTx_Text, &RecordName);
}

}  // namespace cells
