// What the cells of a memory-channel row share: the table of banks given a trunk type since
// the main window was built, the not-applicable and greyed forms, alignment, profile focus,
// the commit, the new-channel row, the frequency check and the defaults of a channel that
// becomes used. The bank, group and profile-reference cells build on the same helpers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class datCh;

namespace cells {

// ---- Banks given a trunk type ----

// One entry per bank: the bank's own number while the bank sheet gave it an LTR, VEXA, third
// or conventional-trunking type since the main window was built, else kTrunkBankUnmarked.
inline constexpr int kTrunkBankUnmarked = 8;
using TrunkBankEntries = std::array<int, 8>;

// Every entry unmarked; the main window calls it while it builds its interface.
void ResetTrunkBankTable();
// The entry of a bank (kTrunkBankUnmarked for a bank outside 0..7).
int TrunkBankEntry(int bank);
// Sets the entry of a bank 0..7 (another bank changes nothing).
void SetTrunkBankEntry(int bank, int value);
// Whether the bank's entry names the bank itself.
bool IsTrunkBankMarked(int bank);
// The whole table, as it stands.
const TrunkBankEntries& TrunkBankTable();

}  // namespace cells

// ---- Helpers of the channel-row cases ----
// (declared after the table so the bank cells can include the header for the table alone)

namespace cells {

struct CellFrame;

// The bank of the cell's channel (the bank in which channel number row + 1 lies).
int ChannelBankOfRow(const CellFrame& frame);
bool ChannelInRptBank(const CellFrame& frame);
bool ChannelInVexaBank(const CellFrame& frame);
// The bank on show (the frame's bank range) is an LTR bank.
bool ShownBankIsRpt(const CellFrame& frame);

// Signal-type tests of the channel record.
bool DigitalOnly(const CellFrame& frame);   // SigType 3
bool DigitalFirst(const CellFrame& frame);  // SigType 2 or 3
bool AnalogOnly(const CellFrame& frame);    // SigType 0
bool NoFiveTone(const CellFrame& frame);    // digital first, or AnaSig != 1
bool NoTolq(const CellFrame& frame);        // digital first, or AnaSig != 3

// The dashed form of a setting that does not apply: "-", centred, silver; drawn only.
void DashedStyle(CellFrame& frame);
// Horizontal alignment only; the vertical alignment stays.
void AlignHorizontal(CellFrame& frame, int horizontal);

// Profile focus: for a row within the bank, the profile pane follows the channel (cell id 0:
// the profile list that applies to the channel's bank).
void FocusChannelProfile(CellFrame& frame, int cell_id = 0);

// Commit of a channel cell: store and reload; `notify` also tells the memory-channel window.
void CommitChannel(CellFrame& frame, bool notify);

// The change-call-type cell of a channel or a digital profile (record field ChangeCallType):
// while the radio's call-type mode (116398 bit 0) does not let them change it, the fixed call
// type (line 1 of "GI_Mess_CallType", line 0 while 116408 bit 5 is set) in teal, centred, and
// keys change nothing; else "GI_Sheet_Sel_Dig_Option_CallType2", centred, a change stored and
// told to the memory-channel window.
void EditChangeCallType(CellFrame& frame);

// The keys that add a channel on the new-channel row: Space, Backspace, '.', a digit, Enter
// (and a typed text committed on that row).
bool IsNewChannelKey(const CellFrame& frame);
// The new-channel row. Call on a row past the bank's channels: when the key adds a channel,
// event 29 inserts it at this row, the record is read again and the image repacked, and the
// answer is true (the edit goes on with the new channel). A full memory shows the overflow box
// (topmost when asked) and answers false; so does a key that adds nothing. A false answer
// leaves the display text empty.
bool AddChannelForRow(CellFrame& frame, bool topmost_box);

// The band check of a channel frequency: skipped for a bank marked in the trunk-bank table
// (and, for the receive side, on the new-channel row); otherwise an error mark when the band
// plan refuses the frequency, counted only for a shown frequency (while the kept sheet is on
// show: a non-empty text; otherwise a frequency other than 0).
void CheckChannelFrequency(CellFrame& frame, int32_t frequency, bool receive_side);

// The signal types of a channel that becomes used, from the model options.
void ApplyNewChannelDefaults(datCh& record);
// A used channel that has just come to name profiles (it became used, its signal type changed,
// its VEXA trunking use came on) puts them in use as opening the document would: the digital
// profile it names (single-site trunking in a VEXA bank, else conventional while it uses
// digital signalling) with the channel's call type and lists, and outside VEXA banks, while it
// uses analog signalling, the analog signalling profile it names, fitted to the model options
// as the profile page's new entries are; each list's count covers the entry, whether or not the
// options show that list. Profiles already in use are left as they are. Reopening the document
// therefore finds every referenced profile in use, and the marks stay what they were.
void UseReferencedProfiles(const datCh& record);

}  // namespace cells

// ---- Pick-list cells of a channel row, by table ----

namespace cells {

enum class ChannelEditor { Flex0, Mark, Typed };
enum class ChannelNa { Style, Dashed, Dashes3 };  // "----", "-", "---" (drawn only)
enum class ChannelFocus { None, After, First };

// Both accessors of one record field, made together by PQ_CHANNEL_FIELD.
struct ChannelField {
    int32_t (*get)(const datCh&) = nullptr;
    void (*set)(datCh&, int32_t) = nullptr;
};

// One channel cell whose value is an option of a list. The field is read and written through
// `field`; the optional tests decide the not-applicable form (the editor is then not called)
// and the greyed font.
struct ChannelPickCell {
    int cell_id = 0;
    ChannelField field;
    ChannelEditor editor = ChannelEditor::Flex0;
    const char* key = "";
    int option_cell_id = 1;           // of a typed list
    int h_align = -1, v_align = -1;   // -1: the cell's alignment stays
    bool (*not_applicable)(const CellFrame&) = nullptr;
    ChannelNa na_form = ChannelNa::Style;
    bool na_after_editor = false;     // the not-applicable form is applied after the editor ran
    bool (*greyed)(const CellFrame&) = nullptr;
    ChannelFocus focus = ChannelFocus::None;
    int focus_cell_id = 0;
    bool store_only = false;          // commit without telling the memory-channel window
    bool refresh_all = false;         // a commit asks every cell to be repainted
};

// The not-applicable form of the table.
void ApplyChannelNa(CellFrame& frame, ChannelNa form);
// Runs the cell: alignment, focus first, not applicable, greyed, editor, commit, focus after.
// Answers whether the editor committed a new value.
bool RunChannelPickCell(CellFrame& frame, const ChannelPickCell& cell);
// The entry of the table for the frame's cell id; null when none.
const ChannelPickCell* FindChannelPickCell(const ChannelPickCell* table, int count, int cell_id);
// Refuses a table in which a cell lacks either accessor of its field (a defect of the program,
// which would otherwise end at the cell's first edit): call it where a table is built.
void CheckChannelPickTable(const ChannelPickCell* table, size_t count);

}  // namespace cells

// Field access for the tables: PQ_CHANNEL_FIELD(Nar) is one ChannelField value holding the get
// and the set function of the field, so neither can be lost in an assignment or an argument list.
#define PQ_CHANNEL_FIELD(field)                                                                  \
    (::cells::ChannelField{[](const datCh& r) -> int32_t { return static_cast<int32_t>(r.field); }, \
                           [](datCh& r, int32_t v) { r.field = static_cast<decltype(r.field)>(v); }})
