// Pick-list editors: the value of the cell is one option of an option list (cells/fcache.h),
// named by its pick-list key and its option cell id (the kind of the list: 1 Flex0, 4
// FlexMark ...). The display text is the option's text; Space and Backspace step to the next
// or previous selectable option; Enter opens the option chooser on the cell (out flag 1) and
// the pick comes back in mode 2 with the picked option cell as the answer.
//
// All answer 1 when the engine must store the working copy (cells/editsupport.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class cmcCellCapsule;

// The generic pick editor on a 32-bit value; `start` is where the chooser's cursor starts. An
// answer of another list answers 0 and leaves the display text as the caller set it.
int EditListPick(cmcCellCapsule& capsule, std::string_view key, int option_cell_id, int32_t* value, int start,
                 int* out);
// Short forms: option cell id 1 (Flex0) or 4 (FlexMark), the chooser starting on the value.
int EditListPickFlex0(cmcCellCapsule& capsule, std::string_view key, int32_t* value, int* out);
int EditListPickMark(cmcCellCapsule& capsule, std::string_view key, int32_t* value, int* out);
// A 16-bit field (Flex0): a pick stores the low 8 bits of the value, the high byte cleared.
int EditListPickWord(cmcCellCapsule& capsule, std::string_view key, uint16_t* field, int* out);
// A byte field (FlexMark).
int EditListPickByte(cmcCellCapsule& capsule, std::string_view key, uint8_t* field, int* out);
// As EditListPick, but an answer of another list is ignored: the cell shows its option and
// handles its key as if no answer had come.
int EditListPickShown(cmcCellCapsule& capsule, std::string_view key, int option_cell_id, int32_t* value, int start,
                      int* out);
int EditListPickShownFlex0(cmcCellCapsule& capsule, std::string_view key, int32_t* value, int* out);
int EditListPickShownMark(cmcCellCapsule& capsule, std::string_view key, int32_t* value, int* out);

// A pick through the row chooser (its block letter `extra_text`), the cursor on the
// CountCallListOfType(value, list_type)-th row. Writes no display text and does not step.
int EditRefPick(cmcCellCapsule& capsule, std::string_view key, int option_cell_id, int32_t* value, int list_type,
                const std::string& extra_text, int* out);
// A pick list that also takes a typed number: the option whose text reads as the nearest
// number wins (the earliest on a tie); "off" (any case) reads as 0; other texts beginning with
// 'O' commit nothing. A digit or 'o' begins in-place editing.
int EditListTyped(cmcCellCapsule& capsule, std::string_view key, int option_cell_id, int32_t* value, int* out);
// The trunk-system number of a memory channel (0 none), at most TrunkSysRegCount(); typed,
// stepped with wrap or picked from "GI_Sheet_Sel_Trunk_System".
int EditTrunkSystem(cmcCellCapsule& capsule, int32_t* value, int* out);
// The attribute letters of a memory channel (A bit 0, B bit 1, E bit 2 with bit 3 clear) from
// the low byte of its flag word; picks of the key's Flex0 options 1, 2, 3, 4 and 6 act on the
// bits; a change posts RefreshTreeIcons.
int EditChannelAttribute(cmcCellCapsule& capsule, std::string_view key, uint16_t* flags, int* out);
// One bit of n bytes (bit 0 = the most significant bit of the first byte), picked from
// "GI_Sheet_Sel_Misc_OnOff"; a pick writes the bit into the bytes. A bit beyond the n bytes
// does nothing and shows nothing.
void EditBitOnOff(cmcCellCapsule& capsule, uint8_t* bytes, int n, int bit, int* out);

// ---- Readers of a key's "%s_Cells" lines (up to the first line that begins with '#') ----

// The largest index of the option cells of the id (on each line the first one above the
// largest so far counts); 0 when none.
int HighestOptionIndex(std::string_view key, int option_cell_id);
// The index of the first option cell of the id on the last line that has one; 0 when none.
int LastLineOptionIndex(std::string_view key, int option_cell_id);
