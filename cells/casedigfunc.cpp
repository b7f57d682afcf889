// NXDN digital function cells: status messages (polling, power-on and power-off status,
// status with position), short data messages, call alert, radio check, stun, revive, kill,
// ambience listening, remote monitor and the GPS position reports with their triggers. All
// of them edit the document image directly.
//
// The function status selections (stun, revive, kill, ambience listening) would swap a
// status's fields with the function's saved set and mark the status with its use; this model
// stores no use, so every reload would forget which status holds the swapped fields and
// repeated picks would scatter them. Those cells show "----" and change nothing.
#include <optional>

#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/editint.h"
#include "cells/editpick.h"
#include "cells/editref.h"
#include "cells/editrefs.h"
#include "cells/editstatus.h"
#include "cells/fieldtable.h"
#include "cells/ringervalue.h"
#include "image/datCh.h"
#include "image/imageops.h"

namespace cells {

namespace {

constexpr const char* kOnOffI = "GI_Sheet_Sel_Misc_OnOff_I";
constexpr const char* kEnable = "GI_Sheet_Sel_Misc_Enable3";
constexpr const char* kBell = "GI_Sheet_Digital_CallAlert_Bell";
constexpr int kCallLogByte = 116408;  // bit 7: call log on
constexpr int kGpsTriggers = 116394;
constexpr int kGpsDetection = 116425;

// ---- Status-number cells ----

struct StatusNumberCell {
    int cell_id;
    const char* list_key;
    int chooser;
    int use;
};

constexpr StatusNumberCell kStatusNumberCells[] = {
    {CL_Digi_Status_Set_PowerONStat, "GI_Sheet_Sel_Dig_Status_TxStatus", Flex_StatusList_ChNo_StatusDigit, 0},
    {CL_Digi_Status_Set_PowerOFFStat, "GI_Sheet_Sel_Dig_Status_TxStatus", Flex_StatusList_ChNo_StatusDigit, 0},
    {CL_Digi_Status_Set_GpsStatus, "GI_Sheet_Sel_Dig_Status_RxStatus", Flex_StatusList_ChNo_StatusDigit_Rx, 3},
    {CL_Digi_Status_Set_Send_Status_Num, "GI_Sheet_Sel_Dig_Status_TxStatus_WithLast", Flex_StatusList_ChNo_LastStatus,
     2},
};

const StatusNumberCell* StatusNumberCellOf(int cell_id) {
    for (const StatusNumberCell& c : kStatusNumberCells)
        if (c.cell_id == cell_id) return &c;
    return nullptr;
}

int EditStatusNumber(CellFrame& f, const FieldRow& row, int32_t* value) {
    const StatusNumberCell* c = StatusNumberCellOf(row.cell_id);
    if (c == nullptr || f.Image == nullptr) return 0;
    return EditStatusSelection(f.Capsule, c->list_key, c->chooser, value, *f.Image, c->use, &f.Result);
}

// Marked when the status may not serve the cell's use.
void MarkBlockedStatus(CellFrame& f, const FieldRow& row, int32_t value) {
    const StatusNumberCell* c = StatusNumberCellOf(row.cell_id);
    if (c != nullptr && f.Image != nullptr && IsDigStatusBlockedForUse(*f.Image, c->use, value))
        f.Capsule.MarkError = 1;
}

// ---- Call-list reference cells ----

bool IsConventionalReference(int cell_id) {
    return cell_id == CL_Digi_Status_Set_PowerStatID || cell_id == CL_Digi_Gps_GPS_Send_ID;
}

int EditCallListEntry(CellFrame& f, const FieldRow& row, int32_t* value) {
    if (f.Image == nullptr) return 0;
    const char* kind = IsConventionalReference(row.cell_id) ? "NXDNConv" : "NXDNSingle";
    return EditCallListRef(f.Capsule, *f.Image, kind, value, true, &f.Result);
}

// Marked when the entry does not exist, is a talk group, or has its ID for the system off. The
// number is checked against the count before the entry is decoded.
void MarkCallListEntry(CellFrame& f, const FieldRow& row, int32_t value) {
    if (f.Image == nullptr) return;
    if (value < 0 || value >= GetListCount(kKindCallList)) {
        f.Capsule.MarkError = 1;
        return;
    }
    datCh entry(f.Image);
    entry.Decode(kKindCallList, value);
    const bool off = IsConventionalReference(row.cell_id) ? entry.NxdnConvOff != 0 : entry.NxdnSingleOff != 0;
    if (entry.NxdnIdType == 0 || off) f.Capsule.MarkError = 1;
}

// ---- Fixed IDs ----

int EditUnitId(CellFrame& f, const FieldRow&, int32_t* value) {
    return EditInt(f.Capsule, value, 1, std::max(1, f.UnitIdMax), &f.Result);
}

// ---- Own cases ----

void SdmRinger(CellFrame& f) { EditRingerValue(f, RingerPlace{121164, 2, 121165, 121166}); }
void CallAlertRinger(CellFrame& f) { EditRingerValue(f, RingerPlace{121168, 2, 121171, 121172}); }

// The call-alert AUX output and its action; the action is kept only while an output is chosen.
void CallAlertAux(CellFrame& f) {
    const FieldPlace port_place = Byte(121169);
    const FieldPlace action_place = Bits(121170, 1, 0);
    const std::optional<int32_t> port = ReadFieldPlace(f, port_place);
    const std::optional<int32_t> action = ReadFieldPlace(f, action_place);
    if (!port || !action) return;
    int32_t p = *port;
    int32_t a = *action;
    if (EditAuxAction(f.Capsule, &p, &a, &f.RefreshFlags, "GI_Sheet_Sel_RxC_Aux2", &f.Result) != 1) return;
    WriteFieldPlace(f, port_place, p);
    WriteFieldPlace(f, action_place, p > 0 ? a : 0);
}

// An emergency report switches the man-down, lone-worker, motion and stationary reports with
// it; the four bits follow on every call.
void GpsOnEmergency(CellFrame& f) {
    const std::optional<int> on = ImageBit(f, kGpsTriggers, 3);
    if (!on || !ImageBit(f, kGpsDetection, 0)) return;
    int32_t v = *on;
    if (EditListPickFlex0(f.Capsule, kEnable, &v, &f.Result) == 1) SetImageBit(f, kGpsTriggers, 3, v != 0);
    const bool set = ImageBit(f, kGpsTriggers, 3).value_or(0) != 0;
    SetImageBit(f, kGpsTriggers, 2, set);
    SetImageBit(f, kGpsTriggers, 1, set);
    SetImageBit(f, kGpsDetection, 1, set);
    SetImageBit(f, kGpsDetection, 0, set);
}

// ---- Rows ----

bool Always(const CellFrame&) { return true; }

constexpr FieldNa kNoStoredUse{When(&Always), NaText::Dashes4, false, false, true};

constexpr FieldRow StatusNumber(int id, FieldPlace place) {
    return Row(id, place).Custom(&EditStatusNumber).After(&MarkBlockedStatus);
}
constexpr FieldRow CallListEntry(int id, int offset) {
    return Row(id, Be16(offset)).Custom(&EditCallListEntry).After(&MarkCallListEntry);
}
constexpr FieldRow Enable(int id, FieldPlace place) { return Row(id, place).Pick(kEnable); }

const FieldRow kDigitalFunctionRows[] = {
    // Status messages
    Row(CL_Digi_Status_Set_AllowPoll, Bit(121138, 3)).OnOff(),
    Row(CL_Digi_Status_Set_PollTX, Bit(121138, 2)).OnOff(),
    Row(CL_Digi_Status_Set_Log, Bit(121138, 4)).OnOff().GreyUnless(kCallLogByte, 7),
    StatusNumber(CL_Digi_Status_Set_PowerONStat, Byte(121139)),
    StatusNumber(CL_Digi_Status_Set_PowerOFFStat, Byte(121140)),
    CallListEntry(CL_Digi_Status_Set_PowerStatID, 121142),
    CallListEntry(CL_Digi_Status_Set_VEXA_PowerStatID, 121482),
    StatusNumber(CL_Digi_Status_Set_GpsStatus, Byte(121141)),
    Row(CL_Digi_Status_Set_RequestAck, Bit(121138, 5)).Pick(kOnOffI),
    Row(CL_Digi_Status_Set_Bell, Bits(121138, 1, 0)).Pick(kBell),
    Enable(CL_Digi_Status_Set_Send_Voice, Bit(116396, 7)),
    StatusNumber(CL_Digi_Status_Set_Send_Status_Num, Byte(116397)),
    // Short data messages
    Row(CL_Digi_SDM_Setting_RX, Bit(121164, 3)).OnOff(),
    Row(CL_Digi_SDM_Setting_Log, Bit(121164, 4)).OnOff().GreyUnless(kCallLogByte, 7),
    Row(CL_Digi_SDM_Setting_RequestAck, Bit(121164, 5)).Pick(kOnOffI),
    Row(CL_Digi_SDM_Setting_Bell, Bits(121164, 1, 0)).Pick(kBell),
    // Call alert
    Row(CL_Digi_CallAlert_RX, Bit(121168, 7)).OnOff(),
    Row(CL_Digi_CallAlert_TX, Bit(121168, 6)).OnOff(),
    Row(CL_Digi_CallAlert_ShowIcon, Bits(121168, 1, 0)).Pick(kBell),
    Row(CL_Digi_CallAlert_Log, Bit(121168, 5)).OnOff().GreyUnless(kCallLogByte, 7),
    Row(CL_Digi_CallAlert_DecExo, Bit(121168, 4)).OnOff(),
    Row(CL_Digi_CallAlert_RequestAck, Bit(121170, 7)).Pick(kOnOffI),
    // Radio check
    Row(CL_Digi_RadioChk_RX, Bit(121174, 7)).OnOff(),
    Row(CL_Digi_RadioChk_TX, Bit(121174, 6)).OnOff(),
    // Stun, revive, kill, ambience listening
    Row(CL_Digi_Stun_Status, FieldPlace{}).NotApplicableWhen(kNoStoredUse),
    Row(CL_Digi_Stun_RX, Bit(121176, 7)).OnOff(),
    Row(CL_Digi_Stun_TX, Bit(121176, 6)).OnOff(),
    Row(CL_Digi_Stun_Mode, Bit(121176, 5)).Pick("GI_Sheet_Sel_Dig_Stun_Mode"),
    Enable(CL_Digi_Stun_FixedID_Enable, Bit(116382, 2)),
    Row(CL_Digi_Stun_FixedID, Be16(116366)).Custom(&EditUnitId),
    Row(CL_Digi_Stun_VEXA_FixedID, Be16(116368)).Int(1, 2000),
    Row(CL_Digi_Revive_Status, FieldPlace{}).NotApplicableWhen(kNoStoredUse),
    Row(CL_Digi_Revive_RX, Bit(121180, 7)).OnOff(),
    Row(CL_Digi_Revive_TX, Bit(121180, 6)).OnOff(),
    Row(CL_Digi_Kill_Status, FieldPlace{}).NotApplicableWhen(kNoStoredUse),
    Row(CL_Digi_Kill_RX, Bit(121178, 7)).OnOff(),
    Row(CL_Digi_Kill_TX, Bit(121178, 6)).OnOff(),
    Enable(CL_Digi_Kill_FixedID_Enable, Bit(116382, 3)),
    Row(CL_Digi_Kill_FixedID, Be16(116362)).Custom(&EditUnitId),
    Row(CL_Digi_Kill_VEXA_FixedID, Be16(116364)).Int(1, 2000),
    Row(CL_Digi_Ambience_Status, FieldPlace{}).NotApplicableWhen(kNoStoredUse),
    // Remote monitor
    Row(CL_Digi_RMONI_RX, Bit(121182, 7)).OnOff(),
    Row(CL_Digi_RMONI_TX, Bit(121182, 6)).OnOff(),
    Row(CL_Digi_RMONI_TXTimer, Byte(121183)).Timer(1, false, 1, 255),
    Row(CL_Digi_RMONI_Mode, Bit(121182, 5)).Pick("GI_Sheet_Sel_Dig_RMONI_Mode"),
    // GPS reports
    Enable(CL_Digi_Gps_Fix_Id, Bit(kGpsTriggers, 7)).RefreshOnChange(),
    CallListEntry(CL_Digi_Gps_GPS_Send_ID, 116410),
    CallListEntry(CL_Digi_GPS_VEXA_GPS_Send_ID, 121484),
    Enable(CL_Digi_Gps_Send_Voice, Bit(132696, 6)),
    Enable(CL_Digi_Gps_Send_Status, Bit(kGpsTriggers, 6)),
    Enable(CL_Digi_Gps_Send_Sdm, Bit(kGpsTriggers, 5)),
    Enable(CL_Digi_Gps_Send_CallAlert, Bit(kGpsTriggers, 4)),
    Enable(CL_Digi_Gps_Send_ManDown, Bit(kGpsTriggers, 2)),
    Enable(CL_Digi_Gps_Send_Stationary, Bit(kGpsDetection, 0)),
    Enable(CL_Digi_Gps_Send_Motion, Bit(kGpsDetection, 1)),
    Enable(CL_Digi_Gps_Send_LoneWorker, Bit(kGpsTriggers, 1)),
    Row(CL_Digi_Gps_Sentence, Bits(116396, 5, 4)).Pick("GI_Sheet_Sel_Digi_GpsSentence"),
    Enable(CL_Digi_Gps_Send_Login, Bit(kGpsTriggers, 0)),
    Enable(CL_Digi_Gps_Send_Logoff, Bit(116396, 6)),
};

}  // namespace

void RegisterDigitalFunctionCases() {
    RegisterFieldRows(kDigitalFunctionRows);
    RegisterCellCase(CL_Digi_SDM_Setting_Ringer, &SdmRinger);
    RegisterCellCase(CL_Digi_CallAlert_Ringer, &CallAlertRinger);
    RegisterCellCase(CL_Digi_CallAlert_Aux, &CallAlertAux);
    RegisterCellCase(CL_Digi_Gps_Send_Emer, &GpsOnEmergency);
}

}  // namespace cells
