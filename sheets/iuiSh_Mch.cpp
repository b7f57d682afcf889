/*
 * Shows many kinds of lists through one sheet class: trunk tables, repeater lists, call lists,
 * profiles and status lists. The head or first letter of the param decides what is listed.
 * SetParam turns it into a first entry and an entry count, the loop directive makes rows from
 * these, and OnAssignRow starts the row counter. Lists without a stored block get their row count
 * from CountLoopCount. Afterwards hub events grow or shrink the rows and refresh the title; here
 * too the param's first letter picks the events that matter, so SetParam must come before
 * building.
 */
#include "sheets/iuiSh_Mch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "cells/cellvocab.h"
#include "cells/cellsupport.h"
#include "cells/editrefs.h"
#include "common/cmcGLang.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "image/imageops.h"
#include "sheets/cuiFlector.h"
#include "sheets/sheetdesc.h"

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The parts may stand anywhere in the text, not just at its start.
bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return Contains(text, p); });
}

// Compares whole names, so a longer name that merely begins with one of these does not match.
bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

// Image counts are outside input: a count that sizes rows stays within 0..capacity.
int32_t ClampCount(int64_t count, int capacity) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With capacity 128, a count of 200 gives 128 and -1 gives 0.
    return static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::max(0, capacity)));
}

// Channels of all banks together never exceed what the banks can hold.
constexpr int kBankChannelCapacity = 128;

// Ties a profile sheet to the kind its entries are counted by and to the capacity that the title's
// free count starts from.
struct ProfileSheetKey {
    const char* key;
    ChKind kind;
    int capacity;
};
constexpr ProfileSheetKey kProfileSheets[] = {
    {"GI_Sheet_Profile_Digital_Conv", 53, 128},      {"GI_Sheet_Profile_Digital_SST", 54, 128},
    {"GI_Sheet_Profile_Digital_MST", 55, 128},       {"GI_Sheet_Profile_Analog_MSK", 63, 32},
    {"GI_Sheet_Profile_Analog_2Tone", 61, 32},       {"GI_Sheet_Profile_Analog_5Tone", 62, 32},
    {"GI_Sheet_Profile_Analog_Signaling", 59, 32},   {"GI_Sheet_Profile_Analog_Common", 60, 32},
    {"GI_Sheet_Profile_dPMR_Common", 56, 128},
};

// Ties a param head to a profile kind. SetParam compares the whole head, and takes the capacity
// from ProfileCapacity rather than from the table above.
struct ProfileParam {
    const char* head;
    ChKind kind;
};
constexpr ProfileParam kProfileParams[] = {
    {"P_DC", 53}, {"P_DS", 54}, {"P_DM", 55}, {"P_DPC", 56}, {"P_AS", 59},
    {"P_AC", 60}, {"P_A2", 61}, {"P_A5", 62}, {"P_AM", 63},
};

// Which model options hide a column: a rule applies when its condition holds for the model.
struct HiddenColumnRule {
    bool (*applies)(int view_type, const ModelOptionFlags& o);
    // The names live in arrays that last as long as the static rule table, because the table is
    // initialised directly as an aggregate. Copying these rules into a std::vector from a
    // temporary list would leave the views pointing at dead arrays.
    std::initializer_list<std::string_view> cell_ids;
};

// The size 10 must match the number of rules. A larger size would compile but leave a rule with a
// null function, which IsColumnHiddenForModel would then call.
const std::array<HiddenColumnRule, 10>& HiddenColumnRules() {
    static const std::array<HiddenColumnRule, 10> rules = {{
        {[](int v, const ModelOptionFlags&) { return v != 0 && v != 1 && v != 3; },
         {"CL_Msk_Msg_Status_Text_List_StatusDigit", "CL_Digi_Msg_Status_Text_List_StatusDigit",
          "CL_Digi_Msg_Status_Text_List_StatusDigit_Sel_Function", "CL_Digi_Msg_Status_Text_List_StatusDigit_Rx",
          "CL_AA_Text", "CL_Trunk_Phone_Text"}},
        {[](int, const ModelOptionFlags& o) { return !o.OptNxdnConv; }, {"CL_CallList_NXDN_Id_Conv"}},
        {[](int, const ModelOptionFlags& o) { return !o.OptNxdnSst; }, {"CL_CallList_NXDN_Id_Single"}},
        {[](int, const ModelOptionFlags& o) { return !o.OptNxdnMst; }, {"CL_CallList_NXDN_Id_Multi"}},
        {[](int, const ModelOptionFlags&) { return true; },
         {"CL_CallList_dPMR_Id_Type", "CL_CallList_dPMR_Id", "CL_CallList_dPMR_Id_InpD"}},
        {[](int, const ModelOptionFlags& o) { return !o.OptMdc; },
         {"CL_CallList_Mdc_Id", "CL_CallList_Mdc_Strip", "CL_AnaProf_Mch_Mdc_System"}},
        {[](int, const ModelOptionFlags& o) { return !o.Opt2T5T || !o.Opt2Tone; },
         {"CL_CallList_2T_Freq1", "CL_CallList_2T_Freq2", "CL_CallList_2T_Period1", "CL_CallList_2T_Period2",
          "CL_AnaProf_Mch_2Tone", "CL_AnaProf_Mch_RxCNo2"}},
        {[](int, const ModelOptionFlags& o) { return !o.Opt2T5T || !o.Opt5Tone; },
         {"CL_CallList_5T_Code", "CL_CallList_10T_Code", "CL_CallList_5T_InpD", "CL_CallList_10T_InpD",
          "CL_CallList_5T_Upd", "CL_CallList_5T_Dec", "CL_CallList_5T_Aud", "CL_AnaProf_Mch_Form",
          "CL_AnaProf_Mch_Rpt_C", "CL_AnaProf_Mch_Rpt_L", "CL_AnaProf_Mch_Stn_C", "CL_AnaProf_Mch_Stn_L",
          "CL_AnaProf_Mch_Id_C", "CL_AnaProf_Mch_Id_L", "CL_AnaProf_Mch_Pos", "CL_AnaProf_Mch_RxCNoSel"}},
        {[](int, const ModelOptionFlags& o) { return !o.Opt2T5T && !o.OptTolq && !o.OptMdc; },
         {"CL_AnaProf_Mch_SigType_Log", "CL_AnaProf_Mch_SigType_Emg", "CL_AnaProf_Mch_SigType_Type"}},
        {[](int, const ModelOptionFlags& o) { return !o.Opt2T5T && !o.OptMdc; }, {"CL_AnaProf_Mch_SigType_Dec"}},
    }};
    return rules;
}

}  // namespace

iuiSh_Mch::iuiSh_Mch(QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id, int start_index,
                     cmcGTex& texts, std::string_view key, TCustomImageList* images)
    : cuiSheet(owner, capsule, start_cell_id, start_index, texts, key, images) {
    list_rows_ = true;
    tight_row_fit_ = true;
    prepared_rows_ = kPreparedRows;
    if (capsule && capsule->Cell) {
        // The cell the sheet was opened from gives the starting zone, and the bank is looked up by
        // channel number, which is one higher than the index. SetParam may replace both later;
        // without a cell the members keep their initial values.
        zone_index_ = capsule->Cell->Index;
        list_number_ = BankOfChannelNumber(zone_index_ + 1);
    }
    hub_ = &TheEvMan();
    hub_->AddListener(&iuiSh_Mch::OnEventThunk, this);
}

// Must name the same pair as the constructor did, so that the hub drops this sheet before its
// memory goes.
iuiSh_Mch::~iuiSh_Mch() {
    if (hub_) hub_->RemoveListener(&iuiSh_Mch::OnEventThunk, this);
}

void iuiSh_Mch::OnEventThunk(void* self, const cmcEvRec& event) {
    static_cast<iuiSh_Mch*>(self)->OnEvent(event);
}

// The number is padded to three places, so 8 free entries read "(  8 ...)".
std::string iuiSh_Mch::LeftTitle(int left) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d", left);
    return cuiSheet::GetTitle() + ": (" + number + " " + LookupFirstText(Texts(), "GI_AppInd_Sheet_Title_LeftCH") +
           ")";
}

// Questions are answered only when the event was really asked, with the pair the asker needs. The
// title events each check whether this sheet is the one meant, since the hub also delivers events
// that concern other sheets.
void iuiSh_Mch::OnEvent(const cmcEvRec& event) {
    switch (event.code) {
        case ev::AskListEntryInfo1:
        case ev::AskListEntryInfo2:
        case ev::AskListEntryInfo3:
        case ev::AskListEntryInfo4:
            if (event.mode == cmcEvRec::Asked) hub_->AnswerPair(list_number_, first_entry_);
            break;
        case ev::AskCurrentBank:
            if (event.mode == cmcEvRec::Asked) hub_->AnswerPair(zone_index_, 0);
            break;
        case ev::RewriteSheetTitle:
            WriteListTitle();
            break;
        case ev::CallListTitle:
            if (Key() == "GI_Sheet_CallList")
                WriteTitleLabel(LeftTitle(kCallListCapacity - ClampCount(GetListCount(3), kCallListCapacity)));
            break;
        case ev::ProfileTitle:
            if (BeginsWith(Key(), "GI_Sheet_Profile")) {  // not-a-text-key: a prefix
                // Finds the capacity by the full key; the prefix test before it merely tells that
                // this is a profile sheet.
                const auto it = std::find_if(std::begin(kProfileSheets), std::end(kProfileSheets),
                                             [&](const ProfileSheetKey& p) { return Key() == p.key; });
                if (it == std::end(kProfileSheets)) {
                    // A profile sheet of no known list: no capacity, the title alone.
                    WriteTitleLabel(cuiSheet::GetTitle());
                } else {
                    // The count is clamped before it is subtracted, so the free number stays
                    // within 0 and the capacity. For a list of 32, 5 entries leave 27, and a
                    // stored count of 40 leaves 0.
                    WriteTitleLabel(LeftTitle(it->capacity - ClampCount(GetProfileCount(it->kind), it->capacity)));
                }
            }
            break;
        case ev::RowsInserted:
        case ev::ProfileRowsInserted: {
            const char first = param_text_.empty() ? '\0' : param_text_[0];
            // The two letter sets do not overlap, so a sheet follows either the list events or the
            // profile events. Case matters: M reacts to the first kind and m to the second.
            const std::string_view letters = event.code == ev::RowsInserted ? "RMXQxqyr" : "mP";
            // An empty param matches nothing. An event count of 0 means one row, and larger counts
            // are held to the prepared rows.
            if (first != '\0' && letters.find(first) != std::string_view::npos) GrowPreparedRows(event.a == 0 ? 1 : static_cast<int>(std::clamp<intptr_t>(event.a, 1, kPreparedRows)));
            break;
        }
        case ev::RowsDeleted:
        case ev::ProfileRowsDeleted: {
            const char first = param_text_.empty() ? '\0' : param_text_[0];
            // Uses the same letters as the insertion above. The two sets have to stay equal, or a
            // sheet would grow on an insertion and not shrink on the deletion.
            const std::string_view letters = event.code == ev::RowsDeleted ? "RMXQxqyr" : "mP";
            if (first != '\0' && letters.find(first) != std::string_view::npos) Shrink(event);
            break;
        }
        default:
            break;
    }
}

// Serves the params starting with R and M; other lists get their titles elsewhere. The M title and
// the GI_Sheet_DIG_RXTG title end after the number, and the repeater lists go on to show the free
// entries.
void iuiSh_Mch::WriteListTitle() {
    const char first = param_text_.empty() ? '\0' : param_text_[0];
    if (first != 'R' && first != 'M') return;
    char number[32];
    std::snprintf(number, sizeof number, "%3lld", static_cast<long long>(zone_index_) + 1);
    if (first == 'M') {
        WriteTitleLabel(" " + cuiSheet::GetTitle() + " - " + LookupFirstText(Texts(), "GI_AppInd_Sheet_Title_Site") +
                      ":" + number);
        return;
    }
    if (SplitSheetSpec(GetSpec()).key == "GI_Sheet_DIG_RXTG") {
        WriteTitleLabel(" " + cuiSheet::GetTitle() + " - " + LookupFirstText(Texts(), "GI_AppInd_Sheet_Title_Zone") +
                      ":" + number);
        return;
    }
    // The bank's repeater list: the VEXA one (kind 30, category 37) or the LTR one (25, 31).
    const bool vexa = IsVEXABank(zone_index_);
    const ChKind kind = vexa ? 30 : 25;
    const int category = vexa ? 37 : 31;
    // The room is the list capacity times 8 less what is stored: a capacity of 10 with 75 entries
    // stored gives 5. FindAllowedCount then judges that figure for this bank, and the result is
    // kept from going below 0.
    const int free = std::max(
        0, cells::FindAllowedCount(category, std::max(0, BankListCapacity(kind) * 8 - BankListTotal(kind)), zone_index_));
    char left[32];
    std::snprintf(left, sizeof left, "%4d", free);
    WriteTitleLabel(" " + cuiSheet::GetTitle() + " - " + LookupFirstText(Texts(), "GI_AppInd_Sheet_Title_Site") + ":" +
                  number + "  (" + LookupFirstText(Texts(), "GI_AppInd_Sheet_Title_LeftCH") + " - " + left + ")");
}

// Takes rows from the bottom of the grid and keeps the cursor on its entry where it can. A count
// of 0 also means one row, but then the cursor moves to the entry above. Nothing happens before
// the grid and its loop exist.
void iuiSh_Mch::Shrink(const cmcEvRec& event) {
    cuiGrid* grid = Grid();
    if (!grid || first_loop_row_ < 0) return;
    int n = event.a == 0 ? 1 : static_cast<int>(std::clamp<intptr_t>(event.a, 1, kPreparedRows));
    // The first sheet that sees one deleted row tells the later ones to move their cursors.
    if (event.a == 1) hub_->SetDeliveredA(0);
    // Only the block's rows go; its empty last row stays.
    n = std::min(n, grid->RowCount() - (first_loop_row_ + 1));
    if (n <= 0) return;
    // The cursor is remembered by what the cell refers to and not by its row, because the row
    // changes while the grid shrinks.
    auto ref_of = [&] {
        const cmcCellObj& cell = GetCellAt(grid->Col(), grid->Row());
        return std::array<int, 3>{cell.Category, cell.CellId, cell.Index};
    };
    std::array<int, 3> remembered = ref_of();
    if (n > 1) {
        const int last = grid->RowCount() - 1;
        const int current = grid->Row();
        // Measures how far the cursor would stand below the new last row. With 12 rows, 3 to go
        // and the cursor on row 10, last is 11 and d = 3 - (11 - 10) = 2, which puts the cursor on
        // row 8, the last one to remain. On row 5 d is 0 and the cursor stays.
        const int d = last - n < current ? n - (last - current) : 0;
        SelectCellByRef(remembered[0], remembered[1], remembered[2] - d);
        remembered = ref_of();
    }
    for (int i = 0; i < n; ++i) {
        const int rows = grid->RowCount();
        const int row = grid->Row();
        // This row becomes the last one after the cut, and the empty last row never joins a
        // multi-row selection.
        for (int k = 0; k < grid->ColCount(); ++k) GetCellId(k, rows - 2).SetFlag(clsSheetCellId::kMayJoin, false);
        // A count of 0 gives a single pass, so the selection moves up by exactly one entry.
        if (event.a == 0) SelectCellByRef(remembered[0], remembered[1], remembered[2] - 1);
        rows_built_ = rows - 1;
        grid->SetRowCount(rows_built_);
        // One row up from where the cursor stood before this row went (a cursor already moved
        // up to the entry above stays there).
        grid->SetRow(std::max(grid->FixedRows(), std::min(grid->Row(), row - 1)));
    }
    // Each pass above may have drawn the cursor up a row, so the remembered entry is selected
    // again at the end.
    if (event.a != 0) SelectCellByRef(remembered[0], remembered[1], remembered[2]);
}

// Branches on the param's head to find the block of entries the rows stand for. Where no branch
// sets a block, the earlier first entry and count remain. The base sheet's result is returned
// unchanged.
std::string iuiSh_Mch::SetParam(std::string_view text) {
    std::string previous = cuiSheet::SetParam(text);
    param_text_ = std::string(text);
    const cmcScrBlock p(text);
    const std::string& head = p.GetHead();
    auto list_from_item0 = [&] {
        if (!p.GetItem(0).empty()) list_number_ = ReadDecimal(p.GetItem(0));
    };
    // Every block passes through here, so the first entry is never negative and the count never
    // exceeds the given capacity, whatever the image says.
    auto set_block = [&](int64_t first, int64_t count, int capacity) {
        first_entry_ = static_cast<int32_t>(std::max<int64_t>(0, first));
        entry_count_ = ClampCount(count, capacity);
    };
    // Trunk tables of this model are fixed answers; their counts still never size more rows
    // than are prepared.
    const int kRows = kPreparedRows - 10;
    const char letter = head.empty() ? '\0' : head[0];
    // The full words must be tested before the single letters. "SHunt" would otherwise be taken by
    // the S branch and show the count of the system table, and "AA" would be taken by the A
    // branch.
    if (head == "SysReg") {
        set_block(0, TrunkSysRegCount(), kRows);
    } else if (head == "HNet") {
        set_block(0, TrunkHNetCount(), kRows);
    } else if (head == "Phone") {
        set_block(0, TrunkPhoneCount(), kRows);
    } else if (head == "AA") {
        list_from_item0();
        set_block(TrunkAaFirst(list_number_), TrunkAaCount(list_number_), kRows);
    } else if (head == "ChId") {
        list_from_item0();
        set_block(TrunkChIdFirst(list_number_), TrunkChIdCount(list_number_), kRows);
    } else if (head == "SHunt") {
        list_from_item0();
        set_block(TrunkSHuntFirst(list_number_), TrunkSHuntCount(list_number_), kRows);
    } else if (head == "PHunt") {
        list_from_item0();
        set_block(TrunkPHuntFirst(list_number_), TrunkPHuntCount(list_number_), kRows);
    } else if (letter == 'R') {
        // This head carries the bank in its second item, unlike the trunk tables, which take their
        // list number from the first.
        if (!p.GetItem(1).empty()) zone_index_ = ReadDecimal(p.GetItem(1));
        // A bank with a repeater list (kind 25), else one with a VEXA repeater list (kind 30).
        const ChKind kind = IsRptBank(zone_index_) ? 25 : IsVEXABank(zone_index_) ? 30 : 0;
        // A bank of neither kind keeps the block it had, because there is no list to read.
        if (kind != 0)
            set_block(BankListFirst(zone_index_, kind), BankListCountOf(zone_index_, 1, kind),
                      BankListCapacity(kind));
    } else if (letter == 'M') {
        if (!p.GetItem(1).empty()) zone_index_ = ReadDecimal(p.GetItem(1));
        // The site's repeater list (kind 32) would be the block when the site-list record
        // (kind 31) names one; this model's image holds no site-list records (they read as
        // cleared), so the block stays as it is.
    } else if (letter == 'X' || letter == 'f') {
        set_block(0, GetListCount(3), kCallListCapacity);
    } else if (letter == 'S') {
        set_block(0, TrunkSysRegCount(), kRows);
    } else if (letter == 'A') {
        set_block(0, TrunkNetworkRowCount(zone_index_), kRows);
    } else if (letter == 'm') {
        // Only the low byte of the count is used, so 259 would give 3; the clamp then applies to
        // that.
        set_block(0, MultisiteListCount() & 0xFF, kRows);
    } else {
        for (const ProfileParam& pp : kProfileParams)
            if (head == pp.head) {
                set_block(0, GetProfileCount(pp.kind), ProfileCapacity(pp.kind));
                break;
            }
    }
    return previous;
}

// Gives the row count for lists that are counted on the spot. A result of -1 means the letter
// names no such list, while 0 means a known list that is empty; ApplyCellsDirective treats the two
// differently.
int iuiSh_Mch::CountLoopCount(char letter) const {
    switch (letter) {
        // Counts the channels of the bank set in the chooser, not those of the sheet's own zone.
        case 'C': return ClampCount(BankChannelCount(GetChooserBank()), kBankChannelCapacity);
        case 'B': return ClampCount(CountBanksNotTypeB(), kBankChannelCapacity);
        case 'G': return ClampCount(CountBankGroup(1), kBankChannelCapacity);
        case 'g': return ClampCount(CountBankGroup(0), kBankChannelCapacity);
        case 'Y': {
            cmcGLang* lang = TheGLangOrNull();
            // Without a language table the list is empty and not unknown, so the loop directive
            // still handles it.
            return lang ? ClampCount(lang->LanguageCount(), kLanguageCapacity) : 0;
        }
        case 'O': return ClampCount(CountNonEmptyBanks(), kBankChannelCapacity);
        case 'T': return ClampCount(CountDigStatusType2(), kPreparedRows - 10);
        case 't': return ClampCount(CountDigStatusType3(), kPreparedRows - 10);
        case 'U': return ClampCount(CountDigStatusType0(), kPreparedRows - 10);
        case 'u': return ClampCount(CountDigStatusType1(), kPreparedRows - 10);
        case 'v': return ClampCount(CountDigStatusType4(), kPreparedRows - 10);
        case 'H': return ClampCount(CountStatusSlotsT2(), kPreparedRows - 10);
        case 'h':
        case 'I': return ClampCount(CountStatusSlotsT3(), kPreparedRows - 10);
        case 'i': return ClampCount(CountStatusSlotsT1(), kPreparedRows - 10);
        case 'j': return ClampCount(CountStatusSlotsT4(), kPreparedRows - 10);
        default: return -1;
    }
}

// Tells whether the list gets an empty row after its entries. The tests differ in width: the first
// words must be the whole param, the next ones may stand anywhere in it, and the last test looks
// at the first letter alone.
bool iuiSh_Mch::IsListLoopParam() const {
    const std::string_view p = param_text_;
    const char first = p.empty() ? '\0' : p[0];
    if (first == 'R' || first == 'M') return true;
    if (IsOneOf(p, {"SysReg", "HNet", "Phone"})) return true;
    if (ContainsAny(p, {"AA", "ChId", "SHunt", "PHunt"})) return true;
    return first != '\0' && std::string_view("ASXxyfzPQqrm").find(first) != std::string_view::npos;
}

void iuiSh_Mch::ApplyCellsDirective(std::string_view d) {
    if (BeginsWith(d, "Only_Print")) {
        // The print-job flag these rows wait for is never set: they stay hidden everywhere.
        bool has_number = false;
        const int32_t n = DirectiveNumber(d, &has_number);
        // Without a number in the directive the skip count is left as it stands.
        if (has_number) skip_lines_ = n;
        return;
    }
    // Covers the loop word without arguments; one followed by a space and a value belongs to the
    // base sheet.
    if (BeginsWith(d, "LoopFrom") && d.find(' ') == std::string_view::npos) {
        // The block loop: its count never exceeds the prepared rows.
        const int capacity = kPreparedRows - 1;
        const char first = param_text_.empty() ? '\0' : param_text_[0];
        bool marks_last = false;
        if (Printer()) {
            // On paper there is just one row per entry, as nothing can be appended there.
            StartLoop(entry_count_, capacity);
        } else if (IsListLoopParam()) {
            StartLoop(static_cast<int64_t>(entry_count_) + 1, capacity);
            marks_last = true;
        } else if (const int count = CountLoopCount(first); count >= 0) {
            // These counted lists have no extra row for appending, so the count is used as it is.
            // A count of 0 must also skip the template row, which would otherwise appear without
            // an entry.
            StartLoop(count, capacity);
            if (count == 0) ++skip_lines_;
            marks_last = true;
        } else {
            // A param with no known count only records where the loop begins and starts no
            // repetition here.
            loop_start_ = line_no_;
        }
        if (marks_last) {
            select_on_ = 0;
            // Finds the last loop row from the top of the grid, which holds when the loop follows
            // directly on the fixed rows. With 1 fixed row and 5 entries plus the empty row, it is
            // 6 + 1 - 1 = 6.
            ClearRowSelectFlag(loop_count_ + FixedRowsStyle() - 1);
        }
        // Keeps the first loop of the sheet; Shrink and OnAssignRow measure from it.
        if (first_loop_row_ < 0) first_loop_row_ = rows_built_;
        return;
    }
    cuiSheet::ApplyCellsDirective(d);
}

// The spare rows are prepared after the base has built the real ones, since they go below them.
void iuiSh_Mch::BuildCells() {
    cuiSheet::BuildCells();
    PrepareRowsBelow();
}

// Starts the counter at the block's first entry, so that for a block beginning at entry 12 the
// first row stands for entry 12 and not for 0.
void iuiSh_Mch::OnAssignRow(int row) {
    if (row == first_loop_row_) MutableLoopCounters()[0] = first_entry_;
}

// Picks the title by param first and by sheet key second. Lists that belong to a site or a zone
// get its number, one higher than the index; a sheet matching nothing here has an empty title.
std::string iuiSh_Mch::GetTitle() {
    const std::string_view p = param_text_;
    if (ContainsAny(p, {"SysReg", "HNet", "Phone", "AA", "ChId", "SHunt", "PHunt", "P_DC", "P_DS", "P_DM",
                        "P_DPC", "P_A2", "P_A5", "P_AM", "P_AS", "P_AC"}) ||
        (!p.empty() && p[0] == 'S'))
        return cuiSheet::GetTitle();
    const std::string key = SplitSheetSpec(GetSpec()).key;
    auto titled = [&](const char* head_key, const char* unit_key) {
        const std::string head = LookupFirstText(Texts(), head_key), unit = LookupFirstText(Texts(), unit_key);
        char number[32];
        // Widened to 64 bits before adding 1, so the largest stored index does not overflow.
        std::snprintf(number, sizeof number, "%3lld", static_cast<long long>(zone_index_) + 1);
        return head + " (" + unit + ":" + number + ")";
    };
    if (IsOneOf(key, {"GI_Sheet_RptSetWin", "GI_Sheet_RptSetWin_VEXA", "GI_Sheet_RptSetWin_Multisite"}))
        return titled("GI_AppInd_RptSheet_Printer_Head", "GI_AppInd_Sheet_Title_Site");
    if (key == "GI_Sheet_DIG_RXTG")
        return titled("GI_AppInd_RxTgSheet_Printer_Head", "GI_AppInd_Sheet_Title_Zone");
    if (key == "GI_Sheet_DPMR_RXTG")
        return titled("GI_AppInd_DpmrRxTgSheet_Printer_Head", "GI_AppInd_Sheet_Title_Zone");
    if (IsOneOf(key, {"GI_Sheet_Digital_Ind_Id", "GI_Sheet_Digital_Grp_Id", "GI_Sheet_CallList",  // not-a-text-key
                      "GI_Sheet_Multisite_SiteList",  // not-a-text-key
                      "GI_Sheet_MenuOperation"}))
        return cuiSheet::GetTitle();
    return std::string();
}

// The four list tables are asked for their count again, so an empty one is not printed. Other
// lists keep n at 1 and are left to the base sheet's decision.
bool iuiSh_Mch::IsPrintable() {
    const std::string_view p = param_text_;
    int n = 1;
    if (Contains(p, "AA"))
        n = TrunkAaCount(list_number_);
    else if (Contains(p, "ChId"))
        n = TrunkChIdCount(list_number_);
    else if (Contains(p, "SHunt"))
        n = TrunkSHuntCount(list_number_);
    else if (Contains(p, "PHunt"))
        n = TrunkPHuntCount(list_number_);
    return cuiSheet::IsPrintable() && n > 0;
}

// Needs nothing but its arguments, so it can be asked without a sheet. A cell without a name is
// never hidden.
bool iuiSh_Mch::IsColumnHiddenForModel(std::string_view cell_id, int view_type, const ModelOptionFlags& options) {
    if (cell_id.empty()) return false;
    for (const HiddenColumnRule& rule : HiddenColumnRules())
        if (rule.applies(view_type, options) &&
            std::find(rule.cell_ids.begin(), rule.cell_ids.end(), cell_id) != rule.cell_ids.end())
            return true;
    // Separate from the table because the limit differs: view type 3 keeps the text columns of the
    // first rule but loses this one.
    return view_type >= 3 && cell_id == "CL_CallList_VibrationType";
}

// Decides from the model rules alone; the base sheet's own test is not consulted.
bool iuiSh_Mch::HidesColumnOf(const cmcCellObj& cell, int view_type) {
    return IsColumnHiddenForModel(cells::CellIdName(cell.CellId), view_type, CurrentModelOptions());
}

// Must run before the first sheet of this class is requested through the maker. The caller
// receives the new sheet as its owner, and code that uses the maker needs no knowledge of this
// class.
void RegisterMchSheetMaker() {
    SetMchSheetMaker([](QWidget* o, const cmcCellCapsule* c, int id, int i, cmcGTex& t, std::string_view k,
                        TCustomImageList* im) -> std::unique_ptr<cuiSheet> {
        return std::make_unique<iuiSh_Mch>(o, c, id, i, t, k, im);
    });
}
