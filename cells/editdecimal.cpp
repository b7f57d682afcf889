/*
 * Edits decimal numbers kept as integers in a fixed unit. DecimalCore, behind both general
 * editors, turns the limits into units, takes a typed text, shows the value and only then handles
 * the key; EditScaledDecimal follows the same order for units of 1/a. The text of a call is
 * therefore built before a step with Space or Backspace changes the value, and the result 1
 * reports the change to the caller.
 */
#include "cells/editdecimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cells/calllistcover.h"
#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/editsupport.h"
#include "common/cmcGTex.h"
#include "common/fatal.h"
#include "common/textutil.h"
#include "image/document.h"

namespace {

// The sign and the point count too. The cut keeps the digits below 10^9, so the products formed
// from them fit an int64_t.
constexpr int kTypedChars = 9;
constexpr int64_t kTypedLowest = -1073741826;
constexpr int64_t kTypedHighest = 1073741822;

int64_t Pow10(int n) {
    int64_t r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// The leading number of a filtered text (an optional '-', digits, an optional '.' and
// digits), as digits and the count of them after the point; no digits reads as 0.
struct TypedDecimal {
    bool negative = false;
    int64_t digits = 0;
    int fraction = 0;  // digits after the point
};

// A second point or a later '-' ends the number: "1.2.3" reads as digits 12 with fraction 1.
TypedDecimal ReadDecimal(std::string_view text) {
    TypedDecimal d;
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            d.digits = d.digits * 10 + (c - '0');
            if (point) ++d.fraction;
        } else {
            break;
        }
    }
    return d;
}

// The typed number times 10^p, rounded half away from zero, within the typed limits.
int64_t ScaledTyped(const TypedDecimal& d, int p) {
    int64_t m;
    if (p >= d.fraction) {
        m = d.digits * Pow10(p - d.fraction);  // at most 9 digits times 10^6
    } else {
        // With p = 2, "1.235" is digits 1235 and fraction 3: div is 10 and (1235 + 5) / 10 gives
        // 124. The sign is put on afterwards, so a half rounds away from zero on both sides.
        const int64_t div = Pow10(d.fraction - p);
        m = (d.digits + div / 2) / div;
    }
    if (d.negative) m = -m;
    return std::clamp(m, kTypedLowest, kTypedHighest);
}

// With p = 0, 0.5 becomes 1 and -0.5 becomes -1. A plain cast would lose a unit whenever the
// product lands slightly below a whole number.
int64_t RoundLimit(double x, int p) {
    const double scaled = x * static_cast<double>(Pow10(p));
    return static_cast<int64_t>(scaled < 0 ? std::ceil(scaled - 0.5) : std::floor(scaled + 0.5));
}

// "%3d" of the integer part (a negative value below one unit shows " -0"), then '.' and q
// fraction digits when q > 0. The digits are those of the stored units, cut or padded.
std::string DecimalText(int32_t v, int p, int q) {
    const int64_t scale = Pow10(p);
    const int64_t whole = v / scale;
    const int64_t rest = std::llabs(static_cast<int64_t>(v) % scale);
    char text[48];
    // Integer division loses the sign here: -5 with p = 1 has whole 0 and rest 5, and has to show
    // as " -0.5".
    if (v < 0 && whole == 0)
        std::snprintf(text, sizeof text, "%3s", "-0");
    else
        std::snprintf(text, sizeof text, "%3lld", static_cast<long long>(whole));
    std::string out = text;
    if (q > 0) {
        // With v = 12345 and p = 2 the rest is 45: q = 1 gives "123.4", cut and not rounded, and q
        // = 3 gives "123.450". The zero padding of the format keeps a rest of 5 at q = 2 as ".05".
        const int64_t digits = q >= p ? rest * Pow10(q - p) : rest / Pow10(p - q);
        std::snprintf(text, sizeof text, ".%0*lld", q, static_cast<long long>(digits));
        out += text;
    }
    return out;
}

// The 2-tone coverage: another call-list entry keeps the field on.
bool OffInCycle(const cmcCellCapsule& capsule) {
    cmcEeprom* image = DocumentImageOrNull();
    if (image == nullptr || capsule.Cell == nullptr) return false;
    return HasOtherTwoToneOn(*image, capsule.Cell->Index);
}

int DecimalCore(cmcCellCapsule& capsule, int32_t* off_flag, int32_t* value, int p, int q, double lowest,
                double highest, int s, bool stepping, bool clear_first, int* out) {
    p = std::clamp(p, 0, 6);
    q = std::clamp(q, 0, 9);
    // The code below divides by s, so a step of 0 or less counts as 1.
    s = std::max(s, 1);
    const int64_t lo = RoundLimit(lowest, p);
    const int64_t hi = RoundLimit(highest, p);
    int result = 0;
    if (capsule.Mode == kModeTyped) {
        const std::string kept = FilterDigitsText(capsule.InputText, ".-");
        if (!kept.empty()) {
            int64_t w = ScaledTyped(ReadDecimal(std::string_view(kept).substr(0, kTypedChars)), p);
            // Cuts toward zero: with s = 5, 123 becomes 120 and -123 becomes -120. The limits are
            // applied afterwards, so a limit that is no multiple of s can still be stored.
            w -= w % s;
            *value = static_cast<int32_t>(std::max(lo, std::min(w, hi)));
            result = 1;
        }
    }

    ShowValueText(capsule, DecimalText(*value, p, q));
    if (!HasGrid(capsule)) return result;

    const int key = capsule.Key;
    const int c = KeyChar(key);
    if (c == '.') {
        // The padding blanks go first, so that the positions fit the text to be edited: " 12.50"
        // becomes "12.50" with SelStart 3 and SelLength 2, which selects the fraction.
        TrimBlanks(capsule.Text);
        const size_t point = capsule.Text.find('.');
        const int length = TextCharCount(capsule.Text);
        capsule.SelStart = point == std::string::npos ? length : static_cast<int>(point) + 1;
        capsule.SelLength = length - capsule.SelStart;
        SetOutFlag(out, 2);
    } else if ((key == kKeySpace || key == kKeyBack) && stepping) {
        const int direction = key == kKeySpace ? 1 : -1;
        const int64_t v = *value;
        if (off_flag != nullptr && OffInCycle(capsule)) {
            // lo .. hi, off, lo .. with Space; the other way with Backspace.
            const int64_t end = direction > 0 ? hi : lo;
            const int64_t start = direction > 0 ? lo : hi;
            // Off takes a place of its own between hi and lo: Space at hi sets the flag and leaves
            // the value at hi, and the next Space clears the flag and goes on at lo.
            if (*off_flag != 0) {
                *value = static_cast<int32_t>(start);
                *off_flag = 0;
            } else if (v == end) {
                *off_flag = 1;
            } else {
                int64_t n = v + direction * s;
                if (n > hi) n = lo;
                if (n < lo) n = hi;
                *value = static_cast<int32_t>(s * (n / s));
            }
        } else {
            // With lo 0, hi 10 and s 3, Space takes 9 to 12 and so to 0, and Backspace takes 0 to
            // 10. The sum is 64-bit, so it cannot overflow before the limits are tested.
            int64_t n = v + direction * s;
            if (n < lo) n = hi;
            if (n > hi) n = lo;
            *value = static_cast<int32_t>(n);
        }
        result = 1;
    } else if (key == kKeyEnter || (key == kKeySpace && !stepping)) {
        if (clear_first) capsule.Text.clear();
        BeginEditWhole(capsule, out);
    } else if (IsDigitKey(c) || c == '-' || (off_flag != nullptr && (c == 'o' || c == 'O'))) {
        BeginEditWithChar(capsule, c, out);
    }
    return result;
}

}  // namespace

int EditDecimal(cmcCellCapsule& capsule, int32_t* value, int p, int q, double lowest, double highest, int s,
                bool stepping, bool clear_first, int* out) {
    // The null flag keeps off out of the stepping and keeps 'o' from beginning an edit.
    return DecimalCore(capsule, nullptr, value, p, q, lowest, highest, s, stepping, clear_first, out);
}

int EditDecimalOrOff(cmcCellCapsule& capsule, int32_t* off_flag, int32_t* value, int p, int q, double lowest,
                     double highest, int s, bool stepping, bool clear_first, int* out) {
    return DecimalCore(capsule, off_flag, value, p, q, lowest, highest, s, stepping, clear_first, out);
}

int EditScaledDecimal(cmcCellCapsule& capsule, int32_t* value, int a, int lo, int hi, bool off_at_zero, int z,
                      int* out) {
    // The units are the callers' constants; a zero unit is a defect.
    if (a == 0) FatalDefect("EditScaledDecimal: unit of 1/0");
    int result = 0;
    if (capsule.Mode == kModeTyped) {
        const std::string number = FilterDigitsText(capsule.InputText, ".");
        const std::string word = FilterDigitsText(capsule.InputText, "ofOF");
        if (!number.empty()) {
            const TypedDecimal d = ReadDecimal(std::string_view(number).substr(0, kTypedChars));
            const double x = static_cast<double>(d.digits) / static_cast<double>(Pow10(d.fraction));
            // The half thousandth makes up for the decimals cut in the shown text. With a = 3 a
            // value of 1 shows 0.333; typed back, 0.3335 * 3 = 1.0005 gives 1 again, where 0.999
            // would give 0.
            const double scaled = std::max<double>(lo, std::min<double>((x + 0.0005) * a, hi));
            *value = static_cast<int32_t>(std::trunc(scaled));
            result = 1;
        }
        if (word.size() >= 2 && (word[0] == 'o' || word[0] == 'O') && (word[1] == 'f' || word[1] == 'F')) {
            *value = 0;
            result = 1;
        }
    }

    const int64_t v = *value;
    // While a key is being handled the number is shown in place of the off text, so that an edit
    // begins with digits.
    if (capsule.Key == kKeyNone && off_at_zero && v == 0) {
        ShowValueText(capsule, LookupText("GI_AppInd_TimerOff"));
    } else {
        char text[48];
        std::snprintf(text, sizeof text, "%3lld.%03lld", static_cast<long long>(v / a),
                      std::llabs((v * 1000 / a) % 1000));
        std::string shown = text;
        // Up to z trailing zeros go, and the point with them.
        for (int dropped = 0; dropped < z && !shown.empty(); ++dropped) {
            const char last = shown.back();
            if (last != '0' && last != '.') break;
            shown.pop_back();
            if (last == '.') break;
        }
        ShowValueText(capsule, shown);
    }
    if (!HasGrid(capsule)) return result;

    const int key = capsule.Key;
    const int c = KeyChar(key);
    if (key == kKeySpace || key == kKeyBack) {
        int64_t n = v + (key == kKeySpace ? 1 : -1);
        if (n < lo) n = hi;
        if (n > hi) n = lo;
        *value = static_cast<int32_t>(n);
        return 1;
    }
    if (key == kKeyEnter) {
        BeginEditWhole(capsule, out);
    } else if (IsDigitKey(c) || c == '.' || c == 'o' || c == 'O') {
        BeginEditWithChar(capsule, c, out);
    }
    return result;
}

int EditScaledDecimalByte(cmcCellCapsule& capsule, uint8_t* byte, int a, bool off_at_zero, int* out) {
    int32_t v = *byte;
    const int result = EditScaledDecimal(capsule, &v, a, 0, 255, off_at_zero, 0, out);
    // The limits 0..255 keep v within a byte, and a typed off gives 0.
    if (result == 1) *byte = static_cast<uint8_t>(v);
    return result;
}
