/*
 * Turns one bank of the image into a list of channel rows and keeps it in step with edits made
 * elsewhere. SetParam takes the bank number and reads the first channel and the count; the loop
 * directive turns that count into rows, and OnAssignRow starts the row counter at the first
 * channel. AssignCells works out which columns the bank's kind and the model options rule out.
 * Later the event hub drives the sheet: rows grow or shrink, the cursor moves, the title is
 * rewritten. SetParam has to run before the cells are built, since the loop uses its count.
 */
#include "sheets/iuiSh_ChBank.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "cells/cellsupport.h"
#include "cells/editname.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "image/imageops.h"
#include "sheets/sheetdesc.h"

using namespace cells;

namespace {

using Ids = std::initializer_list<int>;

// The cell ids hidden by the kind of the bank (the first kind that applies).
const Ids kRepeaterBankIds = {
    CL_Mch_FreqR,          CL_Mch_FreqT,
    CL_Mch_TxInh,          CL_Mch_Nar,
    CL_Mch_WNM,            CL_Mch_BW,
    CL_Mch_CTone_R,        CL_Mch_CTone_T,
    CL_Mch_PwrSave,        CL_Mch_RfPo,
    CL_Mch_Lockout,        CL_Mch_CH_Mute_Lmr,
    CL_Mch_Scrm_On,        CL_Mch_Sql_Tight,
    CL_Mch_VEXA_Fleet_Dec, CL_Mch_VEXA_Unit_Dec,
    CL_Mch_VEXA_Change_Call_Type, CL_Mch_VEXA_TxInh,
    CL_Mch_VEXA_MsgTrunking, CL_Mch_Multisite_Unit_Dec,
    CL_Mch_TxInh_dPMRTrunk, CL_DigiProSst_ProfListSel,
    CL_DigiProMst_ProfListSel, CL_DigiProConv_ProfListSel,
    CL_Mch_Log_Pmr,        CL_Mch_Dig_Sig,
    CL_Mch_RxNac,          CL_Mch_TxNac,
    CL_Mch_Change_Call_Type, CL_Mch_Ind_List,
    CL_Mch_Unit_Dec,       CL_Mch_TG_List,
    CL_Mch_Fast_Mute,      CL_Mch_SQL_Type,
    CL_Mch_Encryption_No,  CL_Mch_Encryption_Mode,
    CL_Grp_BlockIdEnable,  CL_Grp_BlockIdStart,
    CL_Grp_BlockIdEnd,
};
// Unlike the repeater list, this one leaves the frequency and tone columns in place and takes away
// the scan columns.
const Ids kTypeBBankIds = {
    CL_Mch_Conv_Trunk,     CL_Mch_Trunk_SystemNum,
    CL_Mch_RfPo,           CL_Mch_Scan,
    CL_Mch_AutoChScan,     CL_Mch_Scan_Inc,
    CL_Mch_Scan_List,      CL_Mch_Scan_ListSel,
    CL_Mch_Scrm_On,        CL_Mch_Scrm_On_forAnalog,
    CL_Mch_Scrm_On_for_dpmr, CL_Mch_VEXA_Fleet_Dec,
    CL_Mch_VEXA_Unit_Dec,  CL_Mch_VEXA_Change_Call_Type,
    CL_Mch_VEXA_TxInh,     CL_Mch_VEXA_MsgTrunking,
    CL_Mch_Multisite_Unit_Dec, CL_Mch_TxInh_dPMRTrunk,
    CL_DigiProSst_ProfListSel, CL_DigiProMst_ProfListSel,
    CL_DpmrProCom_ProfListSel, CL_Mch_RxCNoDtmf,
    CL_Mch_Scan_Tolq,      CL_Mch_Fast_Mute,
    CL_Mch_Encryption_No,  CL_Mch_Encryption_Mode,
    CL_Mch_Encryption_No_dPMR_Conv, CL_Mch_Encryption_Mode_dPMR_Conv,
    CL_Grp_RxId,           CL_Grp_TxId,
    CL_Grp_TxInh,          CL_Grp_HomeRptCh,
    CL_Grp_PhonePriv,      CL_Grp_BlockIdEnable,
    CL_Grp_BlockIdStart,   CL_Grp_BlockIdEnd,
};
// CL_Mch_VEXA_Unit_Dec, CL_Mch_VEXA_Change_Call_Type and CL_Mch_VEXA_TxInh are absent here on
// purpose of the result: the other three lists hide them, so these columns can show for this kind
// of bank alone.
const Ids kVexaBankIds = {
    CL_Mch_FreqR,          CL_Mch_FreqT,
    CL_Mch_TxInh,          CL_Mch_Nar,
    CL_Mch_WNM,            CL_Mch_BW,
    CL_Mch_CTone_R,        CL_Mch_CTone_T,
    CL_Mch_Compander,      CL_Mch_PwrSave,
    CL_Mch_RfPo,           CL_Mch_Lockout,
    CL_Mch_TX_Signal_ListSel, CL_Mch_CH_Mute_Lmr,
    CL_Mch_2Tone,          CL_Mch_Log,
    CL_Mch_Scrm_On_forAnalog, CL_Mch_Sql_Tight,
    CL_Mch_RxCNo2,         CL_Mch_VEXA_Fleet_Dec,
    CL_Mch_VEXA_MsgTrunking, CL_Mch_Multisite_Unit_Dec,
    CL_Mch_SigType_Log_Lmr, CL_Mch_SigType_Emg_Lmr,
    CL_Mch_SigType_Dec_Lmr, CL_Mch_TxInh_dPMRTrunk,
    CL_DigiProMst_ProfListSel, CL_DigiProConv_ProfListSel,
    CL_AnaPro_SigListSel,  CL_AnaPro_ComListSel,
    CL_AnaPro_ProfListSel, CL_Mch_Moni,
    CL_Mch_Sel,            CL_Mch_Call,
    CL_Mch_PTT,            CL_Mch_Form,
    CL_Mch_Rpt_C,          CL_Mch_Rpt_L,
    CL_Mch_Stn_C,          CL_Mch_Stn_L,
    CL_Mch_Id_C,           CL_Mch_Id_L,
    CL_Mch_Pos,            CL_Mch_RxCNo,
    CL_Mch_RxCNoDtmf,      CL_Mch_Msk_SendStatus,
    CL_Mch_Msk_Rpt,        CL_Mch_Msk_Stn,
    CL_Mch_Msk_RxCNo,      CL_Mch_Dig_Sig,
    CL_Mch_RxNac,          CL_Mch_TxNac,
    CL_Mch_Change_Call_Type, CL_Mch_Ind_List,
    CL_Mch_Unit_Dec,       CL_Mch_TG_List,
    CL_Mch_SQL_Type,       CL_Grp_RxId,
    CL_Grp_TxId,           CL_Grp_TxInh,
    CL_Mch_Mdc_System,
};
// Used when none of the three kinds above applies. HiddenCellIds adds the scrambler and encryption
// columns separately, because they depend on a model option.
const Ids kOtherBankIds = {
    CL_Mch_Scrm_On_for_dpmr, CL_Mch_VEXA_Fleet_Dec,
    CL_Mch_VEXA_Unit_Dec,  CL_Mch_VEXA_Change_Call_Type,
    CL_Mch_VEXA_TxInh,     CL_Mch_VEXA_MsgTrunking,
    CL_Mch_Multisite_Unit_Dec, CL_Mch_TxInh_dPMRTrunk,
    CL_DigiProSst_ProfListSel, CL_DigiProMst_ProfListSel,
    CL_DpmrProCom_ProfListSel, CL_Mch_RxCNoDtmf,
    CL_Mch_Fast_Mute,      CL_Mch_Encryption_No_dPMR_Conv,
    CL_Mch_Encryption_Mode_dPMR_Conv, CL_Grp_RxId,
    CL_Grp_TxId,           CL_Grp_TxInh,
    CL_Grp_HomeRptCh,      CL_Grp_PhonePriv,
    CL_Grp_BlockIdEnable,  CL_Grp_BlockIdStart,
    CL_Grp_BlockIdEnd,
};

// The rules every bank adds: the cell ids hidden while the condition holds.
struct HiddenRule {
    // A plain function pointer, so a rule can capture nothing and must decide from its two
    // arguments.
    bool (*applies)(const ModelOptionFlags& o, int view_type);
    std::vector<int> ids;
};

// The rules are independent and their ids are merged, so a column shows only if no matching rule
// names it. An id may stand in several rules: CL_Mch_TX_Signal_ListSel goes when both OptAnalogSig
// and OptLtr are off, and also when no signalling option is usable.
const std::vector<HiddenRule>& CommonRules() {
    static const std::vector<HiddenRule> rules = {
        {[](const ModelOptionFlags&, int) { return true; },
         {CL_Mch_PwrSave, CL_Mch_PwrSave_Tolq, CL_Mch_Tot, CL_Mch_Tot_Tolq}},
        {[](const ModelOptionFlags& o, int) { return !o.OptDigital && !o.OptNxdnMst && !o.OptNxdnSst && !o.OptNxdnConv; },
         {CL_Zone_Digital_OwnIdType, CL_Zone_Digital_UnitId, CL_Zone_Digital_RXTalkgroup}},
        {[](const ModelOptionFlags& o, int) { return !o.OptNxdnMst; },
         {CL_Zone_Digital_PrefixId, CL_Ltr_PriTg_Fleet, CL_Ltr_BlockId_Fleet, CL_Ltr_RxBroadcast_Fleet,
          CL_Ltr_RxBroadcast}},
        {[](const ModelOptionFlags& o, int) { return !o.OptNxdnConv; },
         {CL_Mch_RxNac, CL_Mch_TxNac, CL_Mch_BW, CL_DigiProConv_ProfListSel, CL_Mch_SQL_Type,
          CL_Zone_Digital_SQL_Type}},
        {[](const ModelOptionFlags& o, int) { return !o.OptAnalogSig && !o.OptLtr; },
         {CL_Mch_TX_Signal_ListSel, CL_AnaPro_ProfListSel}},
        {[](const ModelOptionFlags& o, int) { return !o.OptLtr; }, {CL_Ltr_Op_NumPreBit, CL_Ltr_Op_NumHangBit}},
        {[](const ModelOptionFlags& o, int) { return !o.Opt2T5T || !o.Opt2Tone; }, {CL_Mch_2Tone, CL_Mch_RxCNo2}},
        {[](const ModelOptionFlags& o, int) { return !o.Opt2T5T || !o.Opt5Tone; },
         {CL_Mch_Form, CL_Mch_Rpt_C, CL_Mch_Rpt_L, CL_Mch_Stn_C, CL_Mch_Stn_L, CL_Mch_Id_C, CL_Mch_Id_L, CL_Mch_Pos,
          CL_Mch_RxCNo}},
        {[](const ModelOptionFlags& o, int) { return !o.OptTolq; },
         {CL_Mch_Msk_Rpt, CL_Mch_Msk_Stn, CL_Mch_Msk_RxCNo, CL_Mch_Msk_SendStatus}},
        {[](const ModelOptionFlags& o, int) { return !o.OptMdc; }, {CL_Mch_Mdc_System}},
        {[](const ModelOptionFlags& o, int) { return !o.OptNxdnSst && !o.OptLtr; },
         {CL_Mch_Rpt, CL_Ltr_TotPhone, CL_Mch_AreaBit}},
        {[](const ModelOptionFlags& o, int) { return !o.OptNxdnSst && !o.OptNxdnMst; }, {CL_Zone_TxErrBeep}},
        {[](const ModelOptionFlags& o, int) { return !o.OptNxdnSst && !o.OptNxdnMst && !o.OptLtr; },
         {CL_Ltr_DecPriTgEna, CL_Ltr_PriTgId, CL_Ltr_BeepHandShake, CL_Ltr_BeepOnRx}},
        {[](const ModelOptionFlags& o, int) { return !o.OptDigital && !o.OptLtr; },
         {CL_Ltr_BlockIdEna, CL_Ltr_BlockIdStart, CL_Ltr_BlockIdEnd}},
        {[](const ModelOptionFlags& o, int) { return o.OptNxdnConv; }, {CL_VoteZone_Scrm_On_forAnalog}},
        {[](const ModelOptionFlags& o, int) { return !o.OptNxdnConv; },
         {CL_VoteZone_Scrm_On, CL_VoteZone_Encryption_Mode, CL_VoteZone_Encryption, CL_VoteZone_Scrm_On_for_dpmr,
          CL_VoteZone_Encryption_Mode_for_dpmr, CL_VoteZone_Encryption_KeyList_for_dpmr}},
        {[](const ModelOptionFlags& o, int) {
             // Opt2T5T counts only together with Opt2Tone or Opt5Tone. A model with Opt2T5T on and
             // the other four options off still loses both columns.
             return !(o.Opt2T5T && o.Opt2Tone) && !(o.Opt2T5T && o.Opt5Tone) && !o.OptMdc && !o.OptTolq;
         },
         {CL_Mch_TX_Signal_ListSel, CL_AnaPro_ProfListSel}},
        {[](const ModelOptionFlags& o, int) { return !o.Opt5Tone && !o.OptTolq; },
         {CL_Mch_Moni, CL_Mch_Sel, CL_Mch_Call, CL_Mch_PTT}},
        {[](const ModelOptionFlags&, int v) { return v != 0 && v != 1 && v != 3; },
         {CL_Mch_Text, CL_Mch_Scan_Inc, CL_Mch_Scan_ListSel}},
    };
    return rules;
}

// Ids must lie in 0..kCellIdCount - 1, since bitset::set throws for anything beyond, and a
// negative id becomes a huge index. Setting an id twice changes nothing.
template <class List>
void Add(iuiSh_ChBank::CellIdSet& set, const List& ids) {
    for (int id : ids) set.set(static_cast<size_t>(id));
}

// A template cannot deduce its type from a braced list, so this overload accepts calls such as
// Add(set, {a, b}). The explicit Add<Ids> picks the template; a bare Add would call this overload
// again without end.
void Add(iuiSh_ChBank::CellIdSet& set, Ids ids) {
    Add<Ids>(set, ids);
}

// "%3d" / "%d" of a sheet number + 1, without overflow for any stored number.
std::string Plus1(const char* pattern, int32_t n) {
    // The pattern must hold exactly one %lld conversion, because a long long is passed. Bank 2
    // with "%3lld" gives "  3", and 2147483647 gives 2147483648.
    char text[32];
    std::snprintf(text, sizeof text, pattern, static_cast<long long>(n) + 1);
    return text;
}

std::string Decimal(int n) {
    return std::to_string(n);
}

// Without an environment the window counts as closed, so callers need no null test of their own.
bool MchWindowOpen() {
    const indEnviron* env = Environ();
    return env && env->View.MchWinOpen != 0;
}

}  // namespace

iuiSh_ChBank::iuiSh_ChBank(QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id, int start_index,
                           cmcGTex& texts, std::string_view key, TCustomImageList* images)
    : cuiSheet(owner, capsule, start_cell_id, start_index, texts, key, images) {
    list_rows_ = true;
    wheel_steps_on_ = false;
    prepared_rows_ = kPreparedRows;
    hub_ = &TheEvMan();
    const indEnviron* env = Environ();
    // The memory-channel window may hold channel steps that were asked for before this sheet
    // existed. They are fetched here but applied in Show, after the base sheet has been shown. No
    // answer leaves the offset at 0, and the clamp to 520 rows either way makes the narrowing cast
    // lossless.
    if (env && env->View.MchWindowForm && env->View.MchWinOpen != 0)
        if (const cmcEvAns* answer = hub_->Ask(ev::AskMchPending))
            start_offset_ = static_cast<int32_t>(std::clamp<intptr_t>(answer->value, -kPreparedRows, kPreparedRows));
    hub_->AddListener(&iuiSh_ChBank::OnEventThunk, this);
}

// Removes the same function and pointer pair that the constructor registered; otherwise the hub
// would go on calling a freed sheet.
iuiSh_ChBank::~iuiSh_ChBank() {
    if (hub_) hub_->RemoveListener(&iuiSh_ChBank::OnEventThunk, this);
}

void iuiSh_ChBank::OnEventThunk(void* self, const cmcEvRec& event) {
    static_cast<iuiSh_ChBank*>(self)->OnEvent(event);
}

// Sheets with this tag keep the base title and ignore RowsInserted and RowsDeleted; their row
// count follows RowAppended and RowRemoved instead.
bool iuiSh_ChBank::IsBankRefTag() const {
    return SheetSpecTag(GetSpec()) == "St_Bank";
}

// Handles the heads "Bank" and "MBank"; with another head the bank and the counts stay as they
// were. An empty first item keeps the current bank but still reads its counts again. Bank numbers
// are zero-based here, so "Bank 3" is shown as bank 4 in the title.
std::string iuiSh_ChBank::SetParam(std::string_view text) {
    std::string stored = cuiSheet::SetParam(text);
    const cmcScrBlock block(text);
    const std::string item = block.GetItem(0);
    if (block.GetHead() == "Bank") {
        if (!item.empty()) bank_ = ReadDecimal(item);
        if (MchWindowOpen()) hub_->Send(ev::FollowBankSheet, 0, bank_);
        // The counts come from the image: the banks never hold more than their capacity.
        first_channel_ = std::clamp(BankFirstChannel(bank_), 0, kChannelCapacity);
        // The first channel must be clamped before this line, or the upper bound could fall below
        // 0, which std::clamp does not allow. With first channel 120 and a stored count of 20, the
        // count becomes 8.
        channel_count_ = std::clamp(BankChannelCount(bank_), 0, kChannelCapacity - first_channel_);
    } else if (block.GetHead() == "MBank") {
        // The chosen category bank is also written to the environment, and only when the param
        // names one.
        if (!item.empty()) {
            bank_ = ReadDecimal(item);
            if (indEnviron* env = Environ()) env->View.MenuCateBank = bank_;
        }
        first_channel_ = 0;
        channel_count_ = std::clamp(MenuCateCount(), 0, kChannelCapacity);
    }
    return stored;
}

// The base sheet comes first, then the pending steps move the cursor. The title is asked for
// through the hub and written by OnEvent; the menu category list has no such title and announces
// itself with SheetShown.
void iuiSh_ChBank::Show() {
    cuiSheet::Show();
    MoveBy(0, start_offset_);
    if (Key() == "GI_Sheet_Sel_MenuCateList")
        hub_->Send(ev::SheetShown);
    else
        hub_->Send(ev::RewriteSheetTitle);
}

// Only the bare word "LoopFrom" starts the channel loop. With arguments after it, the directive
// goes to the base sheet like any other.
void iuiSh_ChBank::ApplyCellsDirective(std::string_view d) {
    if (d != "LoopFrom") {
        cuiSheet::ApplyCellsDirective(d);
        return;
    }
    if (Printer()) {
        // On paper the channels alone: a bank without channels prints no channel row.
        StartLoop(channel_count_, kPreparedRows - 1);
        // With no channels the template row of the loop must be passed over too, or it would print
        // once as an empty channel.
        if (channel_count_ == 0) ++skip_lines_;
    } else {
        // One row per channel and the empty row after the last one, which never joins a
        // multi-row selection.
        StartLoop(static_cast<int64_t>(channel_count_) + 1, kPreparedRows - 1);
        select_on_ = 0;
        // The index is taken before the loop adds its rows. With 1 row built and 5 channels, the
        // channels take rows 1 to 5 and the flag is cleared on row 1 + 5 = 6, the empty one.
        ClearRowSelectFlag(rows_built_ + channel_count_);
    }
    // Remembers the first loop only, so a further loop does not move it. OnAssignRow and RemoveRow
    // measure from this row; -1 means no loop was met.
    if (loop_row_ < 0) loop_row_ = rows_built_;
}

void iuiSh_ChBank::BuildCells() {
    cuiSheet::BuildCells();
    PrepareRowsBelow();
}

// The hidden set is computed before the base assigns the cells, so HidesColumnOf tests against the
// current bank and options. Doing it once per assignment also spares rebuilding the set for each
// cell.
void iuiSh_ChBank::AssignCells(const std::string& name) {
    hidden_ids_ = HiddenCellIds(bank_, CurrentModelOptions(), CurrentViewType());
    cuiSheet::AssignCells(name);
}

// The range test comes first because bitset::test throws for an index outside the set. An id not
// hidden by the bank can still be hidden by the base sheet's own rules.
bool iuiSh_ChBank::HidesColumnOf(const cmcCellObj& cell, int view_type) {
    if (cell.CellId > 0 && cell.CellId < kCellIdCount && hidden_ids_.test(static_cast<size_t>(cell.CellId)))
        return true;
    return cuiSheet::HidesColumnOf(cell, view_type);
}

// Channels are numbered across all banks, so the counter starts at the bank's first channel and
// not at 0. For a bank beginning at channel 40 the first loop row stands for channel 40.
void iuiSh_ChBank::OnAssignRow(int row) {
    if (row == loop_row_) MutableLoopCounters()[0] = first_channel_;
}

// Exactly one of the four bank lists is taken, in the order tested here, and the common rules are
// added on top. Bits are only ever set, so a later rule cannot bring a column back.
iuiSh_ChBank::CellIdSet iuiSh_ChBank::HiddenCellIds(int bank, const ModelOptionFlags& o, int view_type) {
    CellIdSet set;
    if (IsRptBank(bank)) {
        Add(set, kRepeaterBankIds);
        // With OptLtr on and OptMdc off both columns go, unless Opt2T5T and OptAnalogSig are on
        // while Opt5Tone is off. In that case this step leaves them, though a common rule may
        // still hide them.
        if (o.OptLtr && !o.OptMdc && !(o.Opt2T5T && o.OptAnalogSig && !o.Opt5Tone))
            Add(set, {CL_Mch_TX_Signal_ListSel, CL_AnaPro_ProfListSel});
    } else if (IsBankTypeB(bank)) {
        Add(set, kTypeBBankIds);
    } else if (IsVEXABank(bank)) {
        Add(set, kVexaBankIds);
    } else {
        Add(set, kOtherBankIds);
        // This step leaves one of the two scrambler columns: CL_Mch_Scrm_On with OptNxdnConv,
        // CL_Mch_Scrm_On_forAnalog without it.
        if (o.OptNxdnConv)
            Add(set, {CL_Mch_Scrm_On_forAnalog});
        else
            Add(set, {CL_Mch_Scrm_On, CL_Mch_Encryption_No, CL_Mch_Encryption_Mode});
    }
    for (const HiddenRule& rule : CommonRules())
        if (rule.applies(o, view_type)) Add(set, rule.ids);
    return set;
}

// Answers from the bank and option rules alone and does not ask the base sheet, as HidesColumnOf
// does. It builds the whole set on each call, so a caller testing many ids does better with
// HiddenCellIds.
bool iuiSh_ChBank::IsCellHidden(int cell_id, int bank, const ModelOptionFlags& options, int view_type) {
    return cell_id > 0 && cell_id < kCellIdCount &&
           HiddenCellIds(bank, options, view_type).test(static_cast<size_t>(cell_id));
}

std::string iuiSh_ChBank::BankName(int bank) {
    const cmcEeprom* image = DocumentImageOrNull();
    return image ? BankNameText(*image, bank) : std::string();
}

// With 120 channels in use, 8 is the figure handed to FindAllowedCount, whose answer for this bank
// is what counts. Both steps are held at 0 or above, even when the image claims more than 128
// channels.
int iuiSh_ChBank::ChannelsLeft(int bank) {
    return std::max(0, FindAllowedCount(2, std::max(0, kChannelCapacity - TotalBankChannels()), bank));
}

std::string iuiSh_ChBank::GetTitle() {
    if (IsBankRefTag()) return cuiSheet::GetTitle();
    if (Key() == "GI_Sheet_DIG_RXTG")
        return LookupFirstText(Texts(), "GI_AppInd_RxTgSheet_Printer_Head") + " (" +
               LookupFirstText(Texts(), "GI_AppInd_Sheet_Title_Zone") + ":" + Plus1("%3lld", bank_) + ")";
    return LookupFirstText(Texts(), "GI_AppInd_MchSheet_Printer_Head") + " " + Plus1("%lld", bank_) + ": " +
           BankName(bank_);
}

// These two kinds of list are left to the base sheet, as they are worth printing without channels.
// The test is on the prefix, so GI_Sheet_BankOpLtr falls under it too.
bool iuiSh_ChBank::IsPrintable() {
    const std::string& sheet_ref = GetSpec();
    if (BeginsWith(sheet_ref, "[St_MenuCate]GI_Sheet_Sel_MenuCateList") || BeginsWith(sheet_ref, "[St_Bank]GI_Sheet_BankOp"))
        return cuiSheet::IsPrintable();
    return cuiSheet::IsPrintable() && channel_count_ > 0;
}

// Builds on the base title, because this class's own GetTitle already carries the bank's number
// and name. The GI_Sheet_BankOpLtr title shows just the channels left.
void iuiSh_ChBank::RewriteTitle() {
    if (!TitleLabel() || Key() == "GI_Sheet_Sel_MenuCateList") return;
    const std::string left = Decimal(ChannelsLeft(bank_)) + " " + LookupFirstText(Texts(), "GI_AppInd_Sheet_Title_LeftCH");
    std::string text;
    if (Key() == "GI_Sheet_BankOpLtr")
        text = cuiSheet::GetTitle() + "                 (" + left + ")";
    else
        text = cuiSheet::GetTitle() + " " + Plus1("%lld", bank_) + ": " + BankName(bank_) + " (" + left + ")";
    WriteTitleLabel(text);
}

// Needs at least one channel row and the empty row. With the loop at row 1, a grid of 2 rows is
// left alone, while one of 3 rows shrinks to 2.
void iuiSh_ChBank::RemoveRow() {
    cuiGrid* grid = Grid();
    const int rows = grid ? grid->RowCount() : 0;
    // The empty last row stays: rows above the channel loop are never removed.
    if (loop_row_ < 0 || rows < loop_row_ + 2) return;
    // The second last row is about to become the empty last row, so it must no longer join a
    // multi-row selection.
    for (int k = 0; k < grid->ColCount(); ++k) GetCellId(k, rows - 2).SetFlag(clsSheetCellId::kMayJoin, false);
    rows_built_ = rows - 1;
    grid->SetRowCount(rows_built_);
    grid->SetRow(std::max(grid->FixedRows(), grid->Row() - 1));
}

void iuiSh_ChBank::OnEvent(const cmcEvRec& event) {
    const bool bank_tag = IsBankRefTag();
    // A row count of 0 in the event means one row; negative counts also give 1, and 1000 gives
    // 520.
    auto rows_of = [](intptr_t a) { return a == 0 ? 1 : static_cast<int>(std::clamp<intptr_t>(a, 1, kPreparedRows)); };
    switch (event.code) {
        case ev::AskBankRange:
            if (event.mode == cmcEvRec::Asked) hub_->AnswerPair(bank_, first_channel_);
            break;
        case ev::RewriteSheetTitle:
            RewriteTitle();
            break;
        case ev::RowsInserted:
            if (!bank_tag) GrowPreparedRows(1);
            break;
        case ev::RowAppended:
            GrowPreparedRows(rows_of(event.a));
            break;
        case ev::RowsDeleted:
            if (!bank_tag) RemoveRow();
            break;
        case ev::RowRemoved:
            RemoveRow();
            break;
        case ev::MoveCursorRows: {
            if (!Grid()) break;
            // Hiding the editor commits its text, which may free the sheet.
            const std::shared_ptr<bool> alive = AliveFlag();
            HideEditor(true);
            // Once the flag reads false the sheet is gone and no member may be touched. The local
            // copy of the shared pointer is what keeps the flag itself readable.
            if (!*alive) break;
            MoveBy(0, static_cast<int>(std::clamp<intptr_t>(event.b, -kPreparedRows, kPreparedRows)));
            break;
        }
        default:
            break;
    }
}
