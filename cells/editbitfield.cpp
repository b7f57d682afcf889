/*
 * Shows and edits a row of on/off positions packed into one integer. The stored and the exchanged
 * layout never convert directly: both unpack into an array of flags in position order and are
 * packed again from it. EditBitField follows the same path, changing the flags by the editor's
 * number or by a key, then rebuilding the text and writing the value back only after an edit.
 * Nothing is kept between calls.
 */
#include "cells/editbitfield.h"

#include <algorithm>
#include <array>
#include <optional>

#include "cells/cellcapsule.h"
#include "cells/celluiport.h"
#include "cells/editsupport.h"

namespace {

constexpr int kMaxPositions = 25;
constexpr int kExchangedTopBit = 25;
// One past the largest exchanged number: 2^26 = 67108864, so 67108863 is the highest the editor
// may return.
constexpr int32_t kExchangedLimit = int32_t{1} << (kExchangedTopBit + 1);

using Flags = std::array<bool, kMaxPositions>;

// The stored bit of position index i.
int StoredBit(int i, int n) {
    // Short fields are aligned to the top of a byte: n = 3 uses bits 7, 6 and 5, while n = 10 uses
    // bits 9 down to 0. At n = 8 both formulas agree.
    return n <= 8 ? 7 - i : n - 1 - i;
}

Flags FlagsOfStored(int32_t stored, int n) {
    Flags flags{};
    for (int i = 0; i < n; ++i) flags[static_cast<size_t>(i)] = (stored >> StoredBit(i, n) & 1) != 0;
    return flags;
}

Flags FlagsOfExchanged(int32_t exchanged, int n) {
    Flags flags{};
    for (int i = 0; i < n; ++i) flags[static_cast<size_t>(i)] = (exchanged >> (kExchangedTopBit - i) & 1) != 0;
    return flags;
}

int32_t StoredOfFlags(const Flags& flags, int n) {
    // Built from zero, so bits that belong to no position are dropped: with n = 3 the low five
    // bits come out as 0.
    int32_t stored = 0;
    for (int i = 0; i < n; ++i)
        if (flags[static_cast<size_t>(i)]) stored |= int32_t{1} << StoredBit(i, n);
    return stored;
}

int32_t ExchangedOfFlags(const Flags& flags, int n) {
    int32_t exchanged = 0;
    for (int i = 0; i < n; ++i)
        if (flags[static_cast<size_t>(i)]) exchanged |= int32_t{1} << (kExchangedTopBit - i);
    return exchanged;
}

// The position a typed key toggles, if any.
std::optional<int> PositionOfKey(int key, int a, int b, int variant) {
    if (key >= '0' && key <= '9') {
        const int d = key - '0';
        // The digit's own position is tried first, so '0' means position 10 only where position 0
        // is not in the field, as with a = 1.
        if (a <= d && d <= b) return d;
        if (variant != 3 && key == '0') return 10;
        return std::nullopt;
    }
    // Tested before the letters, so in variant 3 Z gives 17 and not the 35 that the letter formula
    // would yield.
    if (key == 'z' || key == 'Z') return 17;
    if (variant == 3 && ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'))) {
        const int p = 10 + (key >= 'a' ? key - 'a' : key - 'A');
        if (a <= p && p <= b - 1) return p;
    }
    return std::nullopt;
}

}  // namespace

int32_t BitFieldToExchanged(int32_t stored, int n) {
    // The limit keeps the indices inside Flags. For n = 3, stored 0xA0 has positions 0 and 2 on,
    // which gives 2^25 + 2^23 = 41943040.
    n = std::clamp(n, 1, kMaxPositions);
    return ExchangedOfFlags(FlagsOfStored(stored, n), n);
}

int32_t BitFieldFromExchanged(int32_t exchanged, int n) {
    n = std::clamp(n, 1, kMaxPositions);
    return StoredOfFlags(FlagsOfExchanged(exchanged, n), n);
}

std::string BitFieldSymbol(int i, int a, int variant) {
    const int position = a + i;
    if (i == 16) return "Z";
    if (variant == 3) {
        if (position < 10) return std::to_string(position);
        // Positions past 'Z' cannot occur with the fields of this model; they keep their number.
        if (position - 10 < 26) return std::string(1, static_cast<char>('A' + (position - 10)));
        return std::to_string(position);
    }
    // In a field starting at 1, index 9 is position 10, the one PositionOfKey reaches with '0'.
    if (i == 9) return "0";
    return std::to_string(position);
}

int EditBitField(cmcCellCapsule& capsule, int32_t* value, int a, int b, int variant, int* out) {
    // Some last positions come from counts in the image; an empty field shows and does nothing.
    if (b < a) {
        capsule.Text.clear();
        capsule.SelStart = 0;
        capsule.SelLength = 0;
        return 0;
    }
    // The subtraction is done in 64 bits so that extreme bounds cannot overflow. The last position
    // then shrinks with the count: a = 1, b = 40 gives n = 25 and b = 25, and keys and editor see
    // that same range.
    const int n = static_cast<int>(std::min<int64_t>(int64_t{b} - a + 1, kMaxPositions));
    b = a + n - 1;
    Flags flags = FlagsOfStored(*value, n);
    int result = 0;

    if (capsule.Mode == kModePick) {
        // Text that does not read as a number in range leaves the flags and the result alone, so
        // the old value is shown again.
        if (const std::optional<int32_t> exchanged = ReadEditorNumber(capsule.InputText, kExchangedLimit - 1)) {
            flags = FlagsOfExchanged(*exchanged, n);
            result = 1;
        }
    } else if (HasGrid(capsule)) {
        const int key = capsule.Key;
        const auto on = std::count(flags.begin(), flags.begin() + n, true);
        if (key == kKeySpace) {
            // With 3 of 10 positions on, Space clears them all; a second Space finds none on and
            // sets all ten.
            std::fill(flags.begin(), flags.begin() + n, on == 0);
            result = 1;
        } else if (key == kKeyBack) {
            std::for_each(flags.begin(), flags.begin() + n, [](bool& f) { f = !f; });
            result = 1;
        } else if (key == kKeyEnter) {
            // Opening the editor is not an edit: the result stays 0 and the value is kept. The
            // editor's number is taken up by a call in pick mode.
            TheCellUiPort().OpenBitFieldEditor(capsule, ExchangedOfFlags(flags, n), a, b, variant, 1);
            SetOutFlag(out, 1);
        } else if (const std::optional<int> position = PositionOfKey(key, a, b, variant)) {
            // A position outside the field is a toggle that changes nothing.
            const int index = *position - a;
            if (index >= 0 && index < n) flags[static_cast<size_t>(index)] = !flags[static_cast<size_t>(index)];
            result = 1;
        }
    }

    std::string text;
    for (int i = 0; i < n; ++i) text += flags[static_cast<size_t>(i)] ? BitFieldSymbol(i, a, variant) : "_";
    text += '\n';
    capsule.Text = std::move(text);
    capsule.SelStart = 0;
    capsule.SelLength = 1;

    // Guarded so that merely showing the cell never rewrites the value, which would clear bits
    // outside the field.
    if (result != 0) *value = StoredOfFlags(flags, n);
    return result;
}
