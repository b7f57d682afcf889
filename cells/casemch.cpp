// The memory-channel cells of the basic channel settings: number, attributes, inhibit,
// frequencies, tones, bandwidth, power, timers, scan membership and scrambler.
#include <array>
#include <cstdio>
#include <span>
#include <string>

#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/channelcells.h"
#include "cells/editbitfield.h"
#include "cells/editfreq.h"
#include "cells/editpick.h"
#include "cells/editsegfont.h"
#include "cells/segfont.h"
#include "common/cmcEeprom.h"
#include "common/cmcGTex.h"
#include "image/imageops.h"

namespace cells {

namespace {

// Image places read by the channel cells.
constexpr int kScanModeByte = 106643;   // bit 6: each channel names one scan list
constexpr int kWideNarrowByte = 106734; // bit 7: wide/narrow switch mode
constexpr int kUserGlyphBytes = 106944; // 16 user characters, two bytes each
// 16 characters of two bytes make these 32 bytes. Name checks that the image reaches 106944 + 32 =
// 106976 bytes before it builds a span over them.
constexpr int kUserGlyphSize = 32;

// A bit that cannot be read counts as clear. As ScanListModeClear is the plain negation, exactly
// one of the two scan-list cells is not applicable at a time, with or without an image bit to
// read.
bool ScanListModeSet(const CellFrame& f) { return ImageBit(f, kScanModeByte, 6).value_or(0) != 0; }
bool ScanListModeClear(const CellFrame& f) { return !ScanListModeSet(f); }

// Holds for every channel, so the cell that uses it is permanently in its not-applicable form.
bool NeverApplies(const CellFrame&) { return true; }
// The two tests mirror each other: a digital-only channel loses the compander unless its bank is
// of the Rpt kind, and an analog-only channel loses the scrambler unless its bank is of the VEXA
// kind.
bool CompanderNotApplicable(const CellFrame& f) { return DigitalOnly(f) && !ChannelInRptBank(f); }
bool ScramblerNotApplicable(const CellFrame& f) { return AnalogOnly(f) && !ChannelInVexaBank(f); }

constexpr ChannelFocus kAfter = ChannelFocus::After;
constexpr ChannelFocus kFirst = ChannelFocus::First;

// Sets the four values that nearly every row needs; the rest keep the defaults of ChannelPickCell.
// The helpers below take a cell by value and return the changed copy, so they can be nested in a
// table row without touching a shared cell.
ChannelPickCell Pick(int id, ChannelField field, const char* key, ChannelFocus focus) {
    ChannelPickCell c;
    c.cell_id = id;
    c.field = field;
    c.key = key;
    c.focus = focus;
    return c;
}

ChannelPickCell Aligned(ChannelPickCell c, int h, int v) {
    c.h_align = h;
    c.v_align = v;
    return c;
}

ChannelPickCell NotApplicableWhen(ChannelPickCell c, bool (*test)(const CellFrame&), ChannelNa form = ChannelNa::Style) {
    c.not_applicable = test;
    c.na_form = form;
    return c;
}

ChannelPickCell StoreOnly(ChannelPickCell c) {
    c.store_only = true;
    return c;
}

// Built once, on the first call, and then kept for the life of the program, so the pointers
// PickCase gets from its search stay valid. The array size is written out: when a row is added,
// raise it in the return type, the static and the lambda's array together. Too small a size does
// not compile, while too large a one leaves default cells at the end that would be registered as
// well.
const std::array<ChannelPickCell, 21>& PickCells() {
    static const std::array<ChannelPickCell, 21> table = [] {
        const char* kOnOff2 = "GI_Sheet_Sel_Misc_OnOff2";
        ChannelPickCell scrm = Pick(CL_Mch_Scrm_On, PQ_CHANNEL_FIELD(ScrmOn), "GI_Sheet_Sel_Mch_ScramOn", kAfter);
        scrm.not_applicable = &ScramblerNotApplicable;
        scrm.na_after_editor = true;
        ChannelPickCell nar = Pick(CL_Mch_Nar, PQ_CHANNEL_FIELD(Nar), "GI_Sheet_Sel_Mch_Nar", ChannelFocus::None);
        nar.greyed = &DigitalOnly;
        // The copies are taken after the tests are set, so each variant inherits them and differs
        // in its cell id alone. A setting added to scrm or nar below this line would not reach the
        // variants.
        ChannelPickCell scrm_analog = scrm, scrm_dpmr = scrm, nar_pmr = nar;
        scrm_analog.cell_id = CL_Mch_Scrm_On_forAnalog;
        scrm_dpmr.cell_id = CL_Mch_Scrm_On_for_dpmr;
        nar_pmr.cell_id = CL_Mch_Nar_Pmr;
        // Built by hand because it has no list key to hand to Pick; its test always holds.
        ChannelPickCell trunk_system;
        trunk_system.cell_id = CL_Mch_Trunk_SystemNum;
        trunk_system.not_applicable = &NeverApplies;
        trunk_system.field = PQ_CHANNEL_FIELD(TrunkSystemNo);
        const std::array<ChannelPickCell, 21> cells{
            Pick(CL_Mch_Inh, PQ_CHANNEL_FIELD(Inhibit), "GI_Sheet_Sel_Mch_ChInh", kAfter),
            trunk_system,
            Pick(CL_Mch_TxInh, PQ_CHANNEL_FIELD(TxInhibit), "GI_Sheet_Sel_Mch_CH_TxInh", kAfter),
            Pick(CL_Mch_TxInh_dPMRTrunk, PQ_CHANNEL_FIELD(TxInhibit), "GI_Sheet_Sel_Mch_CH_TxInh", kAfter),
            Pick(CL_Mch_TxInh_Tolq, PQ_CHANNEL_FIELD(TxInhibit), "GI_Sheet_Sel_Mch_CH_TxInh", kAfter),
            nar,
            nar_pmr,
            Pick(CL_Mch_Sql_Tight, PQ_CHANNEL_FIELD(SqlTight), kOnOff2, kAfter),
            NotApplicableWhen(Aligned(Pick(CL_Mch_Compander, PQ_CHANNEL_FIELD(Compander), kOnOff2, kFirst), 1, 2),
                              &CompanderNotApplicable),
            Pick(CL_Mch_PwrSave, PQ_CHANNEL_FIELD(PwrSave), kOnOff2, kAfter),
            Pick(CL_Mch_PwrSave_Tolq, PQ_CHANNEL_FIELD(PwrSave), kOnOff2, kAfter),
            Pick(CL_Mch_Tot, PQ_CHANNEL_FIELD(Tot), kOnOff2, kAfter),
            Pick(CL_Mch_Tot_Tolq, PQ_CHANNEL_FIELD(Tot), kOnOff2, kAfter),
            Pick(CL_Mch_RfPo, PQ_CHANNEL_FIELD(RfPo), "GI_Sheet_Sel_Mch_RfPwr", kAfter),
            Aligned(Pick(CL_Mch_Scan_Inc, PQ_CHANNEL_FIELD(ScanInc), "GI_Sheet_Sel_Mch_ScanInc", kAfter), 1, 2),
            // One scan list per channel while the scan mode bit is set; the selection switch
            // while it is clear.
            NotApplicableWhen(
                Aligned(Pick(CL_Mch_Scan_List, PQ_CHANNEL_FIELD(ScanList), "GI_Sheet_Sel_Mch_Scan_List", kFirst), 1, 2),
                &ScanListModeClear),
            NotApplicableWhen(Aligned(Pick(CL_Mch_Scan_ListSel, PQ_CHANNEL_FIELD(ScanListSel),
                                           "GI_Sheet_Sel_Mch_Scan_ListSel", kFirst),
                                      1, 2),
                              &ScanListModeSet, ChannelNa::Dashes3),
            Aligned(Pick(CL_Mch_AutoChScan, PQ_CHANNEL_FIELD(AutoChScan), kOnOff2, kAfter), 1, 2),
            scrm,
            scrm_analog,
            scrm_dpmr,
        };
        CheckChannelPickTable(cells.data(), cells.size());
        return cells;
    }();
    return table;
}

// Lockout and auto reset store without telling the memory-channel window; they share one key
// per field across their three forms.
const std::array<ChannelPickCell, 6>& StoredPickCells() {
    // Kept apart from the first table because each row here is store-only; otherwise it is built
    // and checked in the same way, once on first use.
    static const std::array<ChannelPickCell, 6> table = [] {
        const char* kLockout = "GI_Sheet_Sel_Mch_Lockout_Pmr";
        const char* kAutoReset = "GI_Sheet_Sel_Mch_AutoReset_Pmr";
        const std::array<ChannelPickCell, 6> cells{
            StoreOnly(Aligned(Pick(CL_Mch_Lockout, PQ_CHANNEL_FIELD(Lockout), kLockout, kAfter), 0, 2)),
            StoreOnly(Aligned(Pick(CL_Mch_Lockout_Pmr, PQ_CHANNEL_FIELD(Lockout), kLockout, kAfter), 0, 2)),
            StoreOnly(Aligned(Pick(CL_Mch_Lockout_Dig, PQ_CHANNEL_FIELD(Lockout), kLockout, kAfter), 0, 2)),
            StoreOnly(Pick(CL_Mch_AutoReset, PQ_CHANNEL_FIELD(AutoReset), kAutoReset, kAfter)),
            StoreOnly(Pick(CL_Mch_AutoReset_Pmr, PQ_CHANNEL_FIELD(AutoReset), kAutoReset, kAfter)),
            StoreOnly(Pick(CL_Mch_AutoReset_Tolq, PQ_CHANNEL_FIELD(AutoReset), kAutoReset, kAfter)),
        };
        CheckChannelPickTable(cells.data(), cells.size());
        return cells;
    }();
    return table;
}

// One handler serves both tables and finds its row by the cell id. The first table is searched
// first, so an id present in both would take its row from there; an id in neither leaves the frame
// as it is.
void PickCase(CellFrame& f) {
    const ChannelPickCell* cell = FindChannelPickCell(PickCells().data(), PickCells().size(), f.CellId);
    if (cell == nullptr) cell = FindChannelPickCell(StoredPickCells().data(), StoredPickCells().size(), f.CellId);
    if (cell != nullptr) RunChannelPickCell(f, *cell);
}

// "<bank>-<channel>" with the channel right-aligned in three; the new-channel row shows its
// title.
void Number(CellFrame& f) {
    if (f.RowOutOfRange) {
        f.Capsule.Text = LookupText("GI_NewChTitle");
        return;
    }
    char buf[32];
    // Bank and channel are counted from 0 in the frame and shown from 1. With List 2, First 100
    // and Index 104 the text is "3-  5". The width of three is a minimum, so a longer number is
    // widened, not cut.
    std::snprintf(buf, sizeof buf, "%d-%3d", f.BankRange.List + 1, f.Index - f.BankRange.First + 1);
    f.Capsule.Text = buf;
}

// Priority-channel marks. The marks of the checks: a priority channel 3 must be in use and
// able to transmit (by the bank kind: VEXA transmit inhibit, the LTR group's first flag, or the
// channel's transmit inhibit); priority channels 1 and 2 must be in use once any channel is.
void Attribute(CellFrame& f) {
    f.Rec.Reload();
    // The editor works on a copy, so the record keeps its old attribute unless the editor reports
    // a change.
    uint16_t attr = f.Rec.Attr;
    if (EditChannelAttribute(f.Capsule, "GI_Sheet_Sel_Mch_Atr", &attr, &f.Result) == 1) {
        f.Rec.Attr = attr;
        CommitChannel(f, false);
        f.RefreshFlags |= RefreshCellId | RefreshAll;
    }
    // Read again after a possible commit, so that the marks below judge the value just chosen and
    // not the one the cell was opened with.
    const uint16_t a = f.Rec.Attr;
    // The bank kind picks a single transmit test, with VEXA tried first. In a VEXA or Rpt bank the
    // channel's own TxInhibit is therefore not looked at.
    if ((a & kAttrIsRef3) != 0) {
        if (f.Rec.InUse == 0) f.Capsule.MarkError = 1;
        if (ChannelInVexaBank(f)) {
            if (f.Rec.VexaTxInh != 0) f.Capsule.MarkError = 1;
        } else if (ShownBankIsRpt(f)) {
            if (f.Rec.GrpBit0 != 0) f.Capsule.MarkError = 1;
        } else if (f.Rec.TxInhibit != 0) {
            f.Capsule.MarkError = 1;
        }
    }
    // With no channel in use at all there is no mark, so an empty set of channels does not start
    // out full of errors. The count comes after the attribute test and so runs only for channels
    // that are marked as 1 or 2.
    if ((a & (kAttrIsRef1 | kAttrIsRef2)) != 0 && CountUsedChannels() != 0 && f.Rec.InUse == 0)
        f.Capsule.MarkError = 1;
    FocusChannelProfile(f);
}

void RxFrequency(CellFrame& f) {
    // A row past the last channel must first become a channel. If that fails, the cell stops here,
    // before the record is read or edited.
    if (f.RowOutOfRange && !AddChannelForRow(f, true)) return;
    // Taken before the editor gets the record, since the steps below must know whether this edit
    // is the one that brings the channel into use.
    const bool was_in_use = f.Rec.InUse != 0;
    if (EditChannelFrequency(f.Capsule, f.Rec, true, &f.Result) == 1) {
        if (!CurrentModelOptions().OptNxdnConv) f.Rec.SigType = 0;
        // The defaults go in before the commit so that they are stored along with the frequency.
        // The referenced profiles are handled after it, once the channel itself has been
        // committed.
        if (!was_in_use) ApplyNewChannelDefaults(f.Rec);
        CommitChannel(f, false);
        if (!was_in_use) UseReferencedProfiles(f.Rec);
        f.RefreshFlags |= RefreshAll;
    }
    // On a pass without a key, a frequency of 0 shows as an empty cell. While a key is being
    // handled the editor's text is left alone.
    if (f.Key() == kKeyNone && f.Rec.RxFreq == 0) f.Capsule.Text.clear();
    CheckChannelFrequency(f, f.Rec.RxFreq, true);
    FocusChannelProfile(f);
}

void TxFrequency(CellFrame& f) {
    // This only greys the cell: there is no return, so the transmit frequency of an inhibited
    // channel can still be edited.
    if (f.Rec.TxInhibit != 0) Greyed(f);
    if (EditChannelFrequency(f.Capsule, f.Rec, false, &f.Result) == 1) CommitChannel(f, false);
    // The test is on the receive frequency: without one the transmit cell is blank too, whatever
    // TxFreq holds.
    if (f.Key() == kKeyNone && f.Rec.RxFreq == 0) f.Capsule.Text.clear();
    CheckChannelFrequency(f, f.Rec.TxFreq, false);
    FocusChannelProfile(f);
}

// The channel name in the segment font, with the radio's user characters.
void Name(CellFrame& f) {
    Align(f, 0, 2);
    // The glyphs stay zeroed when there is no image or it ends before the user characters; the
    // name can be edited all the same.
    SegUserGlyphs glyphs{};
    if (f.Image != nullptr && f.Image->Size() >= kUserGlyphBytes + kUserGlyphSize)
        glyphs = UserGlyphsFromBytes(std::span<const uint8_t>(f.Image->Bytes() + kUserGlyphBytes, kUserGlyphSize));
    // The editor gets a span over the record's own name bytes, so a change needs no copying back,
    // only the commit.
    if (EditSegTextNarrow(f.Capsule, std::span<uint8_t>(f.Rec.Name), glyphs, &f.Result) == 1) CommitChannel(f, false);
    FocusChannelProfile(f);
}

// The wide/narrow switch: the plain width list, or the marked list with the switch forms while
// the radio's switch mode is on or the channel already holds a switch form.
void WideNarrowSwitch(CellFrame& f) {
    Align(f, 1, 2);
    // Done before the digital-only return, so the focus is updated for a dashed cell as well.
    FocusChannelProfile(f);
    if (DigitalOnly(f)) {
        DashedStyle(f);
        return;
    }
    const bool switch_mode = ImageBit(f, kWideNarrowByte, 7).value_or(0) != 0;
    // A stored 2 or 3 is a switch form. It keeps the marked list in use even with the switch mode
    // off, so such a channel is not edited through the plain list.
    const bool switch_form = f.Rec.Nar == 2 || f.Rec.Nar == 3;
    int32_t value = f.Rec.Nar;
    int changed;
    if (!switch_mode && !switch_form) {
        changed = EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Mch_Nar", &value, &f.Result);
    } else {
        changed = EditListPickMark(f.Capsule, "GI_Sheet_Sel_Mch_WNM", &value, &f.Result);
        if (changed == 1) f.RefreshFlags |= RefreshAll;
    }
    if (changed == 1) {
        f.Rec.Nar = value;
        CommitChannel(f, true);
    }
    // Nar is read after the edit. With the switch mode off and ChMode 0, a channel holding 2 gets
    // the warning, and choosing 0 or 1 leaves it unmarked in the same pass.
    if ((f.Rec.Nar == 2 || f.Rec.Nar == 3) && !switch_mode && f.Rec.ChMode == 0) f.Capsule.MarkWarning = 1;
}

void Bandwidth(CellFrame& f) {
    Align(f, 1, 2);
    // An analog-only channel passes 0 instead of the profile-list cell, matching the dashed cell
    // it gets below.
    FocusChannelProfile(f, AnalogOnly(f) ? 0 : CL_DigiProConv_ProfListSel);
    if (AnalogOnly(f)) {
        DashedStyle(f);
        return;
    }
    int32_t value = f.Rec.BW;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Mch_BW", &value, &f.Result) == 1) {
        f.Rec.BW = value;
        CommitChannel(f, true);
    }
}

// Shared by both directions; rx tells the editor which of the record's two tones to work on.
// Digital-only channels return before the editor, so keys cannot change their tones.
void Tone(CellFrame& f, bool rx) {
    Align(f, 2, 2);
    FocusChannelProfile(f);
    if (DigitalOnly(f)) {
        NotApplicableStyle(f);
        return;
    }
    if (EditChannelTone(f.Capsule, f.Rec, rx, &f.Result) == 1) CommitChannel(f, false);
}
void RxTone(CellFrame& f) { Tone(f, true); }
void TxTone(CellFrame& f) { Tone(f, false); }

// Membership of the 17 scan lists.
void ScanMembership(CellFrame& f) {
    Align(f, 1, 2);
    // Seventeen lists need seventeen bits, one more than a 16-bit value holds, hence the 32-bit
    // working copy. The record takes it back only on a change.
    int32_t value = f.Rec.ScanAdd;
    if (EditBitField(f.Capsule, &value, 1, 17, 3, &f.Result) == 1) {
        f.Rec.ScanAdd = value;
        CommitChannel(f, false);
    }
    FocusChannelProfile(f);
}

}  // namespace

// The pick cells are registered from the tables themselves, so a new row there needs no line here.
// The first loop over each table also builds it and runs its check. Cells with their own logic are
// bound one by one, and forms of the same field, such as the two wide/narrow ids, share one
// handler.
void RegisterMchCases() {
    for (const ChannelPickCell& cell : PickCells()) RegisterCellCase(cell.cell_id, &PickCase);
    for (const ChannelPickCell& cell : StoredPickCells()) RegisterCellCase(cell.cell_id, &PickCase);
    RegisterCellCase(CL_Mch_No, &Number);
    RegisterCellCase(CL_Mch_Atr, &Attribute);
    RegisterCellCase(CL_Mch_FreqR, &RxFrequency);
    RegisterCellCase(CL_Mch_FreqT, &TxFrequency);
    RegisterCellCase(CL_Mch_Text, &Name);
    RegisterCellCase(CL_Mch_WNM, &WideNarrowSwitch);
    RegisterCellCase(CL_Mch_WNM_Pmr, &WideNarrowSwitch);
    RegisterCellCase(CL_Mch_BW, &Bandwidth);
    RegisterCellCase(CL_Mch_CTone_R, &RxTone);
    RegisterCellCase(CL_Mch_CTone_T, &TxTone);
    RegisterCellCase(CL_Mch_Scan, &ScanMembership);
    RegisterCellCase(CL_Mch_Scan_Tolq, &ScanMembership);
}

}  // namespace cells
