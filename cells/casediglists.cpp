// NXDN list cells: the individual-ID list (kind 20), the NAC channels (21), the colour-code
// channel (22), the digital status messages (23), the rotary-switch status numbers (24), the
// encryption keys (28) and the short data messages (29). The row index is the record index;
// the frame decodes the record of the cell's category into Rec.
//
// This model keeps no individual-ID list, no colour-code channel, no status use field and no
// status vibration: their cells edit a record that no codec stores, and the status use rule
// (a status that serves stun, revive, kill or ambience listening) never holds.
#include <string>

#include "cells/casekit.h"
#include "cells/casesignal.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/editint.h"
#include "cells/editpick.h"
#include "cells/editrefs.h"
#include "cells/editsupport.h"
#include "cells/fieldtable.h"
#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "image/callrefs.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/pack.h"
#include "platform/messagebox.h"

namespace cells {

namespace {

constexpr const char* kOnOff2 = "GI_Sheet_Sel_Misc_OnOff2";
constexpr const char* kOnOff2I = "GI_Sheet_Sel_Misc_OnOff2_I";
constexpr int kMaxIndividualIds = 500;
constexpr int kCompatibilityByte = 121452;  // bit 0: low-level encryption compatibility
constexpr const char* kKeyMask = "*****";

// ---- Individual-ID list (kind 20) ----

bool IsAppendKey(int key) {
    const int c = KeyChar(key);
    return key == kKeySpace || key == kKeyBack || key == kKeyEnter || c == '.' || IsDigitKey(c);
}

// A row at or past the list's end: an edit key appends an entry (when the list has room);
// answers whether the row may be edited.
bool AppendIndividualIdRow(CellFrame& f) {
    const int count = GetListCount(kKindDigInv);
    if (f.Index < count && count > 0) return true;
    if (!IsAppendKey(f.Key())) {
        f.Capsule.Text.clear();
        return false;
    }
    if (count >= kMaxIndividualIds) {
        ShowAppMessage(LookupText("GI_AppMess_ChErr_Overflow"), LookupText("GI_Sys_AppTitle"),
                       mb::kOk | mb::kIconError | mb::kTopmost);
        f.Capsule.Text.clear();
        return false;
    }
    TheEvMan().Send(ev::IndividualIdInserted, 0, f.Index);
    f.Rec.Reload();
    if (f.Image) pack::PackImage(*f.Image, pack::HostPackContext());
    return true;
}

void IndividualId(CellFrame& f) {
    f.Rec.SetImage(f.Image);
    f.Rec.Decode(kKindDigInv, f.Index);
    if (!AppendIndividualIdRow(f)) return;
    int32_t id = f.Rec.DigInvId;
    if (EditInt(f.Capsule, &id, 1, 65519, &f.Result) == 1) {
        f.Rec.DigInvId = id;
        f.Rec.StoreAndReload();
        TheEvMan().Post(ev::RepaintAll);
    }
    if (f.Rec.DigInvId == 65535) f.Capsule.MarkWarning = 1;
}

// The name of the individual ID is the name of the call-list entry with the same index.
void IndividualIdName(CellFrame& f) {
    if (f.Image == nullptr || !IsIndexInKindRange(kKindCallList, f.Index)) return;
    datCh entry(f.Image);
    entry.Decode(kKindCallList, f.Index);
    if (EditDocumentSegText(f, entry.Name) == 1) entry.StoreAndReload();
}

void RebuildAlphaIndex(CellFrame& f, const FieldRow&, int32_t) {
    if (f.Image) RebuildCallListAlphaIndex(*f.Image);
}

// ---- RX/TX pairs (NAC channel, colour-code channel) ----

// The transmit value follows the receive value when the two were equal before the edit.
void EditPairRx(CellFrame& f, int32_t datChFields::*rx, int32_t datChFields::*tx) {
    int32_t v = f.Rec.*rx;
    const bool follows = f.Rec.*rx == f.Rec.*tx;
    if (EditInt(f.Capsule, &v, 0, 63, &f.Result) != 1) return;
    f.Rec.*rx = v;
    if (follows) f.Rec.*tx = v;
    f.Rec.StoreAndReload();
}

// Left-aligned; "<-" centred while both values are equal and no in-place editing begins.
void EditPairTx(CellFrame& f, int32_t datChFields::*rx, int32_t datChFields::*tx) {
    Align(f, 0);
    int32_t v = f.Rec.*tx;
    if (EditInt(f.Capsule, &v, 0, 63, &f.Result) == 1) {
        f.Rec.*tx = v;
        f.Rec.StoreAndReload();
    }
    if (f.Rec.*rx == f.Rec.*tx && f.Result != 2) {
        f.Capsule.Text = "<-";
        Align(f, 1);
    }
}

void NacRx(CellFrame& f) { EditPairRx(f, &datChFields::NacRx, &datChFields::NacTx); }
void NacTx(CellFrame& f) { EditPairTx(f, &datChFields::NacRx, &datChFields::NacTx); }
void CcRx(CellFrame& f) { EditPairRx(f, &datChFields::RxCc, &datChFields::TxCc); }
void CcTx(CellFrame& f) { EditPairTx(f, &datChFields::RxCc, &datChFields::TxCc); }

// ---- Digital status messages (kind 23) ----

int StatusUse(const CellFrame& f) { return f.Rec.DsTxOff; }
bool FunctionUse(const CellFrame& f) { return StatusUse(f) >= 1 && StatusUse(f) <= 5; }
bool FunctionUseOrRx(const CellFrame& f) { return FunctionUse(f) || f.Rec.DsRx != 0; }
bool SelectionNotUsed(const CellFrame& f) { return FunctionUse(f) || f.Rec.DsTx == 0; }
bool AudioNotUsed(const CellFrame& f) { return (StatusUse(f) >= 2 && StatusUse(f) <= 5) || f.Rec.DsRx != 0; }

constexpr FieldNa NotUsed(bool (*test)(const CellFrame&), NaText text = NaText::Dashes4) {
    return FieldNa{When(test), text};
}

// The own cases' form of the same: "----", nothing edited; answers whether it applied.
bool ShowsNotUsed(CellFrame& f, bool not_used) {
    if (not_used) NotApplicable(f, NaForm{});
    return not_used;
}

void StatusTextRx(CellFrame& f) {
    if (!ShowsNotUsed(f, FunctionUse(f))) EditRecordSegText(f, f.Rec.Name);
}

void StatusTextTx(CellFrame& f) {
    f.Rec.SetImage(f.Image);
    f.Rec.Decode(kKindDigStatus, f.Index);
    if (!ShowsNotUsed(f, FunctionUse(f))) EditRecordSegText(f, f.Rec.Text2);
}

void StatusAux(CellFrame& f) {
    if (ShowsNotUsed(f, FunctionUseOrRx(f))) return;
    EditRecordAux(f, &datChFields::DsAux, &datChFields::DsAux2, "GI_Sheet_Sel_RxC_Aux");
}

void StatusVibration(CellFrame& f) {
    if (ShowsNotUsed(f, FunctionUseOrRx(f))) return;
    int32_t pattern = 0;
    EditVibrationPattern(f.Capsule, &pattern, 0, &f.Result);
}

// Row n >= 1: the text of the n-th status that can serve the use; row 0 and rows past the
// usable statuses show nothing and edit nothing.
void StatusTextByUse(CellFrame& f, int use, bool transmit) {
    f.Capsule.Text.clear();
    if (f.Image == nullptr || f.Index <= 0 || CountDigStatusForSel(101, use) <= f.Index) return;
    const int number = FindDigStatus(f.Index, use);
    if (number <= 0) return;
    datCh status(f.Image);
    status.Decode(kKindDigStatus, number - 1);
    if (EditDocumentSegText(f, transmit ? status.Text2 : status.Name) == 1) status.StoreAndReload();
}

void StatusTxTextByUse(CellFrame& f) { StatusTextByUse(f, 0, true); }
void StatusRxTextByUse(CellFrame& f) { StatusTextByUse(f, 3, false); }

// ---- Rotary status, short data messages ----

int EditTypedStatus(CellFrame& f, const FieldRow& row, int32_t* value) {
    return EditListTyped(f.Capsule, row.list, Flex0, value, &f.Result);
}

void SdmMessage(CellFrame& f) {
    if (EditDocumentSegTextWide(f, f.Rec.SdmMessage) == 1) f.Rec.StoreAndReload();
}

// ---- Encryption keys (kind 28) ----

bool DecodeEncryptionEntry(CellFrame& f) {
    if (f.Image == nullptr || !IsIndexInKindRange(kKindDigEncryption, f.Index)) return false;
    f.Rec.SetImage(f.Image);
    f.Rec.Decode(kKindDigEncryption, f.Index);
    return true;
}

bool LowLevelCompatible(const CellFrame& f) { return ImageBit(f, kCompatibilityByte, 0).value_or(0) != 0; }

// The key is a secret: a set key shows the mask on every call (drawn or printed), the in-place
// editor starts from an empty text, and the stored number never reaches the display text.
void EncryptionKey(CellFrame& f) {
    if (!DecodeEncryptionEntry(f)) return;
    int32_t key = f.Rec.EncKey;
    if (EditWrappedInt(f.Capsule, &key, 1, 32767, 0, 1, std::string(), false, false, &f.Result) == 1) {
        f.Rec.EncKey = key;
        f.Rec.EncBit7 = 1;
        f.Rec.StoreAndReload();
    }
    if (f.Result != 2) f.Capsule.Text = f.Rec.EncBit7 != 0 ? kKeyMask : "";
    if (!LowLevelCompatible(f) && f.Rec.EncBit7 == 0 && f.Rec.EncBit6 != 0) f.Capsule.MarkError = 1;
}

// Whether an earlier entry has the same key ID set.
bool EarlierEntryHasKeyId(const CellFrame& f, int key_id) {
    datCh other(f.Image);
    for (int i = 0; i < f.Index; ++i) {
        other.Decode(kKindDigEncryption, i);
        if (other.EncBit6 != 0 && other.EncKeyId == key_id) return true;
    }
    return false;
}

void EncryptionKeyId(CellFrame& f) {
    f.RefreshFlags |= RefreshAll;
    if (!DecodeEncryptionEntry(f)) return;
    if (LowLevelCompatible(f)) {
        NotApplicable(f, NaForm{NaText::Dashes3, false, true});
        return;
    }
    int32_t id = f.Rec.EncKeyId;
    if (EditInt(f.Capsule, &id, 0, 63, &f.Result) == 1) {
        f.Rec.EncKeyId = id;
        f.Rec.EncBit6 = 1;
        f.Rec.StoreAndReload();
    }
    if (f.Rec.EncBit6 == 0 && !IsDigitKey(KeyChar(f.Key()))) f.Capsule.Text.clear();
    if (f.Rec.EncBit7 != 0 && f.Rec.EncBit6 == 0) f.Capsule.MarkError = 1;
    if (f.Rec.EncBit6 != 0 && EarlierEntryHasKeyId(f, f.Rec.EncKeyId)) f.Capsule.MarkError = 1;
}

// ---- Rows ----

const FieldRow kDigitalListRows[] = {
    Row(CL_Digi_Ind_Id_Sel, RecordField(&datChFields::DigInvSel)).Pick(kOnOff2I).After(&RebuildAlphaIndex),
    Row(CL_Digi_NacCh_Sel, RecordField(&datChFields::NacSel)).Pick(kOnOff2I),
    Row(CL_Digi_CcCh_Sel, RecordField(&datChFields::CcSel, 0, 0)).Pick(kOnOff2I),
    Row(CL_Digi_Msg_Status_Beep, RecordField(&datChFields::DsBeep)).Pick("GI_Sheet_Sel_RxC_Beep2"),
    Row(CL_Digi_Msg_Status_Selection, RecordField(&datChFields::DsSelection))
        .Pick(kOnOff2)
        .NotApplicableWhen(NotUsed(&SelectionNotUsed, NaText::Dashes3)),
    Row(CL_Digi_Msg_Status_Selection_forNoLCD, RecordField(&datChFields::DsSelection))
        .Pick(kOnOff2)
        .NotApplicableWhen(NotUsed(&SelectionNotUsed, NaText::Dashes3)),
    Row(CL_Digi_Msg_Status_RX, RecordField(&datChFields::DsRx)).Pick(kOnOff2I).NotApplicableWhen(NotUsed(&FunctionUse)),
    Row(CL_Digi_Msg_Status_DecExo, RecordField(&datChFields::DsDecExo))
        .Pick(kOnOff2)
        .NotApplicableWhen(NotUsed(&FunctionUseOrRx)),
    Row(CL_Digi_Msg_Status_AUD, RecordField(&datChFields::DsAud))
        .Pick("GI_Sheet_Sel_RxC_Aud")
        .NotApplicableWhen(NotUsed(&AudioNotUsed, NaText::Dashes3)),
    Row(CL_Digi_Msg_Status_TX, RecordField(&datChFields::DsTx)).Pick(kOnOff2).NotApplicableWhen(NotUsed(&FunctionUse)),
    Row(CL_Digi_Msg_Status_TX_forNoLCD, RecordField(&datChFields::DsTx))
        .Pick(kOnOff2)
        .NotApplicableWhen(NotUsed(&FunctionUse)),
    Row(CL_Digi_RotaryStatus_StatusNumber, RecordField(&datChFields::RotaryStatusNo))
        .Pick("GI_Sheet_Sel_Dig_Status_PowerStatus")
        .Custom(&EditTypedStatus),
    Row(CL_Digi_SDM_Sel, RecordField(&datChFields::SdmSel)).Pick(kOnOff2),
};

}  // namespace

void RegisterDigitalListCases() {
    RegisterFieldRows(kDigitalListRows);
    RegisterCellCase(CL_Digi_Ind_Id_Dec, &IndividualId);
    RegisterCellCase(CL_Digi_Ind_Id_Name, &IndividualIdName);
    RegisterCellCase(CL_Digi_NacCh_RxNac, &NacRx);
    RegisterCellCase(CL_Digi_NacCh_TxNac, &NacTx);
    RegisterCellCase(CL_Digi_CcCh_RxCc, &CcRx);
    RegisterCellCase(CL_Digi_CcCh_TxCc, &CcTx);
    RegisterCellCase(CL_Digi_Msg_Status_Text_Rx, &StatusTextRx);
    RegisterCellCase(CL_Digi_Msg_Status_Text_Tx, &StatusTextTx);
    RegisterCellCase(CL_Digi_Msg_Status_AUX, &StatusAux);
    RegisterCellCase(CL_Digi_Msg_Status_Vibration, &StatusVibration);
    RegisterCellCase(CL_Digi_Msg_Status_Text_List_StatusDigit, &StatusTxTextByUse);
    RegisterCellCase(CL_Digi_Msg_Status_Text_List_StatusDigit_Rx, &StatusRxTextByUse);
    RegisterCellCase(CL_Digi_SDM_Message, &SdmMessage);
    RegisterCellCase(CL_Digi_Encryption_Key, &EncryptionKey);
    RegisterCellCase(CL_Digi_Encryption_KeyId, &EncryptionKeyId);
}

}  // namespace cells
