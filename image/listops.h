// List operations on the memory image and the row commands of the sheets' pop-up menu.
//
// The lists are fixed arrays of records; records of other lists name their entries by index.
// Deleting, inserting or moving entries shifts the records and corrects every reference to
// the shifted entries in the same operation; a freed or new record takes its content from the
// template image (the model's default image).
//
// The row commands (copy, paste, move up and down, clear, delete, insert) act on the document
// image; deletions and insertions travel as events to the main controller, which carries them
// out with ApplyListEditEvent.
//
// Some analog profile lists share their image records (image/profilerecords.h). No command on
// one of them changes or shifts an entry that a list sharing its records still counts: insert,
// delete and move of such rows are refused with a message, clear asks first and names the other
// list's profiles that it clears too, and an append keeps the shared records as they are (only
// putting the entry in use). Deleting a list's last row (of two or more) shifts nothing: it is
// allowed and, like an append, keeps the records the other list counts.
#pragma once

#include <cstdint>
#include <string_view>

#include "image/datCh.h"

class cmcEeprom;
class datClipCh;

// Bits of the changes mask.
inline constexpr int kChangeRecordReset = 8;   // a record was reset from the template
inline constexpr int kChangeListShifted = 32;  // a list was shifted

// Value of the GPS transmit channel word (and of a channel group's channel) that names none.
inline constexpr int kNoChannel = 128;

// Deletes entry s of a list of `count` entries. `group` is the 1-based bank whose repeater-list
// entries shift (0 for none). Decrementing the count is the caller's. Nothing happens for an s
// outside the list.
void DeleteListEntry(cmcEeprom& image, const cmcEeprom& templ, int count, ChKind kind, int s, int group,
                     int& changes);
void DeleteListEntryNoGroup(cmcEeprom& image, const cmcEeprom& templ, int count, ChKind kind, int s,
                            int& changes);
// Inserts a new entry at s into a list that will hold `count` entries. Returns false when the
// insertion was refused (a call list without a free slot, or an s outside the list); nothing
// changed then. Incrementing the count is the caller's.
bool InsertListEntry(cmcEeprom& image, const cmcEeprom& templ, int count, ChKind kind, int s, int group,
                     int& changes);
bool InsertListEntryNoGroup(cmcEeprom& image, const cmcEeprom& templ, int count, ChKind kind, int s,
                            int& changes);
// Record i of the image becomes record i of the template, keeping its own attribute word. A
// call-list entry takes TemplateCallListEntry, with both of its tone side records.
void ResetRecordFromTemplate(cmcEeprom& image, const cmcEeprom& templ, ChKind kind, int i, int& changes);
// The call-list entry that the template gives position i: its entry i while its list holds
// one there; past its list, its first entry numbered i + 1 with every ID and code switched Off,
// so that a new entry names none of that entry's IDs and keeps values that the page and the
// call-list file take; what position i decodes to when its list is empty.
datCh TemplateCallListEntry(const cmcEeprom& templ, int i);
// True when no record first..last of the kind has Present.
bool IsRangeEmpty(cmcEeprom& image, ChKind kind, int first, int last);

// The lowest call-list storage slot that none of the entries 0..entries - 1 uses, leaving out
// entry `skip` (-1: none left out); -1 when every slot is used.
int FindFreeCallListSlot(const cmcEeprom& image, int skip, int entries = 500);

// Reference fix-ups of one list (the reference table of the list operations); exposed for
// the bank and zone moves and for tests.
void FixRefsDelete(cmcEeprom& image, ChKind kind, int s);
void FixRefsInsert(cmcEeprom& image, ChKind kind, int s);
void FixRefsMove(cmcEeprom& image, ChKind kind, int first, int last, int d);

// Moves the block first..last of a list by d (-1 up, +1 down) with its references. Returns
// false, changing nothing, when the neighbour row does not exist or when another profile list
// still counts an entry whose records the move would exchange.
bool MoveListBlock(cmcEeprom& image, ChKind kind, int first, int last, int d);

// ---- Row commands ----

// The row commands (the cell ids of the pop-up menu's command cells).
enum RowCommand : int {
    kRowEdit = 287,  // act as Enter on the cell
    kRowCopy = 288,
    kRowPaste = 289,
    kRowMoveUp = 290,
    kRowMoveDown = 291,
    kRowClear = 292,
    kRowDelete = 293,
    kRowInsert = 294,
    // Commands of the same menu that are not list operations: the cell engine runs them.
    kRowHelp = 295,       // help on the cell
    kRowMchWindow = 296,  // show the memory-channel window
    kRowWinCopy = 297,    // the serial-number cell: copy its text to the clipboard
    kRowSortIndex = 298,  // sort the call list by number
    kRowSortName = 299,   // sort the call list by name
    kRowAutoEdit = 300,   // no action
};

// Bits of RowCommandState::selectionFlags.
inline constexpr int kSelRows = 1;          // selFirst..selLast are selected
inline constexpr int kSelNewSelection = 2;  // the command left a new selection for the sheet

// What a row command reads of its cell call context and writes back into it.
struct RowCommandState {
    int command = 0;
    int selectionFlags = 0;
    int selFirst = 0;
    int selLast = 0;
    int jumpIndex = 0;
    int jumpRequest = 0;
};

// What the row commands need of the layers above the image: the OK/Cancel question, the
// call-list coverage rule and the document's clipboard. The layers above register their own at
// start-up; without one the question goes through the message service, the coverage rule
// allows and copy/paste have no clipboard.
class RowCommandHost {
public:
    virtual ~RowCommandHost() = default;
    // Warning box with OK and Cancel over all lines of the key; answers the button (kIdOk ...).
    virtual int AskOkCancel(std::string_view key);
    // False (after its own message) when deleting entries first..last (deleting) or changing
    // the type of entry first would leave the call list without an entry the model needs.
    virtual bool CheckCallListCoverage(cmcEeprom& image, int first, int last, bool deleting);
    // The document's clipboard, owned by the main controller; null when there is none.
    virtual datClipCh* DocumentClipboard() { return nullptr; }
};
RowCommandHost& TheRowCommandHost();
// Puts a host in place (null: the default); returns the previous one. The caller keeps it.
RowCommandHost* SetRowCommandHost(RowCommandHost* host);

// Runs the command of the state on the list of `record`'s kind, with the allowed rows
// low..high and the bank of the command (0 where the list has no banks); then reloads the
// record.
void RunRowCommand(RowCommandState& state, datCh& record, int low, int high, int bank);

// 1 only while the channel row delete sends its events: the sheets do not extend their row
// selection meanwhile.
bool ChannelDeleteActive();

// What the main controller does with the list events (insert and delete of channels, call-list
// entries, profiles, repeaters and menu categories) on the document image and its counts.
// Returns true when the list changed; an event whose bank, kind or index does not fit the list
// changes nothing.
bool ApplyListEditEvent(int code, intptr_t a, intptr_t b);

// ---- Banks and zones ----

// Exchanges bank b with bank b + d: its channels (with every reference) and the counts.
void MoveBank(cmcEeprom& image, ChKind kind, int high, int bank, int d);
// The same for the repeater lists (kind 25 or 30) of banks b and b + d; the home repeaters of
// both banks stay with their banks.
void MoveZone(cmcEeprom& image, ChKind kind, int high, int bank, int d);
// Exchanges the receive talk-group slots and their bit lists of zones z and z + d.
void SwapZoneCallListSlots(cmcEeprom& image, int zone, int d);
void BeforeZoneSwapHook(cmcEeprom& image, ChKind kind, int zone);

// ---- Digital-status saved sets (one per use) ----

void InitDigStatusSavedFields();
void SwapDigStatusSavedFieldsAmbienceListening(int n);
void SwapDigStatusSavedFieldsStun(int n);
void SwapDigStatusSavedFieldsKill(int n);
void SwapDigStatusSavedFieldsRevive(int n);
