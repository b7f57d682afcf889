// Values chosen in two stages: first a category from an option list, then an entry of a call
// list or of a second option list.
#pragma once

#include <cstdint>
#include <string_view>

class cmcCellCapsule;

// A call-list entry of a memory channel: list type 0 none, 1 five-tone call list, 2 MSK call
// list, and the entry's index. The first stage is the Flex0 list of `first_key`; picking 1 or
// 2 opens the row chooser ("x") of that call list on the entry; its pick 0x7FFF means none.
// Space and Backspace step the list type and reset the entry. A typed "off" clears the choice;
// a typed number changes nothing. `refresh_flags` is the engine's repaint request, which these
// editors leave as it is.
int EditCallListChoice(cmcCellCapsule& capsule, std::string_view first_key, int32_t* list_type, int32_t* entry,
                       int* refresh_flags, int* out);
// A value that is an option of the first list or, from g (the first option of the first
// list's last line, which leads to the second list) to d (the highest option of the second
// list), an entry of the second list. Typed numbers are clamped into [g, d] (0 stays 0 when
// off is allowed, and "off" reads as 0); picking g opens the second chooser; steps pass g over.
int EditTwoStagePick(cmcCellCapsule& capsule, std::string_view first_key, std::string_view second_key,
                     int first_option_cell_id, int second_option_cell_id, int32_t* value, bool off_allowed,
                     int* refresh_flags, int* out);
// EditTwoStagePick with option cell ids 1 and 2 and off allowed; answers 1 or 0.
int EditTwoStagePickMsk(cmcCellCapsule& capsule, std::string_view first_key, std::string_view second_key,
                        int32_t* value, int* refresh_flags, int* out);
