// The digital status list in cells: the status selection editor and the small helpers that
// keep the special uses of status entries (stun, revive, kill, ambience listening) consistent.
//
// A status selection value is 0 (the lead item: no status) or a status entry number 1..100
// (record kind 23, index + 1). Selection types 0..3 name what a cell selects, with their
// chooser letter and lead text:
//   0 transmit status "U" (lead "GI_StatusList_Disable"), 1 special selection "u" (the same),
//   2 transmit status with "last status" "T" ("GI_StatusList_LastStatus"), 3 receive status
//   "t" ("GI_StatusList_Disable").
// The saved field sets of the special uses live in image/listops.h: InitDigStatusSavedFields
// puts the start template (1, 0, 2, 0, 0, 0, 0) in every set; the main controller calls it
// when a document is made new, opened or read from the radio, and when the model changes.
#pragma once

#include <cstdint>
#include <string_view>

class cmcCellCapsule;
class cmcEeprom;

// Uses of a status entry (its use field).
enum DigStatusUse : int {
    kDigStatusUseNone = 0,
    kDigStatusUseAmbienceListening = 2,
    kDigStatusUseStun = 3,
    kDigStatusUseKill = 4,
    kDigStatusUseRevive = 5,
};

// Positions of a status list after its lead item.
int GetStatusListCapacity();
// The number 1..100 of the first status entry whose use field equals `use`; 0 when none.
int FindDigStatusByUse(const cmcEeprom& image, int use);
// Sets the use field of entry `number` (1..100) and stores the record; other numbers nothing.
void SetDigStatusUse(cmcEeprom& image, int number, int use);
// Exchanges the fields of the entry at `index` (0..99) with the saved set of the use (2, 3, 4
// or 5); other uses and indices nothing.
void SwapDigStatusSavedFields(int use, int index);
// The status selection of one selection type (0..3; any other is a defect): typed numbers,
// "off", picks of the row chooser (the n-th usable entry) and steps that pass over entries
// blocked for the type or serving a special use.
int EditStatusSelection(cmcCellCapsule& capsule, std::string_view key, int option_cell_id, int32_t* value,
                        const cmcEeprom& image, int selection_type, int* out);
