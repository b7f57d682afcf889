// What the bank, LTR and repeater-list cells share: the short not-applicable form of the bank
// sheet, the bank rows, the table-driven pick cells of the bank record, copying a zone setting
// into the bank's channels, the talk-group check of a call-list entry, the overflow box of a
// full list and packing the document after a list grew.
#pragma once

#include <cstdint>

class datCh;

namespace cells {

struct CellFrame;

// "---" on every call, silver while drawn; the alignment stays.
void BankNotApplicable(CellFrame& frame);
// Rows 0..7 of the bank sheet are the banks.
bool IsBankRow(const CellFrame& frame);
// An LTR or a VEXA bank.
bool BankIsTrunked(const datCh& bank);

// Decodes each channel of the bank, sets one field to the value and stores it.
void CopyZoneFieldToChannels(int bank, void (*set)(datCh&, int32_t), int32_t value);

// Whether call-list entry `entry` may serve as a receive talk group: it lies within the call
// list (checked before it is decoded), is a talk group, and has the ID in use on (single-site
// or conventional).
bool IsCallListTalkGroupUsable(int entry, bool single_site);

// The overflow box of a full list, owned by the frontmost program window.
void ShowListOverflow(bool topmost);
// Packs the document image (after an entry was added or a count changed).
void PackDocument(CellFrame& frame);

// One pick cell of the bank record: rows 0..7 only; the short not-applicable form; the value
// read and written through `get` and `set`; a commit stores the record, may refresh the tree
// icons and may copy the value into a field of every channel of the bank.
struct BankPickCell {
    int cell_id = 0;
    const char* key = "";
    bool (*not_applicable)(const CellFrame&) = nullptr;
    int32_t (*get)(const datCh&) = nullptr;
    void (*set)(datCh&, int32_t) = nullptr;
    bool (*greyed)(const CellFrame&) = nullptr;
    bool refresh_tree_icons = false;
    void (*channel_field)(datCh&, int32_t) = nullptr;
};
// Answers whether a new value was committed.
bool RunBankPickCell(CellFrame& frame, const BankPickCell& cell);

}  // namespace cells
