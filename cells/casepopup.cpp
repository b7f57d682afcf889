// Pop-up menu command cells: before a sheet's pop-up menu shows, each item cell is asked (Key
// 0) with the grid's current cell in the answer capsule; the frame has decoded that cell's
// record (RecKind, Index) and the item reports whether it is hidden (Flag1) or disabled (Flag2)
// for that row. The item's command itself runs as a row command of the frame. Tests only add
// flags: the menu cleared them before asking.
#include <optional>

#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellhost.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/clipch.h"
#include "image/datCh.h"
#include "image/imageops.h"

namespace cells {

namespace {

bool IsProfileKind(int kind) { return kind >= static_cast<int>(kKindDigiProfConv) && kind <= static_cast<int>(kKindAnaProfMsk); }
bool IsTrunkCountKind(int kind) { return kind >= static_cast<int>(kKindTrunkSystem) && kind <= static_cast<int>(kKindTrunkPhone); }
bool IsTrunkRangeKind(int kind) {
    return kind == static_cast<int>(kKindTrunkAa) || kind == static_cast<int>(kKindTrunkChId) ||
           kind == static_cast<int>(kKindTrunkSHunt) || kind == static_cast<int>(kKindTrunkPHunt);
}
bool IsCodeKind(int kind) { return kind == static_cast<int>(kKindRxCode) || kind == static_cast<int>(kKindTwoToneCode); }

bool OutOf(const ListRange& range, int index) { return index > range.Last || range.Count == 0; }
bool PastCount(int index, int count) { return index + 1 > count || count == 0; }

// The list range of a kind shown by range (channels, repeater lists, trunk tables); null for
// the other kinds.
const ListRange* RangeOf(const CellFrame& f) {
    switch (f.RecKind) {
        case kKindMch:
        case kKindMch2:
            return &f.BankRange;
        case kKindRpt:
            return &f.RptRange;
        case kKindVexaRpt:
            return &f.VexaRptRange;
        case kKindMultisiteRpt:
            return &f.MultisiteRptRange;
        case kKindTrunkAa:
            return &f.TrunkAaRange;
        case kKindTrunkChId:
            return &f.ChIdRange;
        case kKindTrunkSHunt:
            return &f.SHuntRange;
        case kKindTrunkPHunt:
            return &f.PHuntRange;
        default:
            return nullptr;
    }
}

// The entry count of a counted list kind; none for the other kinds.
std::optional<int> CountOf(int kind) {
    switch (kind) {
        case kKindCallList:
        case kKindDigInv:
            return GetListCount(static_cast<ChKind>(kind));
        case kKindMultisiteSl:
            return MultisiteListCount();
        case kKindMenuCate:
            return MenuCateCount();
        case kKindTrunkSystem:
            return TrunkSysRegCount();
        case kKindTrunkNetwork:
            return TrunkHNetCount();
        case kKindTrunkPhone:
            return TrunkPhoneCount();
        default:
            if (IsProfileKind(kind)) return GetProfileCount(static_cast<ChKind>(kind));
            return std::nullopt;
    }
}

// Whether the current row lies outside its list. Copy, Clear and Delete know the channels,
// the 5-tone and 2-tone codes, the repeater lists and the counted lists; Paste also the trunk
// tables.
bool RowOutsideList(const CellFrame& f, bool with_trunk_tables) {
    const int kind = f.RecKind;
    if (IsCodeKind(kind)) return f.Index == 0;
    const bool trunk = IsTrunkCountKind(kind) || IsTrunkRangeKind(kind);
    if (trunk && !with_trunk_tables) return false;
    if (const ListRange* range = RangeOf(f)) return OutOf(*range, f.Index);
    if (const std::optional<int> count = CountOf(kind)) return PastCount(f.Index, *count);
    return false;
}

// The key-load window's cursor is on the encryption-option row (event 89 answers 1).
bool OnEncryptionOptionRow() {
    const cmcEvAns* answer = TheEvMan().Ask(ev::AskKeyLoadRow);
    return answer != nullptr && answer->value == 1;
}

bool HideOnEncryptionOptionRow(CellFrame& f) {
    if (f.RecKind != static_cast<int>(kKindScramEncHiLvEnc)) return false;
    if (OnEncryptionOptionRow()) {
        AddCellFlag(f, kFlag1);
        AddCellFlag(f, kFlag2);
    }
    return true;
}

void Disable(CellFrame& f, bool when) {
    if (when) AddCellFlag(f, kFlag2);
}

void CopyClearDelete(CellFrame& f) {
    if (HideOnEncryptionOptionRow(f)) return;
    if (f.RecKind == static_cast<int>(kKindMskMsgStatus)) {
        Disable(f, f.Index == 23);
        return;
    }
    Disable(f, RowOutsideList(f, false));
}

void Paste(CellFrame& f) {
    const datClipCh* clipboard = TheCellHost().DocumentClipboard();
    Disable(f, clipboard == nullptr || !clipboard->AcceptsKind(static_cast<ChKind>(f.RecKind)));
    Disable(f, RowOutsideList(f, true));
}

// Move up (up = true) or down: the row must have a neighbour in that direction inside its
// list.
void Move(CellFrame& f, bool up) {
    const int kind = f.RecKind;
    const int i = f.Index;
    const int low = LookupKindMinIndex(static_cast<ChKind>(kind));
    const int high = LookupKindMaxIndex(static_cast<ChKind>(kind));
    Disable(f, up ? (i <= low || i > high) : (i < low || i >= high));
    if (HideOnEncryptionOptionRow(f)) return;
    if (kind == static_cast<int>(kKindDigStatus)) {
        Disable(f, up ? i >= 100 : i >= 99);
    } else if (IsCodeKind(kind)) {
        Disable(f, i == 0);
    } else if (const ListRange* range = RangeOf(f)) {
        Disable(f, i == (up ? range->First : range->Last) || OutOf(*range, i));
    } else if (const std::optional<int> count = CountOf(kind)) {
        Disable(f, PastCount(i, *count) || (!up && i + 1 == *count));
    }
}

void CarryUp(CellFrame& f) { Move(f, true); }
void CarryDown(CellFrame& f) { Move(f, false); }

// The enable byte of row 0..3 of the high-level encryption record. That record kind is not
// coded in this model, so its bytes read 0.
bool HiLvEncRowEnabled(const datCh&, int) { return false; }

void AutoEdit(CellFrame& f) {
    if (!HideOnEncryptionOptionRow(f)) return;
    if (f.Index >= 0 && f.Index <= 3 && !HiLvEncRowEnabled(f.Rec, f.Index)) AddCellFlag(f, kFlag2);
}

// The placeholder of an empty Edit menu: shown only while it is the only sub-item there.
void NoItem(CellFrame& f) {
    AddCellFlag(f, kFlag2);
    if (TheCellHost().EditTopSubItemCount() != 1) AddCellFlag(f, kFlag1);
}

void Help(CellFrame& f) { Disable(f, HelpCommandDisabled()); }

}  // namespace

void RegisterPopupMenuCases() {
    RegisterCellCase(CL_PMenu_Copy, &CopyClearDelete);
    RegisterCellCase(CL_PMenu_Clear, &CopyClearDelete);
    RegisterCellCase(CL_PMenu_Delete, &CopyClearDelete);
    RegisterCellCase(CL_PMenu_Paste, &Paste);
    RegisterCellCase(CL_PMenu_CarryUp, &CarryUp);
    RegisterCellCase(CL_PMenu_CarryDown, &CarryDown);
    RegisterCellCase(CL_PMenu_AutoEdit, &AutoEdit);
    RegisterCellCase(CL_PMenu_NoItem, &NoItem);
    RegisterCellCase(CL_PMenu_Help, &Help);
}

}  // namespace cells
