// 2-tone cells: the ten receive codes with the actions taken on each (kind 12, row 0 of the
// sheet a header row), the transmit frequencies and the 2-tone timers (image bytes). A
// receive code names the call-list entry whose tone frequencies it uses.
#include "cells/casesignal.h"
#include "cells/cellvocab.h"
#include "cells/editref.h"
#include "cells/editrefs.h"
#include "cells/fieldtable.h"
#include "image/imageops.h"

namespace cells {

namespace {

constexpr const char* kOnOff2 = "GI_Sheet_Sel_Misc_OnOff2";

// The call-list entry of a receive code; a reference past the list falls back to entry 0.
int EditCodeReference(CellFrame& f, const FieldRow&, int32_t* value) {
    if (f.Image == nullptr) return 0;
    if (EditCallListRef(f.Capsule, *f.Image, "2T", value, true, &f.Result) != 1) return 0;
    if (*value >= GetListCount(kKindCallList)) *value = 0;
    return 1;
}

// Marked when the entry does not exist or has no 2-tone code.
void MarkCodeReference(CellFrame& f, const FieldRow&, int32_t value) {
    if (value < 0 || value >= GetListCount(kKindCallList)) {
        f.Capsule.MarkError = 1;
        return;
    }
    datCh entry(f.Image);
    entry.Decode(kKindCallList, value);
    if (entry.TwoToneOff != 0) f.Capsule.MarkError = 1;
}

// A transmit row without a second tone: the low nibble of byte 17 of its transmit record is 15.
bool NoSecondTone(const CellFrame& f) {
    const std::optional<int> nibble = ImageNibble(f, 108329 + 25 * f.Index, 0);
    return nibble && *nibble == 15;
}

constexpr FieldRow Frequency(int id, int32_t datChFields::*field) {
    return Row(id, RecordField(field)).Decimal(1, 1, 250.0, 3300.0);
}
constexpr FieldRow Period(int id, int32_t datChFields::*field) {
    return Row(id, RecordField(field)).Timer(10, false, 0, 255, 2).HeaderRow();
}

const FieldRow kTwoToneRows[] = {
    Frequency(CL_2T_RxFreq_1st, &datChFields::TwoToneFreq1).HeaderRow(),
    Frequency(CL_2T_RxFreq_2nd, &datChFields::TwoToneFreq2).HeaderRow(),
    Period(CL_2T_1st_Period, &datChFields::TwoTonePeriod1),
    Period(CL_2T_2nd_Period, &datChFields::TwoTonePeriod2),
    Row(CL_2T_Code, RecordField(&datChFields::TwoToneCodeNo))
        .HeaderRow()
        .Custom(&EditCodeReference)
        .After(&MarkCodeReference),
    Row(CL_2T_Code_Type, RecordField(&datChFields::CodeTypeSet, 0, 0)).HeaderRow().Pick("GI_Sheet_Sel_2TRxC_Type"),
    Row(CL_2T_GroupCall, RecordField(&datChFields::GroupCall)).HeaderRow().Pick("GI_Sheet_Sel_2TRxC_Group"),
    Row(CL_2T_AutoTx, RecordField(&datChFields::AutoTx)).HeaderRow().Pick(kOnOff2),
    Row(CL_2T_Bell, RecordField(&datChFields::Bell)).Pick("GI_Sheet_Sel_RxC_Bell"),
    Row(CL_2T_ANS, RecordField(&datChFields::Ans)).Pick(kOnOff2),
    Row(CL_2T_EXO, RecordField(&datChFields::Exo)).Pick(kOnOff2),
    Row(CL_2T_Beep, RecordField(&datChFields::Beep)).Pick("GI_Sheet_Sel_RxC_Beep2"),
    Row(CL_2T_Vibration, FieldPlace{}),  // this model has no vibration pattern: nothing shown
    Row(CL_2T_Stun, RecordField(&datChFields::Stun)).Pick("GI_Sheet_Sel_RxC_Stun"),
    Row(CL_2T_Scan, RecordField(&datChFields::Scan)).Pick("GI_Sheet_Sel_RxC_Scan"),
    Row(CL_2T_Sfunc, RecordField(&datChFields::Sfunc)).Pick(kOnOff2),
    Frequency(CL_2TTx_Freq_1st, &datChFields::TwoToneFreq1),
    Frequency(CL_2TTx_Freq_2nd, &datChFields::TwoToneFreq2)
        .NotApplicableWhen(FieldNa{When(&NoSecondTone), NaText::Dashes4Pad}),
    Row(CL_2T_NotoneTimer, Byte(107197)).Decimal(2, 3, 0.01, 0.30),
    Row(CL_2T_GroupTimer, Byte(106661)).Timer(10),
    Row(CL_2T_ExoTimer, Byte(106677)).Timer(1),
    Row(CL_2T_BeepRepeatTimer, Byte(106672)).Decimal(0, 3, 0, 60),
    Row(CL_2T_AutoTxTimer, Byte(106676)).Timer(1),
    Row(CL_2T_CompareTone, Bit(106721, 0)).OnOff(),
};

}  // namespace

// The 8-character segment text of a record field, stored on a change.
void EditRecordSegText(CellFrame& f, RecordText& text) {
    if (EditDocumentSegText(f, text) == 1) f.Rec.StoreAndReload();
}

// An AUX port with its action in the record; port 0 clears the action.
void EditRecordAux(CellFrame& f) {
    EditRecordAux(f, &datChFields::Aux, &datChFields::Aux2, "GI_Sheet_Sel_RxC_Aux");
}

void EditRecordAux(CellFrame& f, int32_t datChFields::*port, int32_t datChFields::*action, const char* list_key) {
    if (EditAuxAction(f.Capsule, &(f.Rec.*port), &(f.Rec.*action), &f.RefreshFlags, list_key, &f.Result) != 1)
        return;
    if (f.Rec.*port == 0) f.Rec.*action = 0;
    f.Rec.StoreAndReload();
}

namespace {
void CodeText(CellFrame& f) { EditRecordSegText(f, f.Rec.Text); }
void TxText(CellFrame& f) { EditRecordSegText(f, f.Rec.Name); }
}  // namespace

void RegisterTwoToneCases() {
    RegisterFieldRows(kTwoToneRows);
    RegisterCellCase(CL_2T_Text, &CodeText);
    RegisterCellCase(CL_2T_TxText, &TxText);
    RegisterCellCase(CL_2T_Aux, &EditRecordAux);
}

}  // namespace cells
