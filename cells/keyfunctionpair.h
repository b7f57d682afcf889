// The programmable-key cells of the key sheet and of the radio picture edit one key's function
// in two layers: the normal code at image 106681 + p and the shifted code at 106697 + p for key
// position p. Function 99 in the normal layer makes the key a shift key, whose shifted code is
// 99 as well and cannot be chosen.
#pragma once

#include <optional>

class cmcCellCapsule;

// The key position and layer a key cell edits; none for a cell outside the pair table.
struct KeyPairPlace {
    int position = 0;
    bool shifted = false;
};
std::optional<KeyPairPlace> KeyPairPlaceOf(int cell_id);

inline constexpr int kKeyNormalCodes = 106681;
inline constexpr int kKeyShiftedCodes = 106697;
inline constexpr int kShiftKeyFunction = 99;

// Edits the code of the capsule's cell through the key-function editor (the external
// emergency key's editor at position 8). The shifted cell of a shift key is read-only (olive,
// every key dropped) and keeps its 99. A normal code that becomes 99 sets the shifted code to
// 99; becoming or leaving 99 posts a repaint of every sheet (event 13). A code that the view
// type hides or that needs a model option that is off is marked with a warning. Answers the
// editor's result (1: the code changed); any other cell does nothing and answers 0.
int EditKeyFunctionPair(cmcCellCapsule& capsule, int* out);
