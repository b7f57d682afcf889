// Small operations of the cell engine and its cases that need no call context: the handle
// passed to the engine, the numbered ID lists, the list ranges of the sheets on show, the
// analog-profile type texts, and the fixed answers of this model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "image/datCh.h"
#include "image/document.h"

class cmcEeprom;

namespace cells {

// The option flags and view type of the registered document host (image/document.h); all off
// and 0 when no host is registered.
using ::CurrentModelOptions;
using ::CurrentViewType;

// ---- The handle passed as first argument of the cell engine ----

// Two integers preset to 10 and -1. Only the balance-frequency cell of the adjustment sheet
// uses it: it keeps its value in the low byte of the first integer.
class indActiveCell {
public:
    indActiveCell() = default;

    uint8_t FirstByte() const { return static_cast<uint8_t>(Value0 & 0xFF); }
    void SetFirstByte(uint8_t b) { Value0 = static_cast<int32_t>((Value0 & ~0xFF) | b); }

    int32_t Value0 = 10;
    int32_t Value1 = -1;
};

// ---- Numbered ID lists ----

// True exactly for the nine keys of the individual and talk-group ID lists, whose options are
// numbers rather than text-table lines (exact comparison).
bool IsNumberedListKey(std::string_view list_key);
// The entry count behind a list key: the plain and the digital individual ID list keys count
// list kind 20, the call-list key counts the call list; every other key gives 0.
int NumberedListCount(std::string_view list_key);

// ---- List ranges of the lists on show ----

// {list number, first index, last index, count} of a bank, trunk table or repeater list: the
// list number is the bank or table, first and last index its entries in the whole list. All
// zeros: there is no such list.
struct ListRange {
    int List = 0;
    int First = 0;
    int Last = 0;
    int Count = 0;

    bool IsNone() const { return List == 0 && First == 0 && Last == 0 && Count == 0; }
    bool operator==(const ListRange&) const = default;
};

// The memory channels of a bank 0..7; zeros for any other bank.
ListRange GetBankRange(int bank);
// Of the bank whose sheet is open (event 61, first answer). No answer, or an answer that is
// not a bank 0..7, gives zeros: the answer comes from another window and is checked.
ListRange GetCurrentBankRange();
// The repeater list (list kind 25 or 30) of a bank 0..7; zeros for any other bank or kind.
ListRange GetBankListRange(int bank, ChKind kind);
// Of the bank of the open list sheet (event 73, first answer), checked as above.
ListRange GetCurrentBankListRange(ChKind kind);

// The trunk tables: {table, first, last, count} of an existing table, else zeros (this model
// has no such table).
ListRange GetTrunkAaRange(int table);
ListRange GetTrunkChIdRange(int table);
ListRange GetTrunkSHuntRange(int table);
ListRange GetTrunkPHuntRange(int table);
// Of the open table (events 62, 63, 64, 65), checked as above.
ListRange GetCurrentTrunkAaRange();
ListRange GetCurrentTrunkChIdRange();
ListRange GetCurrentTrunkSHuntRange();
ListRange GetCurrentTrunkPHuntRange();

// ---- Analog-profile type texts ("GI_AppInd_Text_ProfAna_Type") ----

// Type 0: the 2-tone name (line 0 in its first form, line 1 in its second) or, without the
// 2-tone option, the 5-tone name (line 2); type 1: TOLQ (line 3); type 2: MDC (line 4); any
// other type "".
std::string AnalogProfileTypeText(int type, bool first_form);

// ---- Other operations ----

// The tilt angle of an acceleration reading: arc cosine of value / 1024 in degrees. Readings
// beyond +-1024 count as +-1024.
double TiltAngleDegrees(int value);

// True when the record is there, its analog signalling is MDC (2) and its signal type 0, or
// when the bank holding the 0-based channel index is an LTR repeater bank. The TOLQ form tests
// analog signalling 3.
bool UsesMdcOrRptBank(const datCh* record, int channel_index);
bool UsesTolqOrRptBank(const datCh* record, int channel_index);

// Whether a list of the category may hold n entries (extra: the bank or table); every count
// is allowed in this model.
bool IsCountAllowed(int category, int n, int extra);
// n counted down to the first count IsCountAllowed accepts (so n in this model; 0 at least).
int FindAllowedCount(int category, int n, int extra);

// Sorts the entries of the open trunk channel-ID table (event 63): entries in use first, in
// the order of their keys. This model has no such table, so there is never anything to sort.
void SortGroupEntries();

// Fixed answers of this model.
bool CallListEntryFlagsSet(int index);
bool CallListEntryFlagASet(int index);
bool CallListEntryFlagBSet(int index);
bool IsKeyCellInError(const indActiveCell& active, int cell_id, int flag);
int TrunkTypeTestA(const cmcEeprom& image, int value);
int TrunkTypeTestB(const cmcEeprom& image, int value);
int TrunkTypeTestC(const cmcEeprom& image, int value);

}  // namespace cells
