// What every value editor shares, and small helpers of the editors and the cell engine.
//
// A value editor is a plain function: capsule, pointer(s) to a working copy of the value, the
// kind's parameters and a pointer to the engine's out flag. It answers 1 when the engine must
// store the working copy, else 0; it sets the out flag to 1 when it opened a chooser and to 2
// when the sheet is to begin in-place editing with the capsule's Text, SelStart and
// SelLength, and leaves it alone otherwise. The rules all editors follow, in this order:
//   1. mode 1 (typed text): parse by the kind's rule, force into range, never refuse;
//   2. mode 2 (a pick): accept only the option cell id the chooser was opened with
//      (AcceptPick);
//   3. the display text, always (ShowValueText selects all of it for typed kinds);
//   4. without a grid nothing more;
//   5. keys in a grid: Space/Backspace step, Enter opens the chooser or begins editing
//      (BeginEditWhole), a character that can begin a value begins editing with it alone
//      (BeginEditWithChar);
//   6. where asked, a final clamp (ClampToRange).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QWidget;
class cmcCellCapsule;
class cmcEeprom;
class datCh;

// ---- Shared conventions ----

// Sets the out flag (a null pointer is allowed and ignored).
void SetOutFlag(int* out, int value);
// True when the capsule comes from a grid, so keys are acted on.
bool HasGrid(const cmcCellCapsule& capsule);
// The display text; caret 0 and the whole text selected.
void ShowValueText(cmcCellCapsule& capsule, std::string text);
// Enter on a typed kind: in-place editing with the display text trimmed and all selected.
void BeginEditWhole(cmcCellCapsule& capsule, int* out);
// A character that can begin a value: in-place editing with that character alone, the caret
// after it and nothing selected.
void BeginEditWithChar(cmcCellCapsule& capsule, int key, int* out);
// A pick that came back from a chooser (mode 2): when the picked cell's id is the option cell
// id, the value becomes its index and the answer is 1; any other pick answers 0.
int AcceptPick(const cmcCellCapsule& capsule, int option_cell_id, int32_t* value);
// Whether an answer capsule came whose picked cell has this id (in any mode).
bool IsAnswerOf(const cmcCellCapsule& capsule, int option_cell_id);
// Whether the out flag is still 0 (nothing opened or begun); a null pointer counts as 0.
bool IsOutFlagClear(const int* out);
// A text of at least two characters that begins with "of" in any case: the word off.
bool BeginsWithOff(std::string_view text);
// The typed character of a key code (-128..127 as bytes); 0 for keys that are no character.
int KeyChar(int key);
bool IsDigitKey(int key);
// Whether the text holds a decimal digit, or a digit or a '.'.
bool HasDigit(std::string_view text);
bool HasDigitOrPoint(std::string_view text);
// The committed text of a pop-up editor that answers a number: decimal digits only (blanks
// around them allowed), 0..max; none for any other text.
std::optional<int32_t> ReadEditorNumber(std::string_view text, int32_t max);
// Forces the value into [lo, hi]; 1 when it changed it, else 0.
int ClampToRange(int lo, int hi, int32_t* value);
// Number of characters of a UTF-8 text (the in-place editor counts characters).
int TextCharCount(std::string_view text);

// ---- Typed texts ----

// Removes every character that is neither a decimal digit nor one of `allowed`; returns the
// text.
std::string& FilterDigits(std::string& text, std::string_view allowed);
// The same on a copy (the typed text of a capsule).
std::string FilterDigitsText(std::string_view text, std::string_view allowed);

// ---- Boxes and looks ----

// Warning box with OK and Cancel over all lines of the key, captioned with the program's title;
// owned by the repeater-settings or model-image window when one is open, else by the main
// form. Answers the button (kIdOk, kIdCancel).
int AskOkCancel(std::string_view key);
// The frontmost program window that owns the cells' boxes: the repeater window, else the
// model-image window; null when neither is open (the main form then owns the box).
QWidget* FrontmostProgramWindow();
// When the capsule exists and skip is 0: the value is shown in olive and the key is dropped,
// so the editor called next shows the value but changes nothing.
void MakeCellReadOnly(cmcCellCapsule* capsule, int skip);

// ---- Growing a list from the row after its last entry ----

// Called before the editor of a call-list cell. is_edit_key: the capsule's key edits the value.
// skip := 0, keep := 1. On an edit key in a row at or past the list's count (or in an empty
// list) the list grows to hold the row (event 31), the entry's selection switch is cleared,
// the entry stored and the image packed; keep := 0. A full list (500) shows the overflow box
// and sets skip := 1 (the engine then leaves the cell alone); so does a row the list could not
// grow to.
void GrowCallListForRow(int* skip, int* keep, cmcCellCapsule* capsule, datCh& record, cmcEeprom& image,
                        bool is_edit_key, int list_kind, int row);
// The same for the profile lists (event 33 with the list kind): 128 entries for kinds 53..58,
// 32 for 59..63, none for any other kind; no selection switch.
void GrowProfileListForRow(int* skip, int* keep, cmcCellCapsule* capsule, datCh& record, cmcEeprom& image,
                           bool is_edit_key, int list_kind, int row);

// ---- Digit strings ----

// Editor of n digits (0..15 each), decimal or hexadecimal: a typed text is filtered, filled
// with leading zeros and cut to n digits (answer 1); Space, Backspace and Enter begin editing
// with the whole text; a digit of the kind begins editing with it.
int EditDigitString(cmcCellCapsule& capsule, int32_t* digits, int n, bool hex, int* out);

// ---- Fixed answers ----

bool IsConvTrunkMode();
bool IsPrintEnabled();

// ---- Following the focused memory channel ----

// For the current cell of a memory-channel row: sends event 104 (analog signalling type of the
// channel, the profile-list selection cell that applies). cell_id 0: found from the bank of the
// channel (index is 0-based) and only for a channel in use; no applicable cell sends nothing.
void PostChannelProfileFollow(const cmcCellCapsule& capsule, const datCh& record, int index, int cell_id);
