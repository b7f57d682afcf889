/*
 * Handles fields that can be switched off, durations in minutes and seconds, and the text of a
 * scaled count. The off state is a flag beside the value, so the work is split: the value's editor
 * runs first, an off-flag editor then updates the flag and lets ShowOff replace the text, and
 * StepOutOfOff sets the value a step lands on. EditMinSec keeps its number in units, not seconds,
 * and can show 0 as off without a flag.
 */
#include "cells/editoff.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cells/cellcapsule.h"
#include "cells/editsupport.h"
#include "common/cmcGTex.h"
#include "common/fatal.h"
#include "common/textutil.h"

namespace {

constexpr const char* kOffTextKey = "GI_AppInd_TimerOff";

// The off display: an off field shows the off text, unless its value editor has just begun
// in-place editing; Enter then starts that editing from an empty text.
void ShowOff(cmcCellCapsule& capsule, int32_t flag, int editor_out) {
    if (flag != 1) return;
    // An editor_out of 2 means the text now belongs to in-place editing, so the off text must not
    // overwrite it.
    if (editor_out != 2) {
        ShowValueText(capsule, LookupText(kOffTextKey));
    } else if (capsule.Key == kKeyEnter) {
        capsule.Text.clear();
        capsule.SelStart = 0;
        capsule.SelLength = 0;
    }
}

bool IsStepKey(int key) { return key == kKeySpace || key == kKeyBack; }

}  // namespace

void StepOutOfOff(const cmcCellCapsule& capsule, int off_flag, int changed, int32_t* value, int lowest,
                  int highest) {
    // The flag comes by value and must be the one from before EditOffFlag cleared it, or a step
    // out of off would go unnoticed here.
    if (off_flag != 1 || changed == 0) return;
    if (capsule.Key == kKeySpace) *value = static_cast<uint16_t>(lowest);
    if (capsule.Key == kKeyBack) *value = static_cast<uint16_t>(highest);
}

int EditOffFlag(cmcCellCapsule& capsule, int32_t* flag, int editor_out) {
    int result = 0;
    if (HasGrid(capsule) && IsStepKey(capsule.Key)) {
        *flag = 0;
        result = 1;
    } else if (capsule.Mode == kModeTyped) {
        std::string typed = capsule.InputText;
        TrimBlanks(typed);
        *flag = typed.empty() ? 1 : 0;
        result = 1;
    }
    ShowOff(capsule, *flag, editor_out);
    return result;
}

int EditOffFlagTyped(cmcCellCapsule& capsule, int32_t* flag, int editor_out) {
    int result = 0;
    const int c = KeyChar(capsule.Key);
    if (HasGrid(capsule) && IsStepKey(capsule.Key)) {
        // The value's editor and StepOutOfOff step the field.
    } else if (capsule.Mode == kModeTyped) {
        std::string typed = capsule.InputText;
        TrimBlanks(typed);
        *flag = typed.empty() || BeginsWithOff(typed) ? 1 : 0;
        result = 1;
    } else if (HasGrid(capsule) && (IsDigitKey(c) || c == 'o' || c == 'O')) {
        // Typing a value switches the field on at once.
        capsule.Text = std::string(1, static_cast<char>(c));
        // The caret goes behind the typed character. The flag has to be 0 before ShowOff runs, or
        // the off text would replace that character. A typed 'o' may still grow into "off", which
        // the commit then reads as off.
        capsule.SelStart = 1;
        capsule.SelLength = 0;
        *flag = 0;
        result = 1;
    }
    ShowOff(capsule, *flag, editor_out);
    return result;
}

int EditMinSec(cmcCellCapsule& capsule, int32_t* value, int s_lo, int s_hi, int u, bool zero_is_off, int* out) {
    // The units are the callers' constants; one that does not divide a minute is a defect.
    if (u <= 0 || 60 % u != 0) FatalDefect("EditMinSec: unit of " + std::to_string(u) + " seconds");
    const int per_minute = 60 / u;
    // Limits are cut to whole units: 125 seconds in units of 10 give 12.
    const int lo = s_lo / u;
    const int hi = s_hi / u;
    int result = 0;
    if (capsule.Mode == kModeTyped) {
        const std::string kept = FilterDigitsText(capsule.InputText, ":");
        // Longer than "mmm:ss" commits nothing; so does a text without a digit.
        if (kept.size() <= 6 && HasDigit(kept)) {
            const size_t colon = kept.find(':');
            const std::string minutes_part = kept.substr(0, colon);
            std::string seconds_part;
            if (colon != std::string::npos) {
                seconds_part = kept.substr(colon + 1);
                // A second colon ends the seconds: "1:20:5" reads as 1:20.
                seconds_part = seconds_part.substr(0, seconds_part.find(':'));
            }
            const int64_t minutes = LeadingNumber(minutes_part);
            const int64_t seconds = LeadingNumber(seconds_part);
            // With u = 10, "1:27" gives 6 + 2 units and a rest of 7, which adds one more: 9 units,
            // shown as " 1:30".
            const int64_t rest = seconds % u;
            // Half a unit or more rounds up; a whole second count never does.
            int64_t v = minutes * per_minute + seconds / u + (rest > 0 && rest >= u / 2 ? 1 : 0);
            v = std::max<int64_t>(lo, std::min<int64_t>(v, hi));
            *value = static_cast<int32_t>(v);
            result = 1;
        }
    }

    const int32_t v = *value;
    // The off text is for a cell without a key; once a key is pressed the cell shows " 0:00", so
    // editing starts from a number.
    if (capsule.Key == kKeyNone && zero_is_off && v == 0) {
        ShowValueText(capsule, LookupText(kOffTextKey));
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%2d:%02d", v / per_minute, u * (v % per_minute));
        ShowValueText(capsule, text);
    }
    if (!HasGrid(capsule)) return result;

    const int key = capsule.Key;
    const int c = KeyChar(key);
    if (key == kKeySpace || key == kKeyBack) {
        int64_t n = static_cast<int64_t>(v) + (key == kKeySpace ? 1 : -1);
        // Wraps at both ends: with limits of 1 and 90 units, Space on 90 gives 91 and so 1,
        // Backspace on 1 gives 0 and so 90.
        if (n < lo) n = hi;
        if (n > hi) n = lo;
        *value = static_cast<int32_t>(n);
        return 1;
    }
    if (key == kKeyEnter) {
        BeginEditWhole(capsule, out);
    } else if (IsDigitKey(c) || c == ':') {
        BeginEditWithChar(capsule, c, out);
    }
    return result;
}

void FormatScaledCount(cmcCellCapsule& capsule, uint32_t m, uint8_t f) {
    // Splitting m into thousands and a remainder gives the exact whole part of f * m / 1000 while
    // each product fits 32 bits, which f * m itself may not. For m = 500000 and f = 100 this is 0
    // + 50000, and 50000 / 24 gives 2083.
    uint32_t n = (f * (m % 1000u)) / 1000u + f * (m / 1000u);
    n /= 24u;
    if (n == 0) n = 1;
    if (n > 8191) n = 8191;
    char text[16];
    std::snprintf(text, sizeof text, "[%4u]", n);
    ShowValueText(capsule, text);
}
