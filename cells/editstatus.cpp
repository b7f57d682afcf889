/*
 * Edits a cell that holds a digital status number, and reads or changes the use field of the
 * status records behind it. The selection editor takes typed text or a chooser's pick first, then
 * sets the display text, then acts on grid keys, asking the image which entries may be chosen.
 * Status numbers count from 1 and records from 0, so the helpers subtract 1 at each Decode. The
 * editor itself stores no record; it changes the caller's value and answers 1 to have it stored.
 */
#include "cells/editstatus.h"

#include <cctype>
#include <string>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/celluiport.h"
#include "cells/editsupport.h"
#include "common/cmcGTex.h"
#include "common/fatal.h"
#include "common/textutil.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/listops.h"

namespace {

constexpr int kCapacity = 100;

struct SelectionType {
    const char* letter;    // the row chooser's block letter
    const char* lead_key;  // the text of the lead item (value 0)
};

const SelectionType& TypeOf(int selection_type) {
    static const SelectionType kTypes[] = {
        {"U", "GI_StatusList_Disable"},
        {"u", "GI_StatusList_Disable"},
        {"T", "GI_StatusList_LastStatus"},
        {"t", "GI_StatusList_Disable"},
    };
    if (selection_type < 0 || selection_type > 3)
        FatalDefect("EditStatusSelection: selection type " + std::to_string(selection_type));
    return kTypes[selection_type];
}

// The use field of entry `number` (1..100).
int UseOf(const cmcEeprom& image, int number) {
    // Decoding only reads the bound image.
    datCh rec(const_cast<cmcEeprom*>(&image));
    rec.Decode(kKindDigStatus, number - 1);
    return rec.DsTxOff;
}

// Value 0 and numbers outside the list answer false before any record is decoded, so the lead item
// never counts as a special entry. Any nonzero use is special, even one that DigStatusUse does not
// name.
bool HasSpecialUse(const cmcEeprom& image, int number) {
    return number >= 1 && number <= kCapacity && UseOf(image, number) != kDigStatusUseNone;
}

// Whether a step may stop at position p.
bool IsSelectable(const cmcEeprom& image, int selection_type, int p) {
    return !IsDigStatusBlockedForUse(image, selection_type, p) && !HasSpecialUse(image, p);
}

}  // namespace

int GetStatusListCapacity() { return kCapacity; }

// Decodes the records in ascending order, so the lowest number wins when several entries share a
// use.
int FindDigStatusByUse(const cmcEeprom& image, int use) {
    for (int number = 1; number <= kCapacity; ++number)
        if (UseOf(image, number) == use) return number;
    return 0;
}

void SetDigStatusUse(cmcEeprom& image, int number, int use) {
    if (number < 1 || number > kCapacity) return;
    datCh rec(&image);
    // Decoded before the change, so that storing the record writes its other fields back as they
    // were.
    rec.Decode(kKindDigStatus, number - 1);
    rec.DsTxOff = use;
    rec.StoreAndReload();
}

// The index counts from 0, unlike the number SetDigStatusUse takes: entry 1 is index 0.
void SwapDigStatusSavedFields(int use, int index) {
    if (index < 0 || index >= kCapacity) return;
    switch (use) {
        case kDigStatusUseAmbienceListening: SwapDigStatusSavedFieldsAmbienceListening(index); break;
        case kDigStatusUseStun: SwapDigStatusSavedFieldsStun(index); break;
        case kDigStatusUseKill: SwapDigStatusSavedFieldsKill(index); break;
        case kDigStatusUseRevive: SwapDigStatusSavedFieldsRevive(index); break;
        default: break;
    }
}

int EditStatusSelection(cmcCellCapsule& capsule, std::string_view key, int option_cell_id, int32_t* value,
                        const cmcEeprom& image, int selection_type, int* out) {
    const SelectionType& type = TypeOf(selection_type);
    int result = 0;
    if (capsule.Mode == kModeTyped && IsOutFlagClear(out)) {
        std::string typed = capsule.InputText;
        TrimBlanks(typed);
        for (char& c : typed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The text is upper case by now, so "of" in any case is enough. Another text that begins
        // with O, such as "O5", commits nothing.
        if (typed.size() >= 2 && typed[0] == 'O' && typed[1] == 'F') {
            *value = 0;
            result = 1;
        } else if (!typed.empty() && typed[0] != 'O' && HasDigit(typed)) {
            // The leading number, truncated; a number outside the list, or an entry serving a
            // special use, commits nothing; an entry blocked for the type keeps the value.
            const int n = LeadingNumber(typed);
            if (n == 0) {
                *value = 0;
                result = 1;
            } else if (n >= 1 && n <= kCapacity && !HasSpecialUse(image, n)) {
                if (!IsDigStatusBlockedForUse(image, selection_type, n)) *value = n;
                result = 1;
            }
        }
    }

    if (capsule.Answer != nullptr) {
        if (capsule.Mode == kModePick && IsAnswerOf(capsule, option_cell_id)) {
            // The picked index is a position among the entries offered for this selection type,
            // not a status number, so it is converted first.
            const int picked = FindDigStatus(capsule.Answer->Cell->Index, selection_type);
            // Pick 0 is the lead item and needs no check; an entry with a special use leaves the
            // value and the answer alone.
            if (picked == 0 || !HasSpecialUse(image, picked)) {
                *value = picked;
                result = 1;
            }
        }
    } else {
        capsule.Text = *value == 0 ? LookupText(type.lead_key) : std::to_string(*value);
    }
    if (!HasGrid(capsule)) return result;

    const int pressed = capsule.Key;
    // Space gives no character, because KeyChar starts at 33, and so reaches the stepping branch
    // below.
    const int c = KeyChar(pressed);
    if (IsDigitKey(c) || c == 'o' || c == 'O') {
        BeginEditWithChar(capsule, c, out);
    } else if (pressed == kKeySpace || pressed == kKeyBack) {
        // Wraps over 0..100; stops where a step may stop, or back at the start (a start
        // outside the list stops after one round, at the position it reached).
        const int step = pressed == kKeySpace ? 1 : -1;
        const int start = *value;
        int p = start;
        // 0..100 are 101 positions and the loop allows 101 steps, so a start inside the list gets
        // back to itself when nothing else may be chosen. Space at 100 gives 101 and wraps to 0;
        // Backspace at 0 gives -1 and wraps to 100.
        for (int tries = 0; tries <= kCapacity; ++tries) {
            p += step;
            if (p > kCapacity) p = 0;
            if (p < 0) p = kCapacity;
            if (p == start || IsSelectable(image, selection_type, p)) break;
        }
        *value = p;
        result = 1;
    } else if (pressed == kKeyEnter) {
        // The chooser gets a position counted for the selection type, the counterpart of the
        // conversion made when a pick comes back.
        TheCellUiPort().OpenRowChooser(capsule, option_cell_id, CountDigStatusForSel(*value, selection_type),
                                       std::string(key), type.letter);
        SetOutFlag(out, 1);
    }
    return result;
}
