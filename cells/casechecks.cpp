// The warning-check cells: one case for all of them, driven by the member table.
#include "cells/casechecks.h"

#include <algorithm>

#include "cells/cellengine.h"
#include "cells/cellsupport.h"
#include "cells/cellvocab.h"
#include "cells/editkeyfunc.h"
#include "cells/keyfunctionpair.h"
#include "common/cmcEeprom.h"
#include "image/imageops.h"
#include "image/imageplaces.h"

namespace cells {

namespace {

// Short names for the mark bits a member row passes on. CheckCase masks each member's marks with
// them, so a warning raised by a row that carries only E is dropped, and EW lets both through.
constexpr uint8_t E = kCheckE;
constexpr uint8_t W = kCheckW;
constexpr uint8_t EW = kCheckE | kCheckW;

// ---- Conditions ----

bool Tolq(const ModelOptionFlags& o, int) { return o.OptTolq; }
bool Mdc(const ModelOptionFlags& o, int) { return o.OptMdc; }
// Both options must be on: 2-tone data counts only when the combined 2T5T option and its own
// Opt2Tone are set. FiveTone pairs the options the same way.
bool TwoTone(const ModelOptionFlags& o, int) { return o.Opt2T5T && o.Opt2Tone; }
bool FiveTone(const ModelOptionFlags& o, int) { return o.Opt2T5T && o.Opt5Tone; }
// Looks at Opt5Tone alone, so the 10T code row in kCallList is still checked when Opt2T5T is off,
// a case in which FiveTone would drop it.
bool FiveToneOnly(const ModelOptionFlags& o, int) { return o.Opt5Tone; }
bool Digital(const ModelOptionFlags& o, int) { return o.OptDigital; }
bool Conv(const ModelOptionFlags& o, int) { return o.OptNxdnConv; }
bool Sst(const ModelOptionFlags& o, int) { return o.OptNxdnSst; }
bool Mst(const ModelOptionFlags& o, int) { return o.OptNxdnMst; }
bool SstOrLtr(const ModelOptionFlags& o, int) { return o.OptNxdnSst || o.OptLtr; }
bool AnalogSig(const ModelOptionFlags& o, int) { return o.OptAnalogSig; }
bool TonesOrMdc(const ModelOptionFlags& o, int) { return o.Opt2T5T || o.OptMdc; }
// Holds on view types 0 to 2 only. The lower bound matters because a negative view type would
// otherwise pass the v <= 2 test.
bool FiveToneHandHeld(const ModelOptionFlags& o, int v) { return FiveTone(o, v) && v >= 0 && v <= 2; }
bool MdcHandHeld(const ModelOptionFlags& o, int v) { return o.OptMdc && v >= 0 && v <= 2; }
bool Mobile(const ModelOptionFlags&, int v) { return v == 3 || v == 4; }
bool View2(const ModelOptionFlags&, int v) { return v == 2; }
bool NotView2(const ModelOptionFlags&, int v) { return v != 2; }
// Narrower than NotView2: it also excludes view type 4, which keeps key positions 2 to 5 out of
// the check on that view.
bool NotView2Or4(const ModelOptionFlags&, int v) { return v != 2 && v != 4; }

// ---- Member lists ----

constexpr CheckMember kZone[] = {
    {CT_BankOp, CL_Zone_Digital_RXTalkgroup, EW},
    {CT_BankOp, CL_Mch_TrunkType, EW},
    {CT_BankOp, CL_VoteZone_Encryption, EW},
};
// The bits differ from row to row on purpose: Atr, the NACs, the profile and signalling selections
// and the frequencies report errors only, WNM reports warnings only, and Dig_Sig and Encryption_No
// report both.
constexpr CheckMember kMch[] = {
    {CT_Mch_Check, CL_Mch_Dig_Sig, EW},
    {CT_Mch_Check, CL_Mch_Atr, E},
    {CT_Mch_Check, CL_Mch_WNM, W},
    {CT_Mch_Check, CL_Mch_TxNac, E},
    {CT_Mch_Check, CL_DigiProConv_ProfListSel, E},
    {CT_Mch_Check, CL_DigiProSst_ProfListSel, E},
    {CT_Mch_Check, CL_AnaPro_SigListSel, E},
    {CT_Mch_Check, CL_Mch_FreqR, E},
    {CT_Mch_Check, CL_Mch_FreqT, E},
    {CT_Mch_Check, CL_Mch_Encryption_No, EW},
};
constexpr CheckMember kUserTone[] = {
    {CT_UserTone, CL_UTone_Dec_Low, W},
    {CT_UserTone, CL_UTone_Dec_High, W},
};
constexpr CheckMember kMskIdRange[] = {{CT_Null, CL_Msk_AdrRange_Killer, E}};
constexpr CheckMember kMskOwnIdGroup[] = {{CT_MSK_IdGroup, CL_Msk_IdGroup_Adr, E}};
constexpr CheckMember kMskConfig[] = {{CT_Null, CL_Msk_Cfg_Status_FixBaseId, E}};
constexpr CheckMember kMskProfile[] = {
    {CT_AnaProf_MSK, CL_AnaProf_Mch_Msk_Rpt, EW},
    {CT_AnaProf_MSK, CL_AnaProf_Mch_Msk_Stn, E},
};
constexpr CheckMember kMskGps[] = {{CT_Null, CL_Msk_Cfg_Gps_FixBaseId, E}};
constexpr CheckMember kMdcSelfId[] = {{CT_Null, CL_Mdc_General_Self_Id, W}};
constexpr CheckMember kMdcStatus[] = {{CT_Null, CL_Mdc_Status_Enabled, W}};
constexpr CheckMember k2TCode[] = {{CT_2Tone_Code, CL_2T_Code, E}};
constexpr CheckMember k5TCode[] = {{CT_RX_Code, CL_5TRx_Abc, EW}};
constexpr CheckMember k5TTxComm[] = {
    {CT_Null, CL_5TTx_ResetCodeAssign1, E},
    {CT_Null, CL_5TTx_ResetCodeAssign2, E},
};
// The two NXDN id cells appear twice, once for E and once for W. CheckCase ORs the results over
// all rows, so such a pair marks the check just as one EW row would, at the cost of evaluating the
// cell twice. The Mdc, Msk and 10T rows have no W twin, so their warnings never reach the check
// cell.
constexpr CheckMember kCallList[] = {
    {CT_CallList, CL_CallList_NXDN_Id_Conv, E, &Conv},
    {CT_CallList, CL_CallList_NXDN_Id_Single, E, &Sst},
    {CT_CallList, CL_CallList_Mdc_Id, E, &Mdc},
    {CT_CallList, CL_CallList_Msk_Id, E, &Tolq},
    {CT_CallList, CL_CallList_10T_Code, E, &FiveToneOnly},
    {CT_CallList, CL_CallList_NXDN_Id_Conv, W, &Conv},
    {CT_CallList, CL_CallList_NXDN_Id_Single, W, &Sst},
};
constexpr CheckMember kProfConv[] = {
    {CT_DigiProf_Conv, CL_DigiConvProf_Mch_Ind_List, W},
    {CT_DigiProf_Conv, CL_DigiConvProf_Mch_TG_List, W},
    {CT_DigiProf_Conv, CL_DigiConvProf_Mch_Ind_List, E},
    {CT_DigiProf_Conv, CL_DigiConvProf_Mch_TG_List, E},
};
constexpr CheckMember kProfSst[] = {
    {CT_DigiProf_SST, CL_DigiSstProf_Mch_VEXA_Ind_List, W},
    {CT_DigiProf_SST, CL_DigiSstProf_Mch_VEXA_TG_List, W},
    {CT_DigiProf_SST, CL_DigiSstProf_Mch_VEXA_Ind_List, E},
    {CT_DigiProf_SST, CL_DigiSstProf_Mch_VEXA_TG_List, E},
};
constexpr CheckMember kProfMst[] = {
    {CT_DigiProf_MST, CL_DigiMstProf_Mch_Multisite_Ind_List, W},
    {CT_DigiProf_MST, CL_DigiMstProf_Mch_Multisite_TG_List, W},
    {CT_DigiProf_MST, CL_DigiMstProf_Mch_Multisite_Ind_List, E},
    {CT_DigiProf_MST, CL_DigiMstProf_Mch_Multisite_TG_List, E},
};
// This cell is split between two checks: CL_Check_Dig_Ind_Id uses this list and shows its errors,
// while CL_Check_Dig_IndID uses kDigIndIdW and shows its warnings. Both groups must run over the
// same list kind to cover the same entries.
constexpr CheckMember kDigIndIdE[] = {{CT_DIG_Inv, CL_Digi_Ind_Id_Dec, E}};
constexpr CheckMember kDigIdRange[] = {
    {CT_Null, CL_Digi_Config_Global_ID, E},
    {CT_Null, CL_Digi_Config_Global_ID_Auto, E},
    {CT_Null, CL_Digi_Config_Global_ID_Trunk, E},
    {CT_Null, CL_Digi_Config_Global_ID_Auto_Trunk, E},
    {CT_Null, CL_Digi_Trunk_Own_IdRange_Start, E},
    {CT_Null, CL_Digi_Trunk_Own_IdRange_End, E},
    {CT_Null, CL_Digi_Trunk_Group_IdRange_Start, E},
    {CT_Null, CL_Digi_Trunk_Group_IdRange_End, E},
};
constexpr CheckMember kRotaryStatus[] = {{CT_DIG_RotaryStatus, CL_Digi_RotaryStatus_StatusNumber, E}};
// The group itself has no condition, so these row conditions do all the filtering. With the
// digital and all three NXDN options off, no row is evaluated and the check stays unmarked.
constexpr CheckMember kStatusSetting[] = {
    {CT_Null, CL_Digi_Status_Set_PowerONStat, E, &Digital},
    {CT_Null, CL_Digi_Status_Set_PowerOFFStat, E, &Digital},
    {CT_Null, CL_Digi_Status_Set_GpsStatus, E, &Digital},
    {CT_Null, CL_Digi_Status_Set_Send_Status_Num, E, &Digital},
    {CT_Null, CL_Digi_Status_Set_PowerStatID, EW, &Conv},
    {CT_Null, CL_Digi_Status_Set_VEXA_PowerStatID, EW, &Sst},
    {CT_Null, CL_Digi_Status_Set_Multisite_PowerStatID, EW, &Mst},
};
constexpr CheckMember kDigOption[] = {{CT_DIG_Op, CL_VEXA_Op_CallInfoDisp, W}};
constexpr CheckMember kConvExpert[] = {{CT_Null, CL_Digi_Expert_T_Emer_Barr, W}};
// The conventional GPS send ID is shown (and so marked) only with NXDN conventional.
constexpr CheckMember kDigGps[] = {
    {CT_Null, CL_Digi_Gps_GPS_Send_ID, E, &Conv},
    {CT_Null, CL_Digi_Gps_Send_ID_Trunk, E},
};
constexpr CheckMember kTransparent[] = {
    {CT_Null, CL_Comm_RS_FixedID_Conv, EW, &Conv},
    {CT_Null, CL_Comm_RS_FixedID_SingleTrunk, EW, &Sst},
    {CT_Null, CL_Comm_RS_FixedID_MultiTrunk, EW, &Mst},
};
// Only the GPS page's own cell: the send IDs lie on the digital GPS page, whose check
// (kGpsDigital) marks that page's node for them.
constexpr CheckMember kGpsAutoTx[] = {
    {CT_Null, CL_Comm_Gps_MoveGps, W},
};
constexpr CheckMember kGpsDigital[] = {
    {CT_Null, CL_Digi_Gps_GPS_Send_ID, EW, &Conv},
    {CT_Null, CL_Digi_GPS_VEXA_GPS_Send_ID, EW, &Sst},
    {CT_Null, CL_Digi_GPS_Multisite_GPS_Send_ID, EW, &Mst},
};
constexpr CheckMember kNacch[] = {{CT_DIG_NacCh, CL_Digi_NacCh_TxNac, E}};
constexpr CheckMember kDigIndIdW[] = {{CT_DIG_Inv, CL_Digi_Ind_Id_Dec, W}};
constexpr CheckMember kLtrRepeater[] = {{CT_BankOp, CL_Mch_Rpt, EW}};
constexpr CheckMember kRoam[] = {{CT_Null, CL_MultiSite_RetRSSI, W}};
// The group already requires AnalogSig. The Dec row additionally needs Opt2T5T or OptMdc, so with
// neither of them only Log and Emg are checked.
constexpr CheckMember kProfAnalog[] = {
    {CT_AnaProf_Signaling, CL_AnaProf_Mch_SigType_Log, E},
    {CT_AnaProf_Signaling, CL_AnaProf_Mch_SigType_Emg, E},
    {CT_AnaProf_Signaling, CL_AnaProf_Mch_SigType_Dec, E, &TonesOrMdc},
};
constexpr CheckMember kProf2Tone[] = {{CT_AnaProf_2Tone, CL_AnaProf_Mch_2Tone, E}};
constexpr CheckMember kProf5Tone[] = {
    {CT_AnaProf_5Tone, CL_AnaProf_Mch_Rpt_C, E},
    {CT_AnaProf_5Tone, CL_AnaProf_Mch_Stn_C, E},
    {CT_AnaProf_5Tone, CL_AnaProf_Mch_Id_C, E},
};
// On view type 3 or 4 only the LoneWorker and EmerKey rows remain, because the other three need a
// view type from 0 to 2.
constexpr CheckMember kEmergency[] = {
    {CT_Null, CL_Emer_5T_Code_LoneWorker, E, &FiveTone},
    {CT_Null, CL_Emer_5T_Code_EmerKey, E, &FiveTone},
    {CT_Null, CL_Emer_5T_Code_Mandown, E, &FiveToneHandHeld},
    {CT_Null, CL_Emer_5T_Code_MotionDetection, E, &FiveToneHandHeld},
    {CT_Null, CL_Emer_5T_Code_StationaryDetection, E, &FiveToneHandHeld},
};
constexpr CheckMember kEncryption[] = {
    {CT_DIG_Encryption, CL_Digi_Encryption_Key, E},
    {CT_DIG_Encryption, CL_Digi_Encryption_KeyId, E},
};
// The OptPort rows are checked on every view type, the ExtPort rows only on types 3 and 4. A new
// port needs both an E row and a W row, or one of its marks will be lost.
constexpr CheckMember kPorts[] = {
    {CT_Null, CL_OptPort_InOut_1, E}, {CT_Null, CL_OptPort_InOut_2, E}, {CT_Null, CL_OptPort_InOut_3, E},
    {CT_Null, CL_OptPort_InOut_4, E}, {CT_Null, CL_OptPort_InOut_5, E},
    {CT_Null, CL_OptPort_InOut_1, W}, {CT_Null, CL_OptPort_InOut_2, W}, {CT_Null, CL_OptPort_InOut_3, W},
    {CT_Null, CL_OptPort_InOut_4, W}, {CT_Null, CL_OptPort_InOut_5, W},
    {CT_Null, CL_ExtPort_InOut_1, E, &Mobile}, {CT_Null, CL_ExtPort_InOut_2, E, &Mobile},
    {CT_Null, CL_ExtPort_InOut_3, E, &Mobile}, {CT_Null, CL_ExtPort_InOut_4, E, &Mobile},
    {CT_Null, CL_ExtPort_InOut_5, E, &Mobile}, {CT_Null, CL_ExtPort_InOut_6, E, &Mobile},
    {CT_Null, CL_ExtPort_InOut_7, E, &Mobile}, {CT_Null, CL_ExtPort_InOut_8, E, &Mobile},
    {CT_Null, CL_ExtPort_InOut_9, E, &Mobile},
    {CT_Null, CL_ExtPort_InOut_1, W, &Mobile}, {CT_Null, CL_ExtPort_InOut_2, W, &Mobile},
    {CT_Null, CL_ExtPort_InOut_3, W, &Mobile}, {CT_Null, CL_ExtPort_InOut_4, W, &Mobile},
    {CT_Null, CL_ExtPort_InOut_5, W, &Mobile}, {CT_Null, CL_ExtPort_InOut_6, W, &Mobile},
    {CT_Null, CL_ExtPort_InOut_7, W, &Mobile}, {CT_Null, CL_ExtPort_InOut_8, W, &Mobile},
    {CT_Null, CL_ExtPort_InOut_9, W, &Mobile},
};
// In kKeyCodeMember rows the second field is an offset into a key code table, not a cell id, and
// the last field picks the shifted table. On view type 2 this leaves the normal codes 6, 8, 14 and
// 15; on view type 4 it leaves 0, 1, 6 and 8 in both tables. The two CT_Null rows at the end are
// ordinary cells and take the usual path.
constexpr CheckMember kKeyDisp[] = {
    {kKeyCodeMember, 0, W, &NotView2, false},     {kKeyCodeMember, 0, W, &NotView2, true},
    {kKeyCodeMember, 1, W, &NotView2, false},     {kKeyCodeMember, 1, W, &NotView2, true},
    {kKeyCodeMember, 2, W, &NotView2Or4, false},  {kKeyCodeMember, 2, W, &NotView2Or4, true},
    {kKeyCodeMember, 3, W, &NotView2Or4, false},  {kKeyCodeMember, 3, W, &NotView2Or4, true},
    {kKeyCodeMember, 4, W, &NotView2Or4, false},  {kKeyCodeMember, 4, W, &NotView2Or4, true},
    {kKeyCodeMember, 5, W, &NotView2Or4, false},  {kKeyCodeMember, 5, W, &NotView2Or4, true},
    {kKeyCodeMember, 6, W, nullptr, false},       {kKeyCodeMember, 6, W, &NotView2, true},
    {kKeyCodeMember, 8, W, nullptr, false},       {kKeyCodeMember, 8, W, &NotView2, true},
    {kKeyCodeMember, 14, W, &View2, false},       {kKeyCodeMember, 15, W, &View2, false},
    {CT_Null, CL_KDisp_RotarySelStat, W},         {CT_Null, CL_KDisp_PwrSW, W},
};
// The Ope cells contribute only errors and the Mode cells only warnings.
constexpr CheckMember kREncPos[] = {
    {CT_REncPosDisp, CL_KDisp_SigSelTbl_Ope, E},
    {CT_REncPosDisp, CL_KDisp_SigSelTbl_Ope_Shift, E},
    {CT_REncPosDisp, CL_KDisp_SigSelTbl_Mode, W},
    {CT_REncPosDisp, CL_KDisp_SigSelTbl_Mode_Shift, W},
};
constexpr CheckMember kMdcEmg[] = {{CT_MDC_Emg, CL_Mdc_Emg_Status_No, W}};
constexpr CheckMember kVote[] = {{CT_Null, CL_ScanComm_VoteCheckCONT, W}};
// Cancel_CH has no E row, so an error on it does not mark the scan check, unlike the other three
// channels.
constexpr CheckMember kScan[] = {
    {CT_Scan, CL_ScanList_Prio1_CH, E}, {CT_Scan, CL_ScanList_Prio2_CH, E}, {CT_Scan, CL_ScanList_TX_CH, E},
    {CT_Scan, CL_ScanList_Prio1_CH, W}, {CT_Scan, CL_ScanList_Prio2_CH, W}, {CT_Scan, CL_ScanList_TX_CH, W},
    {CT_Scan, CL_ScanList_Cancel_CH, W},
};

using R = CheckRange;

// The meaning of the fourth field depends on the range. For Fixed it is the number of indices, so
// 64 for encryption runs 0 to 63. For ProfileCount and ListCount it is a channel kind, so 63 for
// the MSK profiles means kind 63 and not 63 profiles. The other ranges ignore it. Each check_id
// should appear once, since CheckGroupOf returns the first match and a later duplicate would never
// be used.
const CheckGroup kGroups[] = {
    {CL_Check_Zone, nullptr, R::Fixed, 8, kZone},
    {CL_Check_Mch, nullptr, R::BankChannels, 0, kMch},
    {CL_Check_User_Tone_Encode, nullptr, R::Fixed, 15, kUserTone},
    {CL_Check_Msk_IdRange, &Tolq, R::Single, 0, kMskIdRange},
    {CL_Check_Msk_OwnIdGroup, &Tolq, R::Fixed, 8, kMskOwnIdGroup},
    {CL_Check_Msk_Config, &Tolq, R::Single, 0, kMskConfig},
    {CL_Check_Msk_Profile, &Tolq, R::ProfileCount, 63, kMskProfile},
    {CL_Check_Msk_GPS, &Tolq, R::Single, 0, kMskGps},
    {CL_Check_Mdc_SelfID, &Mdc, R::Fixed, 5, kMdcSelfId},
    {CL_Check_MDC_Status, &Mdc, R::Fixed, 80, kMdcStatus},
    {CL_Check_2T_CodeCh, &TwoTone, R::Fixed, 10, k2TCode},
    {CL_Check_5T_CodeCh, &FiveTone, R::Fixed, 11, k5TCode},
    {CL_Check_5T_TxComm, &FiveTone, R::Single, 0, k5TTxComm},
    {CL_Check_CallList, nullptr, R::CallList, 0, kCallList},
    {CL_Check_Profile_Digital_Conv, &Conv, R::ProfileCount, 53, kProfConv},
    {CL_Check_Profile_Digital_SST, &Sst, R::ProfileCount, 54, kProfSst},
    {CL_Check_Profile_Digital_MST, &Mst, R::ProfileCount, 55, kProfMst},
    {CL_Check_Dig_Ind_Id, nullptr, R::ListCount, 20, kDigIndIdE},
    {CL_Check_Dig_IdRange, nullptr, R::Single, 0, kDigIdRange},
    {CL_Check_Dig_RotaryStatus, nullptr, R::Fixed, 16, kRotaryStatus},
    {CL_Check_Dig_StatusSetting, nullptr, R::Single, 0, kStatusSetting},
    {CL_Check_Dig_Option, nullptr, R::Single, 0, kDigOption},
    {CL_Check_Conv_Expert, nullptr, R::Single, 0, kConvExpert},
    {CL_Check_Dig_GPS, nullptr, R::Single, 0, kDigGps},
    {CL_Check_Dig_Transparent, nullptr, R::Single, 0, kTransparent},
    {CL_Check_GPS_Auto_Tx, nullptr, R::Single, 0, kGpsAutoTx},
    {CL_Check_GPS_Digital_Setting, nullptr, R::Single, 0, kGpsDigital},
    {CL_Check_Dig_Nacch, nullptr, R::Fixed, 40, kNacch},
    {CL_Check_Dig_IndID, nullptr, R::ListCount, 20, kDigIndIdW},
    {CL_Check_Ltr_Repeater, &SstOrLtr, R::Fixed, 8, kLtrRepeater},
    {CL_Check_Multisite_RoamSetting, nullptr, R::Single, 0, kRoam},
    {CL_Check_Profile_Analog, &AnalogSig, R::ProfileCount, 59, kProfAnalog},
    {CL_Check_Profile_Analog_2Tone, &TwoTone, R::ProfileCount, 61, kProf2Tone},
    {CL_Check_Profile_Analog_5Tone, &FiveTone, R::ProfileCount, 62, kProf5Tone},
    {CL_Check_Emergency, nullptr, R::Single, 0, kEmergency},
    {CL_Check_Dig_Encryption, nullptr, R::Fixed, 64, kEncryption},
    {CL_Check_ExtPort_PortSetting, nullptr, R::Single, 0, kPorts},
    {CL_Check_KeyDisp, nullptr, R::Single, 0, kKeyDisp},
    {CL_Check_REncPosDisp, &View2, R::Fixed, 16, kREncPos},
    {CL_Check_MDC_Emg, &MdcHandHeld, R::Fixed, 5, kMdcEmg},
    {CL_Check_Vote_Setting, nullptr, R::Single, 0, kVote},
    {CL_Check_Scan_Setting, nullptr, R::Fixed, 17, kScan},
};

// These ids have no row in kGroups, so CheckCase finds no group for them, clears their text and
// leaves the marks alone. When one of them gets a group, take it out of this list, or it will be
// registered twice.
constexpr int kSilent[] = {
    CL_Check_Top,           CL_Check_Profile_Dpmr_Common, CL_Check_Dig_StunSetting, CL_Check_Dig_KillSetting,
    CL_Check_Dig_AmbienceSetting, CL_Check_Dig_OtapSetting, CL_Check_Dig_OwnID,   CL_Check_Trunk_Top,
    CL_CHeck_Trunk_System,  CL_Check_Trunk_AA,            CL_Check_Trunk_ChIdOp,  CL_Check_Trunk_ChId,
    CL_Check_Trunk_SHunt,   CL_Check_Trunk_HuntOp,        CL_Check_Trunk_IdRange, CL_Check_Trunk_Option,
    CL_Check_Multisite_Repeater, CL_Check_Menu,           CL_Check_Clock_Setting, CL_Check_BluetoothSet,
};

// A null condition means the group or member always applies, which is why most rows can leave it
// out.
bool Holds(CheckCondition when, const ModelOptionFlags& options, int view_type) {
    return when == nullptr || when(options, view_type);
}

// The first index and the count of the indices a group runs over.
std::pair<int, int> IndicesOf(const CheckGroup& group, const CellFrame& f) {
    switch (group.range) {
        case CheckRange::Single: return {0, 1};
        case CheckRange::Fixed: return {0, group.count};
        // Here count carries a kind, and the real number of indices is asked for on each
        // evaluation, so the check follows the current number of profiles.
        case CheckRange::ProfileCount: return {0, GetProfileCount(static_cast<ChKind>(group.count))};
        case CheckRange::ListCount: return {0, GetListCount(static_cast<ChKind>(group.count))};
        case CheckRange::CallList: return {0, GetListCount(kKindCallList)};
        case CheckRange::BankChannels:
            // The frame's context word selects the bank. A value outside the banks yields an empty
            // range before any bank lookup is made, so the check ends up unmarked.
            if (f.ContextWord < 0 || f.ContextWord >= places::kBankCount) return {0, 0};
            // The start is the bank's first channel, not 0. A bank starting at channel 10 with 3
            // channels would give {10, 3}, and CheckCase would visit 10, 11 and 12.
            return {BankFirstChannel(f.ContextWord), BankChannelCount(f.ContextWord)};
    }
    // Reached only for a range value that matches no case; a count of 0 makes the loop in
    // CheckCase do nothing.
    return {0, 0};
}

// The warning of a programmable-key code: its function hidden on this view type or needing
// an option that is off.
bool KeyCodeWarns(const CellFrame& f, const CheckMember& m) {
    if (f.Image == nullptr) return false;
    // The member's cell_id is added to the base of the chosen table, so offset 6 with shifted set
    // reads the byte at kKeyShiftedCodes + 6.
    const int place = (m.shifted ? kKeyShiftedCodes : kKeyNormalCodes) + m.cell_id;
    // Guards the raw read below: a place outside the image counts as no warning.
    if (place < 0 || place >= f.Image->Size()) return false;
    const int code = f.Image->Bytes()[place];
    return IsKeyFunctionHidden(code) || IsKeyFunctionUnavailable(code);
}

// Shared handler of all check cells. It finds the group by the frame's cell id, evaluates every
// applicable member at every index, and folds the results into one error and one warning mark.
void CheckCase(CellFrame& f) {
    // Cleared before any early return, so silent cells and groups that are switched off also end
    // up without text.
    f.Capsule.Text.clear();
    const CheckGroup* group = CheckGroupOf(f.CellId);
    if (group == nullptr) return;
    // Options and view type are read once, so all conditions of this pass are judged against the
    // same values.
    const ModelOptionFlags options = CurrentModelOptions();
    const int view_type = CurrentViewType();
    // A group that does not apply stops here, before any count is looked up or member evaluated.
    if (!Holds(group->when, options, view_type)) return;
    const auto [first, count] = IndicesOf(*group, f);
    bool error = false;
    bool warning = false;
    // The end is exclusive, and a count of 0 skips the loop. Evaluation does not stop at the first
    // hit, because an error found early says nothing about whether a warning follows.
    for (int i = first; i < first + count; ++i) {
        for (const CheckMember& m : group->members) {
            if (!Holds(m.when, options, view_type)) continue;
            CellMarks marks;
            // Key codes are read straight from the image and do not use the index i. Their group
            // is Single, so each is read once.
            if (m.category == kKeyCodeMember) {
                marks.warning = KeyCodeWarns(f, m);
            } else {
                marks = EvalCellState(m.category, m.cell_id, i);
            }
            // The mask is tested before the mark. Key code rows carry only W, so their error mark,
            // which KeyCodeWarns does not supply, is never consulted.
            if ((m.bits & kCheckE) != 0 && marks.error) error = true;
            if ((m.bits & kCheckW) != 0 && marks.warning) warning = true;
        }
    }
    // Marks are only raised here, never lowered: a check with no findings keeps the values its
    // capsule came in with.
    if (error) f.Capsule.MarkError = 1;
    if (warning) f.Capsule.MarkWarning = 1;
}

}  // namespace

// The span views the static table, so callers may keep it and must not expect a copy.
std::span<const CheckGroup> CheckGroups() { return kGroups; }

// Linear search by check id. Returns null for silent cells and for ids that are not checks, so
// callers must test the result; a non-null pointer refers into the static table and stays valid.
const CheckGroup* CheckGroupOf(int cell_id) {
    for (const CheckGroup& g : kGroups) {
        if (g.check_id == cell_id) return &g;
    }
    return nullptr;
}

std::span<const int> SilentCheckCells() { return kSilent; }

// One handler serves every id because CheckCase tells the cells apart by f.CellId. A new kGroups
// row is picked up here without further changes.
void RegisterCheckCases() {
    for (const CheckGroup& g : kGroups) RegisterCellCase(g.check_id, &CheckCase);
    for (int id : kSilent) RegisterCellCase(id, &CheckCase);
}

}  // namespace cells
