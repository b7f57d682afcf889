#include "cells/editref.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/celluiport.h"
#include "cells/cellvocab.h"
#include "cells/editint.h"
#include "cells/editname.h"
#include "cells/editsupport.h"
#include "common/bitutil.h"
#include "common/cmcEeprom.h"
#include "common/cmcGLang.h"
#include "common/cmcGTex.h"
#include "image/callrefs.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/radiotext.h"

// ---- IDs ----

namespace {

constexpr int kIdPlaces = 9;  // typed places; the first two are not stored
constexpr int kWildcard = 10;

// Whether the typed places keep the wildcard rules: a '*' may first stand on place 2 or 3 (and
// then anywhere after it) or on places 5..8 (0 and 1 are not stored); a first '*' on place 4
// is refused, and after a '*' on place 2 no digit may be typed.
bool KeepsWildcardRules(const std::string& places) {
    const bool star_at_2 = places[2] == '*';
    const bool star_at_2_or_3 = star_at_2 || places[3] == '*';
    if (places[4] == '*' && !star_at_2_or_3) return false;
    if (star_at_2) {
        for (int i = 3; i < kIdPlaces; ++i)
            if (places[i] != '*') return false;
    }
    return true;
}

}  // namespace

int EditIdString(cmcCellCapsule& capsule, uint8_t* id, const uint8_t* low, const uint8_t* high, bool no_wildcards) {
    if (capsule.Mode != kModeTyped) return 0;
    capsule.InputText = FilterDigitsText(capsule.InputText, "*");
    if (capsule.InputText.empty()) return 0;

    std::string places = capsule.InputText;
    if (places.size() < kIdPlaces) places.insert(0, kIdPlaces - places.size(), '0');
    places.resize(kIdPlaces);

    const bool has_star = places.find('*') != std::string::npos;
    if (has_star && (no_wildcards || !KeepsWildcardRules(places))) return 0;

    std::array<uint8_t, 5> buffer{};
    bool after_star = false;
    for (int i = 0; i < kIdPlaces; ++i) {
        after_star = after_star || places[i] == '*';
        SetNibble(buffer.data(), i, after_star ? kWildcard : places[i] - '0');
    }
    if (!has_star) ClampBytesToRange(buffer.data(), low, high, static_cast<int>(buffer.size()));
    std::memcpy(id, buffer.data() + 1, 4);
    return 1;
}

// ---- Call-list references ----

namespace {

enum class RefGroup { Nxdn, Dpmr, Plain };

RefGroup GroupOf(std::string_view kind) {
    if (kind == "NXDNConv" || kind == "NXDNSingle" || kind == "NXDNMulti") return RefGroup::Nxdn;
    if (kind == "dPMR" || kind == "dPMR_Ind" || kind == "dPMR_Tg") return RefGroup::Dpmr;
    return RefGroup::Plain;
}

bool PassesThroughOff(std::string_view kind) { return kind == "2T_OFF" || kind == "5T" || kind == "MSK"; }

// The word off, read from the typed digits and the letters o and f.
bool IsTypedOff(const std::string& text) { return BeginsWithOff(FilterDigitsText(text, "ofOF")); }

// The integer part of a text of digits and points (the part before the first point).
int64_t IntegerPart(const std::string& text) {
    int64_t v = 0;
    for (char c : text) {
        if (c == '.') break;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The value a chooser pick stands for, or none. The rows of the call-list choosers are option
// cells of the zero-based kind (entry index, CallListRefOff for the row of no entry); a
// one-based reference takes their entry number. The dPMR lists count only the entries usable
// for them: their n-th row names the n-th such entry, and a row past them names none.
bool PickedValue(const cmcCellCapsule& capsule, std::string_view kind, bool zero_based, int count,
                 int32_t* value) {
    const cmcCellCapsule* answer = capsule.Answer;
    if (answer == nullptr || answer->Cell == nullptr) return false;
    const int cell_id = static_cast<int>(answer->Cell->CellId);
    int i = answer->Cell->Index;
    if (cell_id == cells::Flex_CallList_ChNo) {
        if (!zero_based) i = i == CallListRefOff ? 0 : i + 1;
    } else if (cell_id == cells::Flex_CallList_ChNo_1Base) {
        if (zero_based) i = i == 0 ? CallListRefOff : i - 1;
    } else {
        return false;
    }
    if (GroupOf(kind) == RefGroup::Dpmr) {
        // The finders take the row number: a one-based reference picks row i - 1.
        const int row = zero_based ? i : i - 1;
        int found = count;
        if (kind == "dPMR_Ind")
            found = FindCallListInd(row);
        else if (kind == "dPMR_Tg")
            found = FindCallListTg(row);
        else
            found = FindCallListAny(row);
        if (row < 0 || found < 0 || found >= count) return false;
        i = zero_based ? found : found + 1;
    }
    // A row that names no entry (the one row a chooser of an empty list keeps) changes nothing.
    const bool names_entry = zero_based ? (i >= 0 && i < count) || i == CallListRefOff : i >= 0 && i <= count;
    if (!names_entry) return false;
    *value = i;
    return true;
}

std::string ReferenceText(cmcEeprom& image, std::string_view kind, int32_t value, bool zero_based, int count) {
    if (zero_based && value == CallListRefOff) return "";
    const int32_t number = zero_based ? value + 1 : value;
    std::string text = std::to_string(number);
    const RefGroup group = GroupOf(kind);
    if (kind != "All" && group != RefGroup::Dpmr) return text;
    text += ": ";
    const int entry = number - 1;
    if (entry < 0 || entry >= count) return text;
    if (group == RefGroup::Dpmr) {
        datCh record(&image);
        const bool both_off = IsCallListId1Filtered(entry, record, nullptr, nullptr, 3) &&
                              IsCallListId2Filtered(entry, record, nullptr, nullptr, nullptr, 3);
        if (both_off) return text + LookupText("GI_AppInd_TimerOff", 0);
    }
    return text + CallListEntryName(image, entry);
}

}  // namespace

std::string CallListEntryName(cmcEeprom& image, int index) {
    if (index < 0 || index >= ImageCallListCount(image)) return "";
    datCh record(&image);
    record.Decode(kKindCallList, index);
    const auto end = std::find(record.Name.begin(), record.Name.end(), 0);
    const int n = static_cast<int>(end - record.Name.begin());
    std::string name = DecodeDottedText(record.Name.data(), n);
    MaskInvalidChars(name, name.size());
    return name;
}

int EditCallListRef(cmcCellCapsule& capsule, cmcEeprom& image, std::string_view kind, int32_t* value,
                    bool zero_based, int* out) {
    const int count = ImageCallListCount(image);
    const int min = 0;
    const int max = zero_based ? count - 1 : count;
    const bool empty_list = max < min;
    const RefGroup group = GroupOf(kind);
    const bool off_allowed = group == RefGroup::Plain;
    const int32_t before = *value;
    bool changed = false;

    const int key = capsule.Key;
    if (capsule.Mode == kModePick && key != kKeySpace && key != kKeyBack) {
        changed = PickedValue(capsule, kind, zero_based, count, value);
    } else if (capsule.Mode == kModeTyped) {
        std::string number = FilterDigitsText(capsule.InputText, ".");
        if (number.size() > 9) number.resize(9);
        const int64_t v = IntegerPart(number) - (zero_based ? 1 : 0);
        if (!number.empty() && !empty_list) {
            *value = static_cast<int32_t>(std::clamp<int64_t>(v, min, max));
            changed = true;
        }
        if (off_allowed) {
            const bool typed_off = IsTypedOff(capsule.InputText);
            if (typed_off) {
                *value = 0;
                changed = true;
            }
            // Zero-based: 0 or the off word typed names no entry (also in an empty list).
            if ((changed || !number.empty()) && v == -1) {
                *value = CallListRefOff;
                changed = true;
            }
        }
    }

    const std::string text = ReferenceText(image, kind, *value, zero_based, count);
    ShowValueText(capsule, text);
    if (!HasGrid(capsule) || changed) return changed ? 1 : 0;

    const int c = KeyChar(key);
    if (key == kKeySpace || key == kKeyBack) {
        if (empty_list) return 0;
        const bool forward = key == kKeySpace;
        if (zero_based && PassesThroughOff(kind) &&
            ((forward && *value == max) || (!forward && *value == min) || *value == CallListRefOff)) {
            if (*value == CallListRefOff)
                *value = forward ? min : max;
            else
                *value = CallListRefOff;
        } else {
            EditWrappedInt(capsule, value, min, max, 0, 1, text, false, false, out);
        }
        ShowValueText(capsule, ReferenceText(image, kind, *value, zero_based, count));
        return *value != before ? 1 : 0;
    }
    if (key == kKeyEnter) {
        TheCellUiPort().OpenOptionChooser(capsule, zero_based ? cells::Flex_CallList_ChNo : cells::Flex_CallList_ChNo_1Base,
                                          *value, "GI_Sheet_Sel_CallList_" + std::string(kind));
        SetOutFlag(out, 1);
    } else if (IsDigitKey(c) || (off_allowed && (c == 'o' || c == 'O'))) {
        BeginEditWithChar(capsule, c, out);
    }
    return 0;
}

int EditCallListRefOrOff(cmcCellCapsule& capsule, cmcEeprom& image, std::string_view kind, int32_t* value,
                         int* out) {
    const int c = KeyChar(capsule.Key);
    if (IsDigitKey(c) || c == 'o' || c == 'O') {
        std::array<uint8_t, 10> scratch{};
        EditPrintableName(capsule, scratch.data(), static_cast<int>(scratch.size()), out);
        return 0;
    }
    const int result = EditCallListRef(capsule, image, kind, value, false, out);
    ShowValueText(capsule, *value == 0 ? TheGLang().LookupLgKey("LG_OFF") : std::to_string(*value));
    return result;
}

int EditCallListRefAlt(cmcCellCapsule& capsule, cmcEeprom& image, std::string_view kind, int32_t* value,
                       int* out) {
    return EditCallListRef(capsule, image, kind, value, true, out);
}
