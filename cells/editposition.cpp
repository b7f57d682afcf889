/*
 * Turns a signed 32-bit position into degree text and back, and edits it through a pop-up editor.
 * SplitPosition gives the parts from which both the cell text and the editor text are built.
 * EditPosition hands the editor text to the pop-up, and a later call in pick mode lets
 * ParsePosition read the result by character position. The editor text must therefore keep its
 * fixed layout, while the cell text may use another degree mark.
 */
#include "cells/editposition.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

#include "cells/cellcapsule.h"
#include "cells/celluiport.h"
#include "cells/editsupport.h"
#include "common/charclass.h"

namespace {

constexpr int64_t kPerDegree = 600000;
constexpr int64_t kPerMinute = 10000;
constexpr int kLatitudeEditorKind = 6;
constexpr int kLongitudeEditorKind = 7;
constexpr size_t kEditorTextLength = 13;

// The degree mark of the cell text; the system's Japanese mark is never ours.
std::string_view CellDegreeMark() {
    return IsJapaneseSystem() ? std::string_view("\xEF\xBE\x9F") : kDegreeMark;
}

std::string FormatPosition(int32_t v, bool is_longitude, bool for_editor) {
    const PositionParts p = SplitPosition(v, is_longitude);
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, is_longitude ? "%03lld" : "%02lld", static_cast<long long>(p.degrees));
    char rest[32];
    std::snprintf(rest, sizeof rest, "%02d.%02d%02d'%c", p.minutes, p.decimals_high, p.decimals_low, p.letter);
    std::string text;
    // The blank stands in for the third degree digit, so a latitude fills the same 13 characters
    // as a longitude.
    if (for_editor && !is_longitude) text += ' ';
    text += degrees;
    text += for_editor ? kDegreeMark : CellDegreeMark();
    text += rest;
    return text;
}

// A number part of the editor text: its digits, blanks around them allowed; anything else 0.
int64_t PartNumber(std::u32string_view part) {
    while (!part.empty() && part.front() == U' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == U' ') part.remove_suffix(1);
    if (part.empty()) return 0;
    int64_t value = 0;
    for (char32_t c : part) {
        // One wrong character makes the whole part 0: "4x" counts as 0, not as 4.
        if (c < U'0' || c > U'9') return 0;
        value = value * 10 + (c - U'0');
    }
    return value;
}

}  // namespace

PositionParts SplitPosition(int32_t v, bool is_longitude) {
    PositionParts p;
    // Zero is N as a latitude and W as a longitude; with either letter it reads back as 0.
    if (is_longitude)
        p.letter = v > 0 ? 'E' : 'W';
    else
        p.letter = v >= 0 ? 'N' : 'S';
    // In 64 bits: the lowest 32-bit value has no positive twin.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(v));
    p.degrees = magnitude / kPerDegree;
    const int64_t rest = magnitude % kPerDegree;
    p.minutes = static_cast<int>(rest / kPerMinute);
    // A rest of 412345 leaves 2345 after the minutes, split into 23 and 45.
    p.decimals_high = static_cast<int>(rest % kPerMinute / 100);
    p.decimals_low = static_cast<int>(rest % 100);
    return p;
}

std::string FormatLatitude(int32_t v, bool for_editor) {
    return FormatPosition(v, false, for_editor);
}

std::string FormatLongitude(int32_t v, bool for_editor) {
    return FormatPosition(v, true, for_editor);
}

bool ParsePosition(int32_t* v, std::string_view text, bool is_longitude) {
    // The layout is counted in characters, and the degree mark can take more than one UTF-8 byte,
    // so the text is widened first.
    const std::u32string chars =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU32String();
    if (chars.size() != kEditorTextLength) return false;
    const std::u32string_view view(chars);
    // The numbers lie at 0 to 2, 4 to 5 and 7 to 10, the letter at 12; the separators are not
    // checked. Minutes above 59 carry over: 10 degrees 75 minutes give 6750000, which is shown as
    // 11 degrees 15 minutes.
    const int64_t degrees = PartNumber(view.substr(0, 3));
    const int64_t minutes = PartNumber(view.substr(4, 2));
    const int64_t decimals = PartNumber(view.substr(7, 4));
    const char32_t letter = view[12];
    // At most 999 degrees, 99 minutes and 9999: always within 32 bits.
    int64_t value = degrees * kPerDegree + minutes * kPerMinute + decimals;
    if (is_longitude ? letter == U'W' : letter != U'N') value = -value;
    *v = static_cast<int32_t>(value);
    return true;
}

int EditPosition(cmcCellCapsule& capsule, int32_t* v, bool is_longitude, int* out) {
    int result = 0;
    if (capsule.Mode == kModePick && ParsePosition(v, capsule.InputText, is_longitude)) result = 1;

    const int key = capsule.Key;
    const bool opens = key == kKeySpace || key == kKeyBack || key == kKeyEnter || IsDigitKey(key);
    // The pop-up editor needs the grid as its owner.
    if (HasGrid(capsule) && opens) {
        const std::string editor_text = is_longitude ? FormatLongitude(*v, true) : FormatLatitude(*v, true);
        TheCellUiPort().OpenPositionEditor(capsule, editor_text,
                                           is_longitude ? kLongitudeEditorKind : kLatitudeEditorKind);
        SetOutFlag(out, 1);
    }

    ShowValueText(capsule, is_longitude ? FormatLongitude(*v, false) : FormatLatitude(*v, false));
    if (!HasGrid(capsule)) return result;

    // The local `key` was taken earlier, so the test below still sees the real key, while later
    // readers of the capsule find Enter.
    if (key == kKeySpace || key == kKeyBack) capsule.Key = kKeyEnter;
    const bool hex_digit = IsDigitKey(key) || (key >= 'a' && key <= 'f') || (key >= 'A' && key <= 'F');
    if (hex_digit) {
        // Puts the caret at the end of the text shown just above, so it has to follow that
        // display. The position is counted in characters, not bytes.
        capsule.SelStart = TextCharCount(capsule.Text);
        capsule.SelLength = 0;
    }
    return result;
}
