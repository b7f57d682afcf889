/*
 * Edits text drawn in the segment font and a single user-defined 16-bit character. Each editor
 * first commits an incoming InputText into the caller's bytes, then builds the display from those
 * bytes, and last acts on a grid key by opening the matching pop-up editor. The answer 1 reports
 * changed bytes and out flag 1 reports an opened pop-up, whose result arrives in a later call.
 */
#include "cells/editsegfont.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "cells/cellcapsule.h"
#include "cells/celluiport.h"
#include "cells/editsupport.h"

namespace {

constexpr int kNarrowPerRow = 8;
constexpr int kWidePerRow = 25;
// The kind the user-character cell hands to the segment-pattern editor (not used by it).
constexpr int kPatternEditorKind = 15;
// Text code that draws the first user glyph: EditSegPattern puts its pattern into glyphs[0] and
// draws this one code.
constexpr int kUserCharCode = 16;

// The bytes shown: up to the first 0, without trailing blanks.
std::vector<uint8_t> ShownBytes(std::span<const uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    std::vector<uint8_t> shown(field.begin(), end);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
}

std::string EscapeBytes(const std::vector<uint8_t>& bytes) {
    cmcBuff buffer;
    buffer.AssignBytes(bytes.data(), static_cast<int>(bytes.size()));
    return EscapePercentText(buffer);
}

int EditSegText(cmcCellCapsule& capsule, std::span<uint8_t> field, const SegUserGlyphs& user_glyphs, int per_row,
                int* out) {
    const int n = static_cast<int>(field.size());
    int result = 0;
    if (capsule.Mode == kModeTyped || capsule.Mode == kModePick) {
        const cmcBuff typed = UnescapePercentText(capsule.InputText);
        // The whole field is rewritten, so nothing of a longer former text stays behind. With n =
        // 4, "AB" is stored as 'A', 'B', ' ', ' ' and "ABCDE" loses its 'E'.
        for (int i = 0; i < n; ++i) field[static_cast<size_t>(i)] = i < typed.Length() ? typed.Data()[i] : ' ';
        result = 1;
    }

    // Read after the commit, so that the display and the pop-up editor both start from the new
    // bytes.
    const std::vector<uint8_t> shown = ShownBytes(field);
    if (capsule.Canvas != nullptr) {
        // The row count is rounded up: 20 bytes at 8 per row give (20 + 7) / 8 = 3 rows.
        DrawSegText(capsule, field, n, per_row, (n + per_row - 1) / per_row, user_glyphs);
        ShowValueText(capsule, "");
    } else {
        ShowValueText(capsule, EscapeBytes(shown));
    }
    if (!HasGrid(capsule)) return result;

    const int key = capsule.Key == kKeyBack ? kKeyEnter : capsule.Key;
    if (key == kKeyEnter) {
        TheCellUiPort().OpenSegmentTextEditor(capsule, shown, true, n, user_glyphs);
        SetOutFlag(out, 1);
    } else if (key >= 32 && key <= 126) {
        TheCellUiPort().OpenSegmentTextEditor(capsule, {static_cast<uint8_t>(key)}, false, n, user_glyphs);
        SetOutFlag(out, 1);
    }
    return result;
}

}  // namespace

int EditSegTextNarrow(cmcCellCapsule& capsule, std::span<uint8_t> field, const SegUserGlyphs& user_glyphs,
                      int* out) {
    return EditSegText(capsule, field, user_glyphs, kNarrowPerRow, out);
}

int EditSegTextWide(cmcCellCapsule& capsule, std::span<uint8_t> field, const SegUserGlyphs& user_glyphs,
                    int* out) {
    return EditSegText(capsule, field, user_glyphs, kWidePerRow, out);
}

int EditSegPattern(cmcCellCapsule& capsule, std::span<uint8_t, 2> pattern, int* out) {
    int result = 0;
    if (capsule.Mode == kModePick) {
        // A text that is no number up to 65535 leaves the pattern as it was and the answer 0.
        if (const std::optional<int32_t> typed = ReadEditorNumber(capsule.InputText, 0xFFFF)) {
            // 4660 (0x1234) is stored as 0x12, 0x34.
            pattern[0] = static_cast<uint8_t>(*typed >> 8);
            pattern[1] = static_cast<uint8_t>(*typed);
            result = 1;
        }
    }
    const uint16_t value = static_cast<uint16_t>(pattern[0] << 8 | pattern[1]);

    ShowValueText(capsule, "");
    if (capsule.Canvas != nullptr) {
        SegUserGlyphs glyphs{};
        glyphs[0] = value;
        const uint8_t text[] = {kUserCharCode, 0};
        DrawSegText(capsule, text, 1, 1, 1, glyphs);
    }
    if (HasGrid(capsule) && capsule.Key == kKeyEnter) {
        TheCellUiPort().OpenSegmentPatternEditor(capsule, kPatternEditorKind, value);
        SetOutFlag(out, 1);
    }
    return result;
}
