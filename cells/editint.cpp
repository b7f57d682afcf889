/*
 * Edits an integer cell in a fixed order per call: a typed text is committed first, then the value
 * is shown, and only then, if there is a grid, the capsule's key is read. That key may step the
 * value or begin in-place editing, so the text shown in a call is still the one from before the
 * step. The thin entry points choose a step, limits and flags and hand over to EditSteppedInt or
 * WrappedCore; the pair and the zero-filled editor run the same order themselves. Nothing is kept
 * here between calls: value, OFF flag and capsule all come from the caller.
 */
#include "cells/editint.h"

#include <algorithm>
#include <cmath>

#include "cells/calllistcover.h"
#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/celluiport.h"
#include "cells/cellvocab.h"
#include "cells/editsupport.h"
#include "common/cmcGTex.h"
#include "common/textutil.h"
#include "image/document.h"

namespace {

// Limits in 64 bits, so that a number far outside int32_t is clamped before it is narrowed. If lo
// were above hi, lo would win.
int32_t ClampWide(int64_t v, int lo, int hi) {
    return static_cast<int32_t>(std::max<int64_t>(lo, std::min<int64_t>(v, hi)));
}

// A typed number t as the value t - o, rounded to the nearest multiple of s (halves away from
// zero) and clamped.
int32_t TypedValue(std::string_view text, int lo, int hi, int o, int s) {
    int64_t v = static_cast<int64_t>(ParseRoundedNumber(text)) - o;
    if (s > 1) {
        // Moving the quotient by 0.5 away from zero before the cut rounds halves outwards: with s
        // = 5, 13 gives 2.6, then 3.1, then 3, so 15; -13 gives -15 and 12 gives 10.
        const double q = static_cast<double>(v) / s;
        v = s * static_cast<int64_t>(v >= 0 ? std::trunc(q + 0.5) : std::trunc(q - 0.5));
    }
    // Clamping comes after rounding, so a limit that is no multiple of s can still be reached:
    // with s = 5 and hi = 12, a typed 13 rounds to 15 and ends at 12.
    return ClampWide(v, lo, hi);
}

std::string NumberText(int64_t v) { return std::to_string(v); }

bool IsOffLetter(int c) { return c == 'o' || c == 'O'; }

// One Space (+1) or Backspace (-1) step of a wrapping value by s; stop keeps the ends.
int32_t WrapStep(int32_t v, int lo, int hi, int s, bool stop, int direction) {
    // The sum is taken in 64 bits, so a step near the ends of int32_t cannot overflow before the
    // limits are tested.
    int64_t n = static_cast<int64_t>(v) + static_cast<int64_t>(direction) * s;
    if (n < lo) n = stop ? lo : hi;
    if (n > hi) n = stop ? hi : lo;
    // The integer division cuts toward zero and pulls the value onto a multiple of s: with limits
    // 0 and 100 and s = 5, Space takes 7 to 12 and then to 10.
    return static_cast<int32_t>(s * (n / s));
}

// The step of a value with an OFF state. Where OFF is not allowed: the plain step, and the
// flag off. Where it is: Space runs lo .. hi, OFF, lo ..; Backspace the other way.
void StepWithOff(int32_t* off_flag, int32_t* value, int lo, int hi, int s, bool stop, int direction,
                 bool off_allowed) {
    // An ID that is off comes back on with this step, moved on from the number it had kept. stop
    // matters only on this path; the cycle with OFF below always runs round.
    if (!off_allowed) {
        *value = WrapStep(*value, lo, hi, s, stop, direction);
        *off_flag = 0;
        return;
    }
    // With limits 1 and 10 and step 1, Space at 10 sets the flag and leaves the 10 in place; the
    // next Space clears the flag and gives 1. Backspace at 1 sets the flag, and the next one gives
    // 10.
    int64_t v = *value;
    const int end = direction > 0 ? hi : lo;  // the value before OFF
    const int start = direction > 0 ? lo : hi;  // the value after OFF
    if (*off_flag != 0) {
        *off_flag = 0;
        v = start;
    } else if (v == end) {
        *off_flag = 1;
    } else {
        v += static_cast<int64_t>(direction) * s;
        if (v > hi) v = lo;
        if (v < lo) v = hi;
    }
    *value = static_cast<int32_t>(s * (v / s));
}

// 0 stands for every other key, so a caller can test the answer and use it as the sign of the
// step.
int Direction(int key) { return key == kKeySpace ? 1 : key == kKeyBack ? -1 : 0; }

// Whether a call-list ID may be switched off by stepping: another entry of the same call type
// keeps that ID on. `which` names the ID by its cell id.
bool IsOffAllowed(const cmcCellCapsule& capsule, int which) {
    if (capsule.Cell == nullptr) return false;
    const int cell_id = static_cast<int>(capsule.Cell->CellId);
    // This makes `which` a filter too: a cell with another ID gets no OFF, so a caller can ask for
    // each ID it serves and combine the answers.
    if (cell_id != which) return false;
    cmcEeprom* image = DocumentImageOrNull();
    if (image == nullptr) return false;
    const int index = capsule.Cell->Index;
    switch (which) {
        case cells::CL_CallList_NXDN_Id_Conv: return HasOtherConvIdOn(*image, index);
        case cells::CL_CallList_NXDN_Id_Single: return HasOtherSingleIdOn(*image, index);
        case cells::CL_CallList_NXDN_Id_Multi: return HasOtherMultiIdOn(*image, index);
        default: return false;
    }
}

// The multi-site ID is not asked for here; EditIntPairOrOff does that itself with its own second
// number.
bool IsOffAllowedForCell(const cmcCellCapsule& capsule) {
    return IsOffAllowed(capsule, cells::CL_CallList_NXDN_Id_Conv) ||
           IsOffAllowed(capsule, cells::CL_CallList_NXDN_Id_Single);
}

// The wrapping core; off_flag null: no OFF state.
int WrappedCore(cmcCellCapsule& capsule, int32_t* off_flag, int32_t* value, int lo, int hi, int o, int s,
                const std::optional<std::string>& override_text, bool final_clamp, bool stop, int* out) {
    // WrapStep and StepWithOff divide by s, so a step of 0 or less is raised to 1.
    s = std::max(s, 1);
    int result = 0;
    // A text without a digit or a point commits nothing.
    if (capsule.Mode == kModeTyped && HasDigitOrPoint(capsule.InputText)) {
        *value = TypedValue(capsule.InputText, lo, hi, o, s);
        result = 1;
    }
    // Brings a stored value into range before it is shown, and lets the correction count in the
    // answer.
    if (final_clamp) result |= ClampToRange(lo, hi, value);

    // An override text wins even over OFF. It replaces only the display; the keys below still work
    // on the number.
    if (override_text) {
        ShowValueText(capsule, *override_text);
    } else if (off_flag != nullptr && *off_flag != 0) {
        ShowValueText(capsule, LookupText("GI_AppInd_Text_OnOff", 1));
    } else {
        ShowValueText(capsule, NumberText(static_cast<int64_t>(*value) + o));
    }

    if (HasGrid(capsule)) {
        const int key = capsule.Key;
        const int c = KeyChar(key);
        if (const int direction = Direction(key)) {
            if (off_flag != nullptr)
                StepWithOff(off_flag, value, lo, hi, s, stop, direction, IsOffAllowedForCell(capsule));
            else
                *value = WrapStep(*value, lo, hi, s, stop, direction);
            result = 1;
        } else if (key == kKeyEnter) {
            BeginEditWhole(capsule, out);
        } else if (IsDigitKey(c) || (c == '-' && lo < 0) || (off_flag != nullptr && IsOffLetter(c))) {
            // A minus opens editing only where lo permits negative numbers, and an o only where
            // there is an OFF flag. A text such as "off" holds no digit or point, so it commits
            // nothing when it comes back.
            BeginEditWithChar(capsule, c, out);
        }
    }
    // A step may leave the limits because it is cut to a multiple of s: with lo = 3 and s = 5,
    // wrapping to lo yields 0, and this clamp returns it to 3.
    if (final_clamp) result |= ClampToRange(lo, hi, value);
    return result;
}

}  // namespace

// ---- Stepped integers ----

int EditSteppedInt(cmcCellCapsule& capsule, int enter_mode, int32_t* value, int lo, int hi, int o, int s,
                   const std::optional<std::string>& override_text, bool final_clamp, int* out) {
    // The grid arithmetic below divides by s, so it must be at least 1.
    s = std::max(s, 1);
    int result = 0;
    // A text without a digit or a point commits nothing.
    if (capsule.Mode == kModeTyped && HasDigitOrPoint(capsule.InputText)) {
        *value = TypedValue(capsule.InputText, lo, hi, o, s);
        result = 1;
    }
    if (final_clamp) result |= ClampToRange(lo, hi, value);
    ShowValueText(capsule, override_text ? *override_text : NumberText(static_cast<int64_t>(*value) + o));
    if (!HasGrid(capsule)) return result;

    const int key = capsule.Key;
    const int c = KeyChar(key);
    if (key == kKeySpace) {
        // Up to the next multiple of s (rounded down), at most hi.
        int64_t n = static_cast<int64_t>(*value) + s;
        // Plain division cuts toward zero, so negative numbers need the shift by s - 1 to round
        // down. With s = 5, 7 goes to 12 and then 10, and -7 goes to -2 and then -5.
        n = n >= 0 ? s * (n / s) : s * ((n - (s - 1)) / s);
        *value = static_cast<int32_t>(std::min<int64_t>(n, hi));
        // The answer is 1 even when the value already stood at hi and did not move; Backspace at
        // lo does the same.
        return 1;
    }
    if (key == kKeyBack) {
        // Down to the previous multiple of s (rounded up), at least lo.
        int64_t n = static_cast<int64_t>(*value) - s;
        // The mirror case: here the positive side needs the shift to round up. With s = 5, 7 goes
        // to 2 and then 5, and -7 goes to -12 and then -10.
        n = n >= 0 ? s * ((n + s - 1) / s) : s * (n / s);
        *value = static_cast<int32_t>(std::max<int64_t>(n, lo));
        return 1;
    }
    if (key == kKeyEnter) {
        // This 2 replaces even a 1 earned by a typed text or a clamp earlier in the call.
        if (enter_mode == 1) return 2;
        BeginEditWhole(capsule, out);
    } else if (IsDigitKey(c) || (c == '-' && lo < 0)) {
        BeginEditWithChar(capsule, c, out);
    }
    return result;
}

// Shift is read at the time of the call and governs typed numbers as well: 13 stays 13 with step 1
// but becomes 15 with step 5.
int EditIntFine(cmcCellCapsule& capsule, int enter_mode, int32_t* value, int lo, int hi, int* out) {
    const int s = TheCellUiPort().IsShiftHeld() ? 5 : 1;
    return EditSteppedInt(capsule, enter_mode, value, lo, hi, 0, s, std::nullopt, false, out);
}

// The step also rounds typed numbers: before clamping, 37 becomes 40, or 50 while Shift is held.
int EditIntCoarse(cmcCellCapsule& capsule, int enter_mode, int32_t* value, int lo, int hi, int* out) {
    const int s = TheCellUiPort().IsShiftHeld() ? 50 : 10;
    return EditSteppedInt(capsule, enter_mode, value, lo, hi, 0, s, std::nullopt, false, out);
}

// The key is rewritten in the capsule itself, before the stepped editor reads it, and the caller
// finds the new key there afterwards.
int EditIntCoarseArrows(cmcCellCapsule& capsule, int enter_mode, int32_t* value, int lo, int hi, int* out) {
    if (capsule.Key == kKeyRight) capsule.Key = kKeySpace;
    if (capsule.Key == kKeyLeft) capsule.Key = kKeyBack;
    return EditIntCoarse(capsule, enter_mode, value, lo, hi, out);
}

// ---- Wrapping integers ----

int EditWrappedInt(cmcCellCapsule& capsule, int32_t* value, int lo, int hi, int o, int s,
                   const std::optional<std::string>& override_text, bool final_clamp, bool stop_at_ends, int* out) {
    return WrappedCore(capsule, nullptr, value, lo, hi, o, s, override_text, final_clamp, stop_at_ends, out);
}

// With no final clamp, a stored value outside the limits is shown as it is and changes only
// through typing or a step.
int EditInt(cmcCellCapsule& capsule, int32_t* value, int lo, int hi, int* out) {
    return EditWrappedInt(capsule, value, lo, hi, 0, 1, std::nullopt, false, false, out);
}

int EditIntNoWrap(cmcCellCapsule& capsule, int32_t* value, int lo, int hi, int* out) {
    return EditWrappedInt(capsule, value, lo, hi, 0, 1, std::nullopt, false, true, out);
}

int EditByteInt(cmcCellCapsule& capsule, uint8_t* byte, int lo, int hi, int* out) {
    return EditByteIntEx(capsule, byte, lo, hi, 0, 1, std::nullopt, false, out);
}

int EditByteIntEx(cmcCellCapsule& capsule, uint8_t* byte, int lo, int hi, int o, int s,
                  const std::optional<std::string>& override_text, bool final_clamp, int* out) {
    int32_t v = *byte;
    const int result = EditWrappedInt(capsule, &v, lo, hi, o, s, override_text, final_clamp, false, out);
    // Only the low byte is kept, so lo and hi have to lie within 0..255 for the stored number to
    // equal the edited one.
    if (result != 0) *byte = static_cast<uint8_t>(v & 0xFF);
    return result;
}

int EditIntOrOff(cmcCellCapsule& capsule, int32_t* off_flag, int32_t* value, int lo, int hi, int* out) {
    return EditWrappedIntOrOff(capsule, off_flag, value, lo, hi, 0, 1, std::nullopt, false, false, out);
}

int EditWrappedIntOrOff(cmcCellCapsule& capsule, int32_t* off_flag, int32_t* value, int lo, int hi, int o, int s,
                        const std::optional<std::string>& override_text, bool final_clamp, bool stop_at_ends,
                        int* out) {
    return WrappedCore(capsule, off_flag, value, lo, hi, o, s, override_text, final_clamp, stop_at_ends, out);
}

int EditIntPairOrOff(cmcCellCapsule& capsule, int32_t* off_flag, int32_t* first, int lo1, int hi1, int32_t* second,
                     int lo2, int hi2, int* out) {
    int result = 0;
    // A text without a digit commits nothing.
    if (capsule.Mode == kModeTyped && HasDigit(capsule.InputText)) {
        const std::string_view text = capsule.InputText;
        // "12-34" has its dash at 2 and sets both numbers; "34" and "-34" set only the second, to
        // 34. As the first dash always separates, the first number cannot be typed as a negative
        // one.
        const size_t dash = text.find('-');
        if (dash != std::string_view::npos && dash > 0) *first = TypedValue(text.substr(0, dash), lo1, hi1, 0, 1);
        *second = TypedValue(dash == std::string_view::npos ? text : text.substr(dash + 1), lo2, hi2, 0, 1);
        result = 1;
    }
    ShowValueText(capsule, NumberText(*first) + "-" + NumberText(*second));
    if (!HasGrid(capsule)) return result;

    const int key = capsule.Key;
    const int c = KeyChar(key);
    if (const int direction = Direction(key)) {
        // The first number takes no part in the step: with limits 1 and 10 and OFF not allowed,
        // Space turns 3-10 into 3-1.
        StepWithOff(off_flag, second, lo2, hi2, 1, false, direction,
                    IsOffAllowed(capsule, cells::CL_CallList_NXDN_Id_Multi));
        return 1;
    }
    if (c == '-') {
        // Editing the second number: everything after the first '-' selected.
        const size_t dash = capsule.Text.find('-');
        // find answers in bytes while the selection counts characters, hence the conversion. For
        // "12-34" SelStart is 3 and SelLength 2.
        capsule.SelStart = TextCharCount(std::string_view(capsule.Text).substr(0, dash + 1));
        capsule.SelLength = TextCharCount(capsule.Text) - capsule.SelStart;
        SetOutFlag(out, 2);
    } else if (key == kKeyEnter) {
        BeginEditWhole(capsule, out);
    } else if (IsDigitKey(c) || IsOffLetter(c)) {
        BeginEditWithChar(capsule, c, out);
    }
    return result;
}

int EditZeroFilledNumber(cmcCellCapsule& capsule, int32_t* value, int width, int lo, int hi, bool no_leading_zeros,
                         int* out) {
    int result = 0;
    if (capsule.Mode == kModeTyped && HasDigit(capsule.InputText)) {
        *value = TypedValue(capsule.InputText, lo, hi, 0, 1);
        result = 1;
    }
    // Widening before std::abs matters for the lowest int32_t, whose magnitude does not fit in 32
    // bits. The sign is put back last, so that the zeros stand between it and the digits.
    std::string text = NumberText(std::abs(static_cast<int64_t>(*value)));
    // width includes the sign: with width 4, 7 becomes 0007 and -7 becomes -007. A number already
    // that wide is left alone, which also keeps the unsigned count of zeros from wrapping.
    if (!no_leading_zeros && static_cast<int>(text.size()) + (*value < 0) < width)
        text.insert(0, width - text.size() - (*value < 0), '0');
    if (*value < 0) text.insert(0, 1, '-');
    ShowValueText(capsule, text);
    if (!HasGrid(capsule)) return result;

    const int key = capsule.Key;
    const int c = KeyChar(key);
    if (const int direction = Direction(key)) {
        *value = WrapStep(*value, lo, hi, 1, false, direction);
        return 1;
    }
    if (key == kKeyEnter) {
        BeginEditWhole(capsule, out);
    } else if (IsDigitKey(c) || (c == '-' && lo < 0)) {
        BeginEditWithChar(capsule, c, out);
    }
    return result;
}
