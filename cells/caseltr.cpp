// The LTR cells: the LTR and VEXA zone settings of a bank (bank sheet), the radio-wide LTR
// operation bits and timers (edited in place in the image), the LTR group of a channel
// (memory-channel sheet), and the trunking-table cells this model has no rows for.
#include <algorithm>
#include <cstdint>
#include <span>

#include "cells/bankcells.h"
#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/channelcells.h"
#include "cells/editdecimal.h"
#include "cells/editint.h"
#include "cells/editpick.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/datCh.h"
#include "image/document.h"

namespace cells {

namespace {

// ---- Bank LTR and VEXA settings ----

bool IsLtr(const datCh& r) { return r.IsRpt != 0; }
// Asked after IsLtr wherever both matter, so a record with both flags set counts as LTR.
bool IsVexa(const datCh& r) { return r.IsVexa != 0; }
// Stands in front of the accessors that choose between an LTR and a VEXA field, because those take
// any bank that is not LTR for a VEXA one.
bool NotLtrOrVexa(const CellFrame& f) { return !BankIsTrunked(f.Rec); }
bool NotLtr(const CellFrame& f) { return f.Rec.IsRpt == 0; }
// For the rows that have neither a list key nor accessors: there is no value behind them in any
// bank.
bool Always(const CellFrame&) { return true; }

int32_t Bit(int32_t word, int bit) { return (word >> bit) & 1; }
// Clears the place, then puts in the low bit of v; the other bits stay. Word 5 with bit 2 and v 0
// becomes 1.
void SetBit(int32_t& word, int bit, int32_t v) { word = (word & ~(1 << bit)) | ((v & 1) << bit); }

// VEXA and conventional banks share the zone flag; only LTR has its own. The result greys the
// block-ID numbers but does not stop their editing.
bool BlockIdOff(const CellFrame& f) {
    return (IsLtr(f.Rec) ? f.Rec.LtrBlockIdEna : f.Rec.ZoneBlockIdEna) == 0;
}

// Reads the VEXA field for any bank that is not LTR, so the caller must have turned conventional
// banks away first, as PriorityTgId does.
bool PriorityTgOff(const CellFrame& f) { return (IsLtr(f.Rec) ? f.Rec.LtrDecPriTg : f.Rec.VexaPair) == 0; }

// In each row the getter and setter must choose the same field for the same bank kind, or a pick
// would land in the other kind's setting. VEXA keeps the handshake beep, receive beep and phone
// time-out in bits 0, 2 and 3 of VexaBits, while the dispatch time-out and busy lockout use one
// field for both kinds. The void casts give both arms of the conditional the same type, as SetBit
// returns nothing.
const BankPickCell kLtrPicks[] = {
    {CL_Ltr_BlockIdEna, "GI_Sheet_Sel_Misc_OnOff2", nullptr,
     [](const datCh& r) -> int32_t { return IsLtr(r) ? r.LtrBlockIdEna : r.ZoneBlockIdEna; },
     [](datCh& r, int32_t v) { (IsLtr(r) ? r.LtrBlockIdEna : r.ZoneBlockIdEna) = v; }},
    {CL_Ltr_BlockId_Fleet, "", &Always},
    {CL_Ltr_RxBroadcast_Fleet, "", &Always},
    {CL_Ltr_RxBroadcast, "", &Always},
    {CL_Ltr_PriTg_Fleet, "", &Always},
    {CL_Ltr_BeepHandShake, "GI_Sheet_Sel_Misc_OnOff", &NotLtrOrVexa,
     [](const datCh& r) -> int32_t { return IsLtr(r) ? r.LtrBeepHandShake : Bit(r.VexaBits, 0); },
     [](datCh& r, int32_t v) { IsLtr(r) ? void(r.LtrBeepHandShake = v) : SetBit(r.VexaBits, 0, v); }},
    {CL_Ltr_BeepOnRx, "GI_Sheet_Sel_Misc_OnOff", &NotLtrOrVexa,
     [](const datCh& r) -> int32_t { return IsLtr(r) ? r.LtrBeepOnRx : Bit(r.VexaBits, 2); },
     [](datCh& r, int32_t v) { IsLtr(r) ? void(r.LtrBeepOnRx = v) : SetBit(r.VexaBits, 2, v); }},
    {CL_Ltr_TotDispatch, "GI_Sheet_Sel_Misc_OnOff2", &NotLtrOrVexa,
     [](const datCh& r) -> int32_t { return r.LtrTotDispatch; }, [](datCh& r, int32_t v) { r.LtrTotDispatch = v; }},
    {CL_Ltr_TotPhone, "GI_Sheet_Sel_Misc_OnOff2", &NotLtrOrVexa,
     [](const datCh& r) -> int32_t { return IsLtr(r) ? r.LtrTotPhone : Bit(r.VexaBits, 3); },
     [](datCh& r, int32_t v) { IsLtr(r) ? void(r.LtrTotPhone = v) : SetBit(r.VexaBits, 3, v); }},
    {CL_Ltr_TaBusyLockout, "GI_Sheet_Sel_Misc_OnOff2", &NotLtrOrVexa,
     [](const datCh& r) -> int32_t { return r.LtrTaBusyLockout; },
     [](datCh& r, int32_t v) { r.LtrTaBusyLockout = v; }},
    {CL_Ltr_PwrSave, "GI_Sheet_Sel_Misc_OnOff2", &NotLtrOrVexa,
     [](const datCh& r) -> int32_t { return IsLtr(r) ? r.LtrPwrSave : r.VexaPwrSave; },
     [](datCh& r, int32_t v) { (IsLtr(r) ? r.LtrPwrSave : r.VexaPwrSave) = v; }},
};

// Serves all rows of kLtrPicks and finds its own by cell id. The ids in the table differ, so at
// most one row runs.
void LtrPickCase(CellFrame& f) {
    for (const BankPickCell& cell : kLtrPicks)
        if (cell.cell_id == f.CellId) RunBankPickCell(f, cell);
}

// The priority talk-group enable: the list differs by bank kind.
void PriorityTgEnable(CellFrame& f) {
    // The row is built on each call, because a fixed table row holds one list key and cannot
    // follow the bank kind.
    BankPickCell cell{CL_Ltr_DecPriTgEna,
                      IsLtr(f.Rec) ? "GI_Sheet_Sel_Misc_Phone" : "GI_Sheet_Sel_Misc_Phone2",
                      &NotLtrOrVexa,
                      [](const datCh& r) -> int32_t { return IsLtr(r) ? r.LtrDecPriTg : r.VexaPair; },
                      [](datCh& r, int32_t v) { (IsLtr(r) ? r.LtrDecPriTg : r.VexaPair) = v; }};
    RunBankPickCell(f, cell);
}

// A number of the bank record, edited by EditInt within lo..hi.
void BankNumber(CellFrame& f, int32_t& field, int lo, int hi) {
    // The upper bound is raised to lo when it lies below it, so the editor never gets an inverted
    // range: a block start whose stored end is 0 is edited within 1..1. The field is part of
    // f.Rec, so storing the record carries the new number into the image.
    if (EditInt(f.Capsule, &field, lo, std::max(lo, hi), &f.Result) == 1) f.Rec.StoreAndReload();
}

// The order matters: rows that are not banks leave first, then conventional banks get the
// not-applicable form, so the last branch can only be a VEXA bank.
void PriorityTgId(CellFrame& f) {
    if (!IsBankRow(f)) return;
    if (NotLtrOrVexa(f)) {
        BankNotApplicable(f);
        return;
    }
    // Only the colour changes; the number can still be edited while the priority talk group is
    // off.
    if (PriorityTgOff(f)) Greyed(f);
    if (IsLtr(f.Rec)) {
        BankNumber(f, f.Rec.LtrPriTgId, 1, 250);
    } else {
        BankNumber(f, f.Rec.VexaWord, 1, 2000);
    }
}

// The block-ID range of the bank's kind: LTR bytes, VEXA words or conventional-digital words.
struct BlockIdFields {
    // The pointers lead into the record given to BlockIds, so writing through them changes that
    // record, and they must not outlive it. The limit is the highest end the bank kind allows.
    int32_t* start;
    int32_t* end;
    int limit;
};
BlockIdFields BlockIds(datCh& r) {
    // LTR is tested first and conventional is what remains, the same precedence as in the pick
    // accessors.
    if (IsLtr(r)) return {&r.LtrBlockIdStart, &r.LtrBlockIdEnd, 250};
    if (IsVexa(r)) return {&r.ZoneBlockIdStart2, &r.ZoneBlockIdEnd2, 2000};
    return {&r.ZoneBlockIdStart1, &r.ZoneBlockIdEnd1, 65519};
}

void BlockIdStart(CellFrame& f) {
    if (!IsBankRow(f)) return;
    if (BlockIdOff(f)) Greyed(f);
    const BlockIdFields ids = BlockIds(f.Rec);
    // The start may go up to the stored end and no further; the kind's own limit is not needed
    // here, as the end is edited under it. For an LTR bank with 10 to 50, the start takes 1..50
    // and the end 10..250.
    BankNumber(f, *ids.start, 1, *ids.end);
}

void BlockIdEnd(CellFrame& f) {
    if (!IsBankRow(f)) return;
    if (BlockIdOff(f)) Greyed(f);
    const BlockIdFields ids = BlockIds(f.Rec);
    // The stored start is the lower bound, which keeps the range from turning round. To move a
    // range upwards past its old end, the end has to be changed before the start.
    BankNumber(f, *ids.end, *ids.start, ids.limit);
}

void LtrBitCount(CellFrame& f) {
    if (!IsBankRow(f)) return;
    if (NotLtr(f)) {
        BankNotApplicable(f);
        return;
    }
    // The conditional yields the field itself and not a copy, so BankNumber edits the record
    // directly. Any cell id other than the first one means the hang bits.
    BankNumber(f, f.CellId == CL_Ltr_Op_NumPreBit ? f.Rec.LtrNumPreBit : f.Rec.LtrNumHangBit, 0, 255);
}

// ---- Radio-wide LTR operation (image bytes, changed in place) ----

constexpr int kLtrOpBits = 113260;
constexpr int kOutOfRangeTimer = 113261;  // seconds, 0 off
constexpr int kFadeTimer = 113262;        // tenths of a second
constexpr int kLsdByte = 113263;          // bit 7

// Ties a cell to one bit of the image and to the list that words it. The list position is stored
// as zero or not zero, so a row suits two-way settings only.
struct LtrOpBit {
    int cell_id;
    int offset;
    int bit;
    const char* key;
};
// The place of the out-of-range transmit bit is also written out in LtrOpBitCase, which greys
// another cell by it; the two must change together.
constexpr LtrOpBit kLtrOpBitCells[] = {
    {CL_Ltr_Op_DispOnPtt, kLtrOpBits, 7, "GI_Sheet_Sel_Misc_OnOff"},
    {CL_Ltr_Op_DispOnRx, kLtrOpBits, 6, "GI_Sheet_Sel_Misc_OnOff"},
    {CL_Ltr_Op_BeepWithinRange, kLtrOpBits, 4, "GI_Sheet_Sel_Misc_OnOff"},
    {CL_Ltr_Op_TA_withinRange, kLtrOpBits, 2, "GI_Sheet_Sel_Misc_OnOff_I"},
    {CL_Ltr_Op_TA_OutOfRange, kLtrOpBits, 1, "GI_Sheet_Sel_Ltr_TA_OutRange"},
    {CL_Ltr_AtbRingBack, kLtrOpBits, 0, "GI_Sheet_Sel_Misc_OnOff"},
    {CL_Ltr_Op_LSD_Decoder, kLsdByte, 7, "GI_Sheet_Sel_LsdDecode"},
};

void LtrOpBitCase(CellFrame& f) {
    for (const LtrOpBit& cell : kLtrOpBitCells) {
        if (cell.cell_id != f.CellId) continue;
        const std::optional<int> bit = ImageBit(f, cell.offset, cell.bit);
        // An image too short for the byte leaves the cell without text and without editing.
        if (!bit) return;
        // Transmit within range means nothing while transmit out of range is on.
        if (f.CellId == CL_Ltr_Op_TA_withinRange && ImageBit(f, kLtrOpBits, 1).value_or(0) != 0) Greyed(f);
        // Asked for on every call, changed or not, because the within-range cell takes its grey
        // from this bit and has to be redrawn with it.
        if (f.CellId == CL_Ltr_Op_TA_OutOfRange) f.RefreshFlags |= RefreshAll;
        int32_t value = *bit;
        if (EditListPickFlex0(f.Capsule, cell.key, &value, &f.Result) == 1) SetImageBit(f, cell.offset, cell.bit, value != 0);
        return;
    }
}

// Both timers are single bytes that the editor changes through the pointer, so there is no record
// to store. The fade timer has scale 10, so a stored 25 stands for 2.5 seconds; the other counts
// whole seconds.
void LtrOpTimer(CellFrame& f) {
    const bool fade = f.CellId == CL_Ltr_Op_Tim_FadeTimer;
    const int offset = fade ? kFadeTimer : kOutOfRangeTimer;
    // The pointer is formed only when the byte exists: an image of 113262 bytes holds the
    // out-of-range timer at 113261 but not the fade timer at 113262.
    if (f.Image == nullptr || f.Image->Size() <= offset) return;
    EditScaledDecimalByte(f.Capsule, f.Image->Bytes() + offset, fade ? 10 : 1, !fade, &f.Result);
}

// ---- LTR group of a channel ----

// The analog signalling of a channel that the LTR group brings into use. A model without MDC
// never gets MDC: it takes the channel defaults instead.
void ApplyGroupSignalling(datCh& r) {
    const ModelOptionFlags o = CurrentModelOptions();
    // Stays -1 when no option matches, and the channel then keeps the signalling it has. Two-tone
    // is asked first and wins even on a model that also has MDC.
    int ana = -1;
    if (o.Opt2T5T && o.Opt2Tone) {
        ana = 0;
    } else if ((o.Opt2T5T && o.Opt5Tone) || (o.OptTolq && o.OptMdc) || o.OptMdc) {
        ana = 2;
    }
    // Reached with 5-tone but no MDC: the options Opt2T5T and Opt5Tone alone give 2, which is then
    // replaced by the default signalling.
    if (ana == 2 && !o.OptMdc) {
        // The defaults are applied to a copy, since only the signalling is wanted and the
        // channel's other fields must survive.
        datCh defaults = r;
        ApplyNewChannelDefaults(defaults);
        ana = defaults.AnaSig;
    }
    if (ana >= 0) r.AnaSig = ana;
}

void GroupRxId(CellFrame& f) {
    // A row past the existing channels needs a channel before it can be edited; if none can be
    // added, the cell does nothing.
    if (f.RowOutOfRange && !AddChannelForRow(f, false)) return;
    // Read before the edit, because storing the record below may change it and the signalling is
    // meant only for a channel that was not in use.
    const bool was_in_use = f.Rec.InUse != 0;
    int32_t value = f.Rec.GrpRxId;
    if (EditInt(f.Capsule, &value, 0, 250, &f.Result) == 1) {
        // The editor accepts 0, but it is not stored and the earlier ID stays.
        if (value != 0) {
            // The transmit ID follows while it equals the receive ID, so the comparison must come
            // before the receive ID is replaced. From 5 and 5, entering 7 gives 7 and 7; from 5
            // and 9, the 9 stays.
            if (f.Rec.GrpTxId == f.Rec.GrpRxId) f.Rec.GrpTxId = value;
            f.Rec.GrpRxId = value;
            f.Rec.StoreAndReload();
            TheEvMan().Post(ev::RepaintAll);
        }
        if (!was_in_use) {
            // Runs after any commit on an unused channel, even of 0. The record is stored again
            // with its signalling before the profiles it refers to are taken into use.
            ApplyGroupSignalling(f.Rec);
            f.Rec.StoreAndReload();
            UseReferencedProfiles(f.Rec);
        }
    }
    FocusChannelProfile(f);
    // An ID of 0 is shown as an empty cell, but only when no key is being handled, so that text
    // being typed is not wiped.
    if (f.Key() == kKeyNone && f.Rec.GrpRxId == 0) f.Capsule.Text.clear();
}

void GroupTxId(CellFrame& f) {
    AlignHorizontal(f, 2);
    // GrpBit0 is the transmit-inhibit pick of kGroupPicks; the ID is greyed by it but stays
    // editable.
    if (f.Rec.GrpBit0 != 0) Greyed(f);
    int32_t value = f.Rec.GrpTxId;
    if (EditInt(f.Capsule, &value, 1, 250, &f.Result) == 1) {
        f.Rec.GrpTxId = value;
        f.Rec.StoreAndReload();
        TheEvMan().Post(ev::RepaintAll);
    }
    FocusChannelProfile(f);
    // A transmit ID equal to the receive ID is shown as an arrow in place of the number. It comes
    // after the editor, whose text it replaces; with a result of 2 the editor's text is left
    // alone.
    if (f.Rec.GrpRxId == f.Rec.GrpTxId && f.Result != 2) {
        f.Capsule.Text = "<-";
        AlignHorizontal(f, 1);
    }
}

void GroupHomeRepeater(CellFrame& f) {
    if (f.RowOutOfRange && !AddChannelForRow(f, false)) return;
    int32_t value = f.Rec.GrpHomeRptCh;
    // As with the receive ID, a committed 0 changes nothing, and a channel whose repeater is 0
    // shows an empty cell.
    if (EditInt(f.Capsule, &value, 0, 20, &f.Result) == 1 && value != 0) {
        f.Rec.GrpHomeRptCh = value;
        f.Rec.StoreAndReload();
        TheEvMan().Post(ev::RepaintAll);
    }
    if (f.Key() == kKeyNone && f.Rec.GrpHomeRptCh == 0) f.Capsule.Text.clear();
}

void GroupBlockId(CellFrame& f) {
    // The reference binds to the chosen record field, so the editor writes straight into it and
    // the record only has to be stored. Unlike the bank's block IDs, start and end are not bounded
    // by each other.
    int32_t& field = f.CellId == CL_Grp_BlockIdStart ? f.Rec.GrpBlockIdStart : f.Rec.GrpBlockIdEnd;
    if (EditInt(f.Capsule, &field, 1, 250, &f.Result) == 1) f.Rec.StoreAndReload();
}

// Fills the row by member name, so the members not set here keep the defaults of ChannelPickCell.
ChannelPickCell GroupPick(int id, ChannelField field, const char* key, bool focus) {
    ChannelPickCell c;
    c.cell_id = id;
    c.field = field;
    c.key = key;
    c.focus = focus ? ChannelFocus::After : ChannelFocus::None;
    c.store_only = true;
    return c;
}

// The rows come from function calls, so RegisterLtrCases must not be called from another file's
// static initialiser, where this table might still be empty.
const ChannelPickCell kGroupPicks[] = {
    GroupPick(CL_Grp_TxInh, PQ_CHANNEL_FIELD(GrpBit0), "GI_Sheet_Sel_Mch_CH_TxInh", true),
    GroupPick(CL_Grp_PhonePriv, PQ_CHANNEL_FIELD(GrpBit1), "GI_Sheet_Sel_Misc_OnOff2", true),
    GroupPick(CL_Grp_BlockIdEnable, PQ_CHANNEL_FIELD(GrpBit2), "GI_Sheet_Sel_Misc_OnOff_I", false),
};

void GroupPickCase(CellFrame& f) {
    if (const ChannelPickCell* cell = FindChannelPickCell(kGroupPicks, std::size(kGroupPicks), f.CellId))
        RunChannelPickCell(f, *cell);
}

// ---- Trunking tables (no rows in this model) ----

// The record bytes these cells name are not held by this model's image: the value is edited
// and stored with the record, and the next decode forgets it.
struct TrunkTablePick {
    int cell_id;
    const char* key;
};
constexpr TrunkTablePick kTrunkTablePicks[] = {
    {CL_Trunk_Phone_Type, "GI_Sheet_Sel_Phone_Number_Type"},
    {CL_AA_Home, "GI_Sheet_Sel_Trunk_AA_Home"},
    {CL_AA_Type, "GI_Sheet_Sel_Trunk_AA_Type"},
    {CL_ChId_Step, "GI_Sheet_Sel_Trunk_ChId_Step"},
};

void TrunkTablePickCase(CellFrame& f) {
    for (const TrunkTablePick& cell : kTrunkTablePicks) {
        if (cell.cell_id != f.CellId) continue;
        int32_t value = 0;
        if (EditListPickFlex0(f.Capsule, cell.key, &value, &f.Result) == 1) {
            f.Rec.StoreAndReload();
            // Asked for only after a commit of this one cell; the other picks leave the rest of
            // the sheet as it is.
            if (f.CellId == CL_AA_Home) f.RefreshFlags |= RefreshAll;
        }
        // Only the first row of a channel-ID table shows its step while the table's own step
        // flag is clear (always, in this model).
        if (f.CellId == CL_ChId_Step && f.Key() == kKeyNone && f.Index != f.ChIdRange.First) f.Capsule.Text.clear();
        return;
    }
}

// The span covers the name in the decoded record and not the image, so the text reaches the image
// only through the store that follows.
void TrunkTableText(CellFrame& f) {
    if (EditDocumentSegText(f, std::span<uint8_t>(f.Rec.Name)) == 1) f.Rec.StoreAndReload();
}

}  // namespace

// The tables drive both registration and lookup, so a new row in one of them needs no line here.
// Handlers shared by two cells, such as LtrBitCount, LtrOpTimer and GroupBlockId, compare with one
// id and treat any other as the second, so a third cell needs a change in the handler too.
void RegisterLtrCases() {
    for (const BankPickCell& cell : kLtrPicks) RegisterCellCase(cell.cell_id, &LtrPickCase);
    RegisterCellCase(CL_Ltr_DecPriTgEna, &PriorityTgEnable);
    RegisterCellCase(CL_Ltr_PriTgId, &PriorityTgId);
    RegisterCellCase(CL_Ltr_BlockIdStart, &BlockIdStart);
    RegisterCellCase(CL_Ltr_BlockIdEnd, &BlockIdEnd);
    RegisterCellCase(CL_Ltr_Op_NumPreBit, &LtrBitCount);
    RegisterCellCase(CL_Ltr_Op_NumHangBit, &LtrBitCount);
    for (const LtrOpBit& cell : kLtrOpBitCells) RegisterCellCase(cell.cell_id, &LtrOpBitCase);
    RegisterCellCase(CL_Ltr_Op_Tim_OutOfRange, &LtrOpTimer);
    RegisterCellCase(CL_Ltr_Op_Tim_FadeTimer, &LtrOpTimer);
    RegisterCellCase(CL_Grp_RxId, &GroupRxId);
    RegisterCellCase(CL_Grp_TxId, &GroupTxId);
    RegisterCellCase(CL_Grp_HomeRptCh, &GroupHomeRepeater);
    RegisterCellCase(CL_Grp_BlockIdStart, &GroupBlockId);
    RegisterCellCase(CL_Grp_BlockIdEnd, &GroupBlockId);
    CheckChannelPickTable(kGroupPicks, std::size(kGroupPicks));
    for (const ChannelPickCell& cell : kGroupPicks) RegisterCellCase(cell.cell_id, &GroupPickCase);
    for (const TrunkTablePick& cell : kTrunkTablePicks) RegisterCellCase(cell.cell_id, &TrunkTablePickCase);
    RegisterCellCase(CL_Trunk_Phone_Text, &TrunkTableText);
    RegisterCellCase(CL_AA_Text, &TrunkTableText);
}

}  // namespace cells
