// The shared rules of the memory-channel cells (cells/channelcells.h).
#include "cells/channelcells.h"

#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellhost.h"
#include "cells/cellsupport.h"
#include "cells/editfreq.h"
#include "cells/editpick.h"
#include "cells/editsupport.h"
#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/fatal.h"
#include "image/convert.h"
#include "image/document.h"
#include "image/imageops.h"
#include "image/pack.h"
#include "platform/messagebox.h"

namespace cells {

namespace {

// Starts out as ResetTrunkBankTable leaves it: 8 is kTrunkBankUnmarked, which lies outside banks
// 0..7 and so can never equal a bank's own number.
TrunkBankEntries g_trunk_banks = {8, 8, 8, 8, 8, 8, 8, 8};

bool IsBank(int bank) { return bank >= 0 && bank < static_cast<int>(g_trunk_banks.size()); }

}  // namespace

// ---- Banks given a trunk type ----

void ResetTrunkBankTable() { g_trunk_banks.fill(kTrunkBankUnmarked); }

int TrunkBankEntry(int bank) { return IsBank(bank) ? g_trunk_banks[bank] : kTrunkBankUnmarked; }

void SetTrunkBankEntry(int bank, int value) {
    // The value is stored as given, without a range test; only the bank is checked.
    if (IsBank(bank)) g_trunk_banks[bank] = value;
}

// Only the bank's own number counts as a mark: an entry of 5 for bank 3 reads as unmarked.
bool IsTrunkBankMarked(int bank) { return IsBank(bank) && g_trunk_banks[bank] == bank; }

const TrunkBankEntries& TrunkBankTable() { return g_trunk_banks; }

// ---- Banks and signal types ----

int ChannelBankOfRow(const CellFrame& f) { return BankOfChannelNumber(f.Index + 1); }
bool ChannelInRptBank(const CellFrame& f) { return IsRptBank(ChannelBankOfRow(f)); }
bool ChannelInVexaBank(const CellFrame& f) { return IsVEXABank(ChannelBankOfRow(f)); }
bool ShownBankIsRpt(const CellFrame& f) { return IsRptBank(f.BankRange.List); }

bool DigitalOnly(const CellFrame& f) { return f.Rec.SigType == 3; }
bool DigitalFirst(const CellFrame& f) { return f.Rec.SigType == 2 || f.Rec.SigType == 3; }
bool AnalogOnly(const CellFrame& f) { return f.Rec.SigType == 0; }
// AnaSig counts only when the channel is not digital first: SigType 2 with AnaSig 1 still answers
// true. NoTolq follows the same pattern.
bool NoFiveTone(const CellFrame& f) { return DigitalFirst(f) || f.Rec.AnaSig != 1; }
bool NoTolq(const CellFrame& f) { return DigitalFirst(f) || f.Rec.AnaSig != 3; }

// ---- Looks ----

void DashedStyle(CellFrame& f) {
    // Outside drawing the text stays untouched, so the dash cannot replace what a key or a commit
    // is working on.
    if (!f.Drawing()) return;
    NotApplicableStyle(f);
    f.Capsule.Text = "-";
}

void AlignHorizontal(CellFrame& f, int horizontal) { Align(f, horizontal, f.Capsule.Cell->VAlign); }

// ---- Focus and commit ----

void FocusChannelProfile(CellFrame& f, int cell_id) {
    // A row past the bank's channels has no channel that the pane could follow.
    if (f.RowOutOfRange) return;
    PostChannelProfileFollow(f.Capsule, f.Rec, f.Index, cell_id);
}

void CommitChannel(CellFrame& f, bool notify) {
    if (notify) {
        CommitRecord(f);
    } else {
        f.Rec.StoreAndReload();
        ForgetPaintShare();
    }
}

// ---- The new-channel row ----

bool IsNewChannelKey(const CellFrame& f) {
    // In typed mode the text has already been entered, so the key is not consulted.
    if (f.Capsule.Mode == kModeTyped) return true;
    const int key = f.Key();
    if (key == kKeySpace || key == kKeyBack || key == kKeyEnter) return true;
    const int c = KeyChar(key);
    return c == '.' || IsDigitKey(c);
}

// Clears the text first, so each refusal below leaves it empty. It then checks the key and the
// room left, sends the insert event, and verifies the outcome from fresh counts, because the event
// itself reports nothing back here.
bool AddChannelForRow(CellFrame& f, bool topmost_box) {
    f.Capsule.Text.clear();
    if (!IsNewChannelKey(f)) return false;
    const int bank = f.BankRange.List;
    const int before = TotalBankChannels();
    // Two limits apply: 128 channels over all banks, and whatever IsCountAllowed says about one
    // more channel in this bank.
    if (before >= 128 || !IsCountAllowed(f.Category, 1, bank)) {
        uint32_t flags = mb::kOk | mb::kIconError;
        if (topmost_box) flags |= mb::kTopmost;
        ShowAppMessage(LookupText("GI_AppMess_ChErr_Overflow", 0), LookupText("GI_Sys_AppTitle", 0), flags);
        return false;
    }
    TheEvMan().Send(ev::InsertChannel, bank, f.Index);
    // The controller inserts the channel while the event is sent; a row it did not grow the
    // bank to (nobody listening, a row further down) gets no edit.
    const ListRange range = GetBankRange(bank);
    // The total alone is not enough: if it grows from 40 to 41 but the bank now covers rows 10 to
    // 14, an edit on row 15 still gets false.
    if (TotalBankChannels() <= before || range.Count == 0 || f.Index < range.First || f.Index > range.Last)
        return false;
    // The frame was prepared for a row without a channel. Range, flag and record must all be
    // renewed before the caller continues, or the edit would work on the old record and
    // FocusChannelProfile would still skip the row.
    f.BankRange = range;
    f.RowOutOfRange = false;
    f.Rec.Reload();
    if (f.Image) pack::PackImage(*f.Image, pack::HostPackContext());
    return true;
}

// ---- Frequency check ----

void CheckChannelFrequency(CellFrame& f, int32_t frequency, bool receive_side) {
    if (IsTrunkBankMarked(ChannelBankOfRow(f))) return;
    if (receive_side && f.RowOutOfRange) return;
    // With the kept sheet on show the text decides, so a frequency of 0 with a non-empty text is
    // checked too.
    const bool shown = TheCellHost().KeptSheetShown() ? !f.Capsule.Text.empty() : frequency != 0;
    if (shown && FilterByFrequencyLimits(frequency) == -1) f.Capsule.MarkError = 1;
}

// ---- Defaults of a channel that becomes used ----

void ApplyNewChannelDefaults(datCh& record) {
    // Changes only the record in memory; storing it is left to the caller. The analog options are
    // tried in order and the first match wins: with Opt2T5T, Opt2Tone and OptMdc all set, AnaSig
    // becomes 0. When none matches, AnaSig keeps its value.
    const ModelOptionFlags options = CurrentModelOptions();
    record.SigType = options.OptNxdnConv ? 3 : 0;
    if (options.Opt2T5T && options.Opt2Tone) {
        record.AnaSig = 0;
    } else if (options.Opt2T5T && options.Opt5Tone) {
        record.AnaSig = 1;
    } else if (options.OptTolq) {
        record.AnaSig = 3;
    } else if (options.OptMdc) {
        record.AnaSig = 2;
    }
}

void UseReferencedProfiles(const datCh& record) {
    if (!record.Image || record.InUse == 0) return;
    convert::UseChannelDigitalProfile(*record.Image, record);
    // A channel of a VEXA bank names no analog signalling profile.
    if (IsVEXABank(BankOfChannel(record.Index)) || !record.UsesAnalogSignal() || record.AnaProf < 0 ||
        record.AnaProf >= ProfileCapacity(kKindAnaProfSignaling))
        return;
    // Reached only with AnaProf inside the list's capacity, so Decode is never asked for an entry
    // beyond it.
    datCh profile(record.Image);
    profile.Decode(kKindAnaProfSignaling, record.AnaProf);
    if (profile.ProfOn == 0) {
        profile.FitAnalogSignalingOptions();
        profile.StoreAndReload();
    }
    // The count is only ever raised: naming profile 4 while the count is 3 makes it 5, which
    // covers entries 0 to 4.
    if (GetProfileCount(kKindAnaProfSignaling) <= record.AnaProf)
        SetProfileCount(record.AnaProf + 1, kKindAnaProfSignaling);
}

}  // namespace cells

namespace cells {

// ---- Pick-list cells by table ----

void ApplyChannelNa(CellFrame& f, ChannelNa form) {
    switch (form) {
        case ChannelNa::Style:
            NotApplicableStyle(f);
            break;
        case ChannelNa::Dashed:
            DashedStyle(f);
            break;
        case ChannelNa::Dashes3:
            // Unlike DashedStyle, this form applies the style on every pass and limits only the
            // text to drawing.
            NotApplicableStyle(f);
            if (f.Drawing()) f.Capsule.Text = "---";
            break;
    }
}

bool RunChannelPickCell(CellFrame& f, const ChannelPickCell& cell) {
    // A v_align is used only together with an h_align; on its own it has no effect.
    if (cell.h_align >= 0) Align(f, cell.h_align, cell.v_align >= 0 ? cell.v_align : f.Capsule.Cell->VAlign);
    if (cell.focus == ChannelFocus::First) FocusChannelProfile(f, cell.focus_cell_id);
    // Evaluated once, before the editor runs, so a value committed in this pass does not change
    // the form shown by this pass.
    const bool na = cell.not_applicable != nullptr && cell.not_applicable(f);
    bool committed = false;
    if (!na || cell.na_after_editor) {
        if (cell.greyed != nullptr && cell.greyed(f)) Greyed(f);
        // The editor works on a copy. The record changes only when the answer is exactly 1, so a
        // rejected input leaves it as it was.
        int32_t value = cell.field.get(f.Rec);
        int changed = 0;
        switch (cell.editor) {
            case ChannelEditor::Flex0:
                changed = EditListPickFlex0(f.Capsule, cell.key, &value, &f.Result);
                break;
            case ChannelEditor::Mark:
                changed = EditListPickMark(f.Capsule, cell.key, &value, &f.Result);
                break;
            case ChannelEditor::Typed:
                changed = EditListTyped(f.Capsule, cell.key, cell.option_cell_id, &value, &f.Result);
                break;
        }
        if (changed == 1) {
            cell.field.set(f.Rec, value);
            CommitChannel(f, !cell.store_only);
            // Added with |= so that refresh requests already in the frame survive.
            if (cell.refresh_all) f.RefreshFlags |= RefreshAll;
            committed = true;
        }
    }
    // Comes after the editor so that, with na_after_editor, the not-applicable form overrides the
    // look the editor produced.
    if (na) ApplyChannelNa(f, cell.na_form);
    if (cell.focus == ChannelFocus::After) FocusChannelProfile(f, cell.focus_cell_id);
    return committed;
}

const ChannelPickCell* FindChannelPickCell(const ChannelPickCell* table, int count, int cell_id) {
    // The first match wins, so a second entry with the same cell id would never be reached.
    for (int i = 0; i < count; ++i)
        if (table[i].cell_id == cell_id) return &table[i];
    return nullptr;
}

// RunChannelPickCell calls both accessors without a null test, and an entry that omits its field
// still compiles with both null.
void CheckChannelPickTable(const ChannelPickCell* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].field.get == nullptr || table[i].field.set == nullptr)
            FatalDefect("The channel cell " + std::to_string(table[i].cell_id) + " lacks an accessor of its field.");
}

}  // namespace cells
