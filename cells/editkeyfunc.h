// The function of a programmable key: one byte of the image, chosen in two levels of pick
// lists. The top list (option cell `Flexkey_Mark`) holds "no function", the functions that
// stand alone (80, 94, 99) and one entry per category; picking a category opens that
// category's list (option cell `FlexMark`). Stepping passes over functions the model options
// rule out or the view type hides.
#pragma once

#include <cstdint>
#include <string_view>

class cmcCellCapsule;

// The category of a function code (0 for the functions of the top list; 80, 94 and 99 are
// their own category).
int GetKeyFunctionCategory(int code);
// A category value chosen in the top list itself: 0, 80, 94 or 99.
bool IsTopLevelKeyFunction(int category);
// The function needs a model option that is off.
bool IsKeyFunctionUnavailable(int code);
// The current view type hides the function.
bool IsKeyFunctionHidden(int code);

// The ordinary keys; the first option keys run with the emergency set of category lists.
int EditKeyFunction(cmcCellCapsule& capsule, uint16_t* code, int* out);
// The external emergency key.
int EditEmergencyKeyFunction(cmcCellCapsule& capsule, uint16_t* code, int* out);
// The editor on a top list with the plain or the emergency set of category lists. Answers 1
// when the code changed.
int EditKeyFunctionPlain(cmcCellCapsule& capsule, uint16_t* code, std::string_view top_list, int* out);
int EditKeyFunctionExistEmer(cmcCellCapsule& capsule, uint16_t* code, std::string_view top_list, int* out);
