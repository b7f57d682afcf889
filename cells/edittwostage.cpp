/*
 * Runs one call of a cell whose value is chosen in two stages. Both editors keep the same order:
 * typed text first, then a pick handed back in Answer, then the display text, and last the
 * stepping keys. A pick ends the call early, so the later steps do not run on it. The caller's
 * integers are changed in place, the return value reports a taken value, and the opening of a
 * second chooser is signalled through `out`.
 */
#include "cells/edittwostage.h"

#include <algorithm>
#include <string>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/celluiport.h"
#include "cells/cellvocab.h"
#include "cells/editpick.h"
#include "cells/editsupport.h"
#include "cells/fcache.h"
#include "common/cmcGLang.h"

namespace {

// The row chooser's index for no entry. It is tested before the pick is stored, so it does not end
// up in `*entry`.
constexpr int kNoEntry = 0x7FFF;

// Both editors test this before they look at Answer, so Space and Backspace step the value even
// while an answer is attached.
bool IsStepKey(int key) { return key == kKeySpace || key == kKeyBack; }

// A pick (mode 2) of the list with this option cell id.
bool IsPickOf(const cmcCellCapsule& capsule, int option_cell_id) {
    return capsule.Mode == kModePick && IsAnswerOf(capsule, option_cell_id);
}

// The digits of a text as a number, saturating far above any list.
int64_t DigitsNumber(std::string_view digits) {
    int64_t n = 0;
    // The cap is applied after each digit, so n * 10 + 9 stays far inside 64 bits however long the
    // text is.
    for (char c : digits) n = std::min<int64_t>(n * 10 + (c - '0'), 1'000'000'000);
    return n;
}

}  // namespace

int EditCallListChoice(cmcCellCapsule& capsule, std::string_view first_key, int32_t* list_type, int32_t* entry,
                       int* /*refresh_flags*/, int* out) {
    const int key = capsule.Key;
    int result = 0;
    // There is no return here: the code below still has to build the text, now from the cleared
    // type.
    if (capsule.Mode == kModeTyped && BeginsWithOff(capsule.InputText)) {
        *list_type = 0;
        *entry = 0;
        result = 1;
    }
    if (capsule.Answer != nullptr && !IsStepKey(key)) {
        // The type is stored at once, before the second chooser has answered. The entry is kept
        // and handed over as the current row: going from type 1 with entry 4 to type 2 opens the
        // second list with 4.
        if (IsPickOf(capsule, cells::Flex0)) {
            *list_type = capsule.Answer->Cell->Index;
            if (*list_type == 1 || *list_type == 2) {
                const char* list_key = *list_type == 1 ? "GI_Sheet_Sel_CallList_5T"
                                                       : "GI_Sheet_Sel_CallList_MSK";
                TheCellUiPort().OpenRowChooser(capsule, cells::Flex_CallList_ChNo, *entry, list_key, "x");
                SetOutFlag(out, 1);
            } else {
                *entry = 0;
            }
            return 1;
        }
        if (IsPickOf(capsule, cells::Flex_CallList_ChNo)) {
            const int picked = capsule.Answer->Cell->Index;
            if (picked == kNoEntry) {
                *list_type = 0;
                *entry = 0;
            } else {
                *entry = picked;
            }
            return 1;
        }
        return result;
    }

    // The list editor is bypassed for the step keys, because a step of the type must also reset
    // the entry, which is done further down. Only the text is looked up for them.
    if (!IsStepKey(key))
        result |= EditListPick(capsule, first_key, cells::Flex0, list_type, *list_type, out);
    else
        capsule.Text = TheFCache().OptionText(first_key, cells::Flex0, *list_type);
    // Entries count from 0 but show from 1, so entry 4 ends in ": 5". The widening to 64 bits
    // keeps the + 1 from overflowing.
    if (*list_type == 1 || *list_type == 2) {
        capsule.Text = TheGLang().LookupLgKey(*list_type == 1 ? "LG_5TONE" : "LG_MSK_CODE") + ": " +
                       std::to_string(static_cast<int64_t>(*entry) + 1);
    }

    if (HasGrid(capsule) && IsStepKey(key)) {
        const int direction = key == kKeySpace ? 1 : -1;
        const int32_t before = *list_type;
        int next = before;
        // A value the list does not hold first lands on position 0, which may be the same.
        for (int attempt = 0; attempt < 2 && next == before; ++attempt) {
            // `next` is both start and result, so a second pass goes on from where the first one
            // ended. False means there is nothing to step to, and type and entry stay.
            if (!TheFCache().StepValue(first_key, cells::Flex0, next, direction, next)) break;
        }
        if (next != before) {
            *list_type = next;
            *entry = 0;
        }
        // Set for each step key handled here, also when the type could not move.
        result = 1;
    }
    return result;
}

int EditTwoStagePick(cmcCellCapsule& capsule, std::string_view first_key, std::string_view second_key,
                     int first_option_cell_id, int second_option_cell_id, int32_t* value, bool off_allowed,
                     int* /*refresh_flags*/, int* out) {
    const int g = LastLineOptionIndex(first_key, first_option_cell_id);
    const int d = HighestOptionIndex(second_key, second_option_cell_id);
    // When d lies below g this holds for no value, and every value is treated as one of the first
    // list.
    const auto in_second = [&](int32_t v) { return v >= g && v <= d; };
    const int key = capsule.Key;
    int result = 0;

    if (capsule.Mode == kModeTyped) {
        const bool off = off_allowed && BeginsWithOff(capsule.InputText);
        const std::string digits = FilterDigitsText(capsule.InputText, "");
        // Text that is neither an accepted "off" nor contains a digit leaves the value alone and
        // reports no change.
        if (off || !digits.empty()) {
            // With g = 10 and d = 60, a typed 5 becomes 10 and 99 becomes 60; 0 stays 0 only when
            // off is allowed, else it becomes 10. std::max(g, d) keeps the clamp bounds in order,
            // which std::clamp requires.
            const int64_t n = off ? 0 : DigitsNumber(digits);
            *value = off_allowed && n == 0 ? 0 : static_cast<int32_t>(std::clamp<int64_t>(n, g, std::max(g, d)));
            result = 1;
        }
    }

    if (capsule.Answer != nullptr && !IsStepKey(key)) {
        if (IsPickOf(capsule, first_option_cell_id)) {
            const int picked = capsule.Answer->Cell->Index;
            // Option g is only the door to the second list, so it is not stored. The value stays
            // as it was until the second chooser's pick comes back in a later call.
            if (picked == g) {
                TheCellUiPort().OpenOptionChooser(capsule, second_option_cell_id, *value, std::string(second_key));
                SetOutFlag(out, 1);
                capsule.Text = std::to_string(*value);
                return 0;
            }
            *value = picked;
            return 1;
        }
        if (IsPickOf(capsule, second_option_cell_id)) {
            *value = capsule.Answer->Cell->Index;
            return 1;
        }
        return result;
    }

    // A second-list value is passed to the first list as g, the option that stands for it. With g
    // = 10 and d = 60, the value 25 goes in as 10.
    if (!IsStepKey(key))
        result |= EditListPick(capsule, first_key, first_option_cell_id, value, in_second(*value) ? g : *value, out);
    else
        capsule.Text = TheFCache().OptionText(first_key, first_option_cell_id, *value);
    // Tested after the list editor, which gets the value by pointer. The number itself replaces
    // the text of option g.
    if (in_second(*value)) capsule.Text = std::to_string(*value);
    if (!HasGrid(capsule)) return result;

    const int c = KeyChar(key);
    if (IsDigitKey(c) || c == '.' || c == 'o' || c == 'O') {
        BeginEditWithChar(capsule, c, out);
    } else if (IsStepKey(key)) {
        const int direction = key == kKeySpace ? 1 : -1;
        int next = *value;
        // With first-list values 0, 1 and 10 and g = 10, Space on 1 reaches 10 and the second step
        // goes on to 0.
        if (TheFCache().StepValue(first_key, first_option_cell_id, next, direction, next)) {
            // The option that leads to the second list is passed over.
            if (next == g) TheFCache().StepValue(first_key, first_option_cell_id, next, direction, next);
            *value = next;
            result = 1;
        }
    }
    return result;
}

int EditTwoStagePickMsk(cmcCellCapsule& capsule, std::string_view first_key, std::string_view second_key,
                        int32_t* value, int* refresh_flags, int* out) {
    const int result = EditTwoStagePick(capsule, first_key, second_key, cells::Flex0, cells::Flex1, value, true,
                                        refresh_flags, out);
    // The list editor's answer is ORed into the result, so only an exact 1 is passed on as a
    // change.
    return result == 1 ? 1 : 0;
}
