// DTMF cells: the eight memory codes the radio sends (kind 6), the ten codes it decodes with
// the action taken on each (kind 26), and the DTMF timers (image bytes).
#include <algorithm>

#include "cells/cellvocab.h"
#include "cells/editcode.h"
#include "cells/editrefs.h"
#include "cells/fieldtable.h"

namespace cells {

namespace {

constexpr int kMaxDigits = 24;
constexpr const char* kOnOff2 = "GI_Sheet_Sel_Misc_OnOff2";

// The code digits of the record; the working copy is the digit count.
int EditCodeDigits(CellFrame& f, const FieldRow&, int32_t* count) {
    uint8_t n = static_cast<uint8_t>(std::clamp(*count, 0, kMaxDigits));
    const int result = EditDtmfCode(f.Capsule, f.Rec.Digits.data(), &n, kMaxDigits, &f.Result);
    if (result == 1) *count = n;
    return result;
}

// The answer-back target of a decode entry.
int EditAnswerBack(CellFrame& f, const FieldRow&, int32_t* value) { return EditToneCallChoice(f.Capsule, value, &f.Result); }

const FieldRow kDtmfRows[] = {
    Row(CL_Dtmf_Code, RecordField(&datChFields::DigitCount)).Custom(&EditCodeDigits),
    Row(CL_Dtmf_CodeID, RecordField(&datChFields::DigitCount)).Custom(&EditCodeDigits),
    Row(CL_Dtmf_CodeEmer, RecordField(&datChFields::DigitCount)).Custom(&EditCodeDigits),
    Row(CL_Dtmf_Decode_Code, RecordField(&datChFields::DigitCount)).Custom(&EditCodeDigits),
    Row(CL_Dtmf_Decode_IdDec, RecordField(&datChFields::IdDec)).Pick(kOnOff2),
    Row(CL_Dtmf_Decode_Bell, RecordField(&datChFields::Bell)).Pick("GI_Sheet_Sel_RxC_Bell"),
    Row(CL_Dtmf_Decode_EmerCancel, RecordField(&datChFields::EmerCancel)).Pick(kOnOff2),
    Row(CL_Dtmf_Decode_Abc, RecordField(&datChFields::Abc)).Custom(&EditAnswerBack),
    Row(CL_Dtmf_Decode_Exo, RecordField(&datChFields::Exo)).Pick(kOnOff2),
    Row(CL_Dtmf_Decode_Beep, RecordField(&datChFields::Beep)).Pick("GI_Sheet_Sel_RxC_Beep2"),
    Row(CL_Dtmf_Decode_AutoTx, RecordField(&datChFields::AutoTx)).Pick(kOnOff2),
    Row(CL_Dtmf_Decode_Aud, RecordField(&datChFields::Aud)).Pick("GI_Sheet_Sel_RxC_Aud"),
    Row(CL_Dtmf_Decode_Stun, RecordField(&datChFields::Stun)).Pick("GI_Sheet_Sel_RxC_Stun_Dtmf"),
    Row(CL_Dtmf_Decode_Scan, RecordField(&datChFields::Scan)).Pick("GI_Sheet_Sel_RxC_Scan"),
    Row(CL_Dtmf_Decode_Sfunc, RecordField(&datChFields::Sfunc)).Pick(kOnOff2),
    Row(CL_Dtmf_PttDelayTimer, Byte(106736)).Timer(100),
    Row(CL_Dtmf_DtmfTimer, Byte(106658)).Timer(100),
    Row(CL_Dtmf_FirstTimer, Byte(106659)).Timer(100),
    Row(CL_Dtmf_MarkTimer, Byte(106660)).Timer(100),
    Row(CL_Dtmf_NotoneTimer, Byte(106737)).Timer(100),
    Row(CL_Dtmf_ANI_Disp_Timer, Byte(106740)).Timer(10),
};

// The row label of a memory code: its number, the three special rows by name.
void RowLabel(CellFrame& f) {
    switch (f.Index) {
        case 0:
            f.Capsule.Text = "Autodial";
            break;
        case 6:
            f.Capsule.Text = "Emergency";
            break;
        case 7:
            f.Capsule.Text = "Log/ID";
            break;
        default:
            f.Capsule.Text = std::to_string(f.Index + 1);
    }
}

// The 8-character segment text of a code or decode entry.
void CodeText(CellFrame& f) {
    if (EditDocumentSegText(f, f.Rec.Text) == 1) f.Rec.StoreAndReload();
}

// The vibration pattern of a decode entry: this model has none; the editor shows nothing.
void Vibration(CellFrame& f) {
    int32_t none = 0;
    EditVibrationPattern(f.Capsule, &none, 0, &f.Result);
}

}  // namespace

void RegisterDtmfCases() {
    RegisterFieldRows(kDtmfRows);
    RegisterCellCase(CL_Dtmf_ChNo, &RowLabel);
    RegisterCellCase(CL_Dtmf_Text, &CodeText);
    RegisterCellCase(CL_Dtmf_Decode_Text, &CodeText);
    RegisterCellCase(CL_Dtmf_Decode_Vibration, &Vibration);
}

}  // namespace cells
