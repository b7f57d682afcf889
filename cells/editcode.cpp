/*
 * Reads, shows and stores signalling codes held as 4-bit digits inside a record. An editor first
 * takes a typed text (Mode is kModeTyped) and packs it into the field, then builds the shown text
 * from the stored digits, and last looks at the key that may begin in-place editing. Because of
 * that order the cell shows what was stored, not what was typed. The capsule carries mode, key and
 * text through these steps.
 */
#include "cells/editcode.h"

#include <string>

#include "cells/cellcapsule.h"
#include "cells/editref.h"
#include "cells/editsupport.h"
#include "common/bitutil.h"
#include "common/fatal.h"

void cmcPackedBcd::PackTo(uint8_t* bytes) const {
    for (int i = 0; i < Length(); ++i) SetNibble(bytes, i, *At(i));
}

namespace {

constexpr int kDtmfDigits = 24;
constexpr int kShortCodeTones = 7;   // 8 nibbles with the end digit
constexpr int kLongCodeTones = 17;   // 18 nibbles with the end digit
constexpr int kHexDigits = 8;        // an int32_t
constexpr int kEndDigit = 15;

// The editors write nibbles through a raw pointer, so a count above the field's room would run
// into the bytes behind it; the check has to come before the first write.
void RequireDigitCount(int n, int most, const char* what) {
    if (n < 0 || n > most) FatalDefect(std::string(what) + ": " + std::to_string(n) + " digits do not fit the field");
}

bool IsHexChar(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Space and Backspace count as Enter, which begins editing with the whole text; a character
// for which `begins` holds begins editing with that character alone. Nothing without a grid.
template <class Begins>
void BeginCodeEditing(cmcCellCapsule& capsule, int* out, Begins begins) {
    if (!HasGrid(capsule)) return;
    const int key = capsule.Key;
    const int c = KeyChar(key);
    if (key == kKeySpace || key == kKeyBack || key == kKeyEnter)
        BeginEditWhole(capsule, out);
    else if (c != 0 && begins(c))
        BeginEditWithChar(capsule, c, out);
}

}  // namespace

// ---- DTMF ----

int EditDtmfCode(cmcCellCapsule& capsule, uint8_t* code, uint8_t* length, int n, int* out) {
    static constexpr char kAlphabet[] = "0123456789ABCD*#";
    RequireDigitCount(n, kDtmfDigits, "DTMF code");
    int result = 0;
    if (capsule.Mode == kModeTyped) {
        capsule.InputText = FilterDigitsText(capsule.InputText, "abcdefABCDEF*#");
        cmcPackedBcd digits;
        for (char c : capsule.InputText) {
            if (digits.Length() >= n) break;
            // '*' and '#' take 14 and 15, their places in kAlphabet, which are also the values of
            // a typed E and F: "1e#" is stored as 1, 14, 15 and shown as "1*#".
            digits.AppendByte(static_cast<uint8_t>(c == '*' ? 14 : c == '#' ? 15 : HexValue(c)));
        }
        // PackTo leaves the nibbles past the typed digits alone, so they are cleared first and
        // nothing of a longer old code stays behind. An empty typed text clears the code and
        // stores length 0.
        for (int i = 0; i < n; ++i) SetNibble(code, i, 0);
        digits.PackTo(code);
        *length = static_cast<uint8_t>(digits.Length());
        result = 1;
    }
    // This also runs without a typed text, so merely showing a record with too large a count
    // corrects that count, and the loop below stays within n digits.
    if (*length > n) *length = static_cast<uint8_t>(n);

    std::string text;
    for (int i = 0; i < *length; ++i) text += kAlphabet[GetNibble(code, i)];
    ShowValueText(capsule, text);
    BeginCodeEditing(capsule, out, [](int c) { return IsHexChar(c) || c == '*' || c == '#'; });
    return result;
}

// ---- 5-tone codes ----

FiveToneCodeBlock FiveToneCodeBlock::At(uint8_t* start, int repeat_digit) {
    return {start, start + 4, start + 28, start + 31, repeat_digit};
}

namespace {

constexpr char kFiveToneAlphabet[] = "0123456789ABCDE*";

// One of the two codes of a block: its digits, its plus mask as bits (tone 1 highest) and the
// number of nibbles the field holds.
struct FiveToneField {
    uint8_t* digits;
    int nibbles;
    uint32_t mask;
    int mask_bits;  // 8 or 32
};

// Tone i sits i places below the top bit: with 8 mask bits and mask 0x20, i = 2 shifts by 5 and
// gives 1. The test on mask_bits comes first because a negative shift count is undefined.
bool MaskBit(const FiveToneField& f, int i) { return i < f.mask_bits && (f.mask >> (f.mask_bits - 1 - i) & 1) != 0; }

// The field comes by value: digits are written through its pointer, while the new mask goes out
// through stored_mask for the caller to put into its own byte layout. A text that is empty after
// filtering leaves code and mask as they are and returns 0.
int EditFiveToneCode(cmcCellCapsule& capsule, FiveToneField field, int repeat_digit, int n, bool first_block,
                     int* out, bool allow_off_typing, uint32_t* stored_mask) {
    int result = 0;
    if (capsule.Mode == kModeTyped) {
        std::string typed = FilterDigitsText(capsule.InputText, first_block ? "abcdegABCDEG*+" : "abcdegABCDEG*");
        capsule.InputText = typed;
        if (!typed.empty()) {
            cmcPackedBcd digits;
            uint32_t mask = 0;
            for (char c : typed) {
                const int i = digits.Length();
                if (i >= n) break;
                if (c == '+') {
                    // A plus tone is stored as digit 0 and marked in the mask. With n = 7 and 8
                    // mask bits, "12+" gives 1, 2, 0, then five end digits, and the mask 1 << 5 =
                    // 0x20.
                    digits.AppendByte(0);
                    mask |= 1u << (field.mask_bits - 1 - i);
                } else if (c == '*' || c == 'g' || c == 'G') {
                    digits.AppendByte(static_cast<uint8_t>(repeat_digit));
                } else {
                    digits.AppendByte(static_cast<uint8_t>(HexValue(c)));
                }
            }
            while (digits.Length() < n + 1) digits.AppendByte(kEndDigit);
            for (int i = 0; i < n; ++i) SetNibble(field.digits, i, 0);
            digits.PackTo(field.digits);
            *stored_mask = mask;
            field.mask = mask;
            result = 1;
        }
    }

    std::string text;
    for (int i = 0; i < field.nibbles; ++i) {
        const int d = GetNibble(field.digits, i);
        if (d == kEndDigit) break;
        // The mask is asked first, since the digit 0 below a plus tone says nothing of the '+'.
        // The end digit 15 has already left the loop.
        text += MaskBit(field, i) ? '+' : d == repeat_digit ? '*' : kFiveToneAlphabet[d];
    }
    ShowValueText(capsule, text);
    BeginCodeEditing(capsule, out, [allow_off_typing](int c) {
        return IsHexChar(c) || c == '*' || c == 'G' || c == 'g' || c == '#' || c == '+' ||
               (allow_off_typing && (c == 'o' || c == 'O'));
    });
    return result;
}

}  // namespace

int EditFiveToneShortCode(cmcCellCapsule& capsule, const FiveToneCodeBlock& block, int n, bool first_block,
                          int* out) {
    RequireDigitCount(n, kShortCodeTones, "5-tone code");
    uint32_t mask = *block.ShortMask;
    const int result = EditFiveToneCode(capsule, {block.ShortCode, 8, mask, 8}, block.RepeatDigit, n, first_block,
                                        out, false, &mask);
    if (result != 0) *block.ShortMask = static_cast<uint8_t>(mask);
    return result;
}

int EditFiveToneLongCode(cmcCellCapsule& capsule, const FiveToneCodeBlock& block, int n, bool first_block,
                         int* out, bool allow_off_typing) {
    RequireDigitCount(n, kLongCodeTones, "5-tone long code");
    uint8_t* m = block.LongMask;
    // Tone 1 is the top bit of m[0]; tone 17, the last of the longest code, is bit 15 and so the
    // top bit of m[2].
    uint32_t mask = uint32_t{m[0]} << 24 | uint32_t{m[1]} << 16 | uint32_t{m[2]} << 8 | m[3];
    const int result = EditFiveToneCode(capsule, {block.LongCode, 18, mask, 32}, block.RepeatDigit, n, first_block,
                                        out, allow_off_typing, &mask);
    if (result != 0) {
        for (int k = 0; k < 4; ++k) m[k] = static_cast<uint8_t>(mask >> (24 - 8 * k));
    }
    return result;
}

// ---- Hexadecimal digits ----

namespace {

int EditHex(cmcCellCapsule& capsule, int32_t* value, int n, int* out, bool or_off) {
    RequireDigitCount(n, kHexDigits, "hexadecimal code");
    int32_t digits[kHexDigits] = {};
    const auto v = static_cast<uint32_t>(*value);
    // With n = 4, 0x1A2B is split into 1, 10, 2, 11. Bits above the n digits are not shown, and
    // they are lost when an edit is stored, since packed starts from 0.
    for (int i = 0; i < n; ++i) digits[i] = static_cast<int32_t>(v >> (4 * (n - 1 - i)) & 15);
    const int result = EditDigitString(capsule, digits, n, true, out);
    if (result != 0) {
        uint32_t packed = 0;
        for (int i = 0; i < n; ++i) packed = packed << 4 | static_cast<uint32_t>(digits[i]);
        *value = static_cast<int32_t>(packed);
    }
    const int c = KeyChar(capsule.Key);
    if (or_off && HasGrid(capsule) && (c == 'o' || c == 'O')) BeginEditWithChar(capsule, c, out);
    return result;
}

}  // namespace

int EditHexDigits(cmcCellCapsule& capsule, int32_t* value, int n, int* out) {
    return EditHex(capsule, value, n, out, false);
}

int EditHexDigitsOrOff(cmcCellCapsule& capsule, int32_t* value, int n, int* out) {
    return EditHex(capsule, value, n, out, true);
}

int EditHexDigit(cmcCellCapsule& capsule, int32_t* value, bool allow_f, int* out) {
    static constexpr char kAlphabet[] = "0123456789ABCDEF";
    const auto allowed = [allow_f](int c) { return IsHexChar(c) && (allow_f || (c != 'f' && c != 'F')); };
    int result = 0;
    if (capsule.Mode == kModeTyped) {
        if (!capsule.InputText.empty() && allowed(static_cast<unsigned char>(capsule.InputText[0])))
            *value = HexValue(capsule.InputText[0]);
        result = 1;
    }
    // A value outside 0..15 shows as an empty text, which also keeps the index inside kAlphabet. A
    // stored 15 shows as F even when allow_f is off.
    ShowValueText(capsule, *value >= 0 && *value <= 15 ? std::string(1, kAlphabet[*value]) : std::string());
    BeginCodeEditing(capsule, out, allowed);
    return result;
}

// ---- IDs with an OFF flag ----

int EditIdCodeOrOff(cmcCellCapsule& capsule, const IdCodePlaces& places, const uint8_t* low, const uint8_t* high,
                    bool no_wildcards, int* out, bool first_place) {
    uint8_t* id = first_place ? places.Ids : places.Ids + 4;
    int result = 0;
    // Both ID places share one OFF flag, so an ID stored in either of them clears it for the
    // record.
    if (EditIdString(capsule, id, low, high, no_wildcards) != 0) {
        *places.OffFlag = 0;
        result = 1;
    }
    std::string text;
    for (int i = 0; i < 7; ++i) {
        const int d = GetNibble(id, i);
        text += d <= 9 ? static_cast<char>('0' + d) : '*';
    }
    ShowValueText(capsule, text);
    if (!HasGrid(capsule)) return result;

    const int key = capsule.Key;
    const int c = KeyChar(key);
    if (key == kKeySpace || key == kKeyBack || key == kKeyEnter) {
        // While OFF is set the digits shown above give way to an empty text; the flag itself stays
        // 1 until an ID is stored.
        if (*places.OffFlag == 1) ShowValueText(capsule, "");
        SetOutFlag(out, 2);
    } else if (IsDigitKey(c) || (c == '*' && !no_wildcards)) {
        BeginEditWithChar(capsule, c, out);
    }
    return result;
}
