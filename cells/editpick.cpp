/*
 * Edits values chosen from option lists, and reads such lists for their indexes. The general path
 * is EditListPick: an answer from the chooser goes to AcceptPick; otherwise ShowAndStep shows the
 * option, steps the value or opens the chooser, whose pick comes back in a later call. The short
 * forms only adapt ids and field widths, while other editors put typed entry before that path or
 * replace it with their own handling. ForEachOptionLine reads the option lines both for typed
 * numbers and for the index functions.
 */
#include "cells/editpick.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/cellsupport.h"
#include "cells/celluiport.h"
#include "cells/cellvocab.h"
#include "cells/editsupport.h"
#include "cells/fcache.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/textutil.h"
#include "image/imageops.h"

namespace {

constexpr int kFlex0 = cells::Flex0;
constexpr int kFlexMark = cells::FlexMark;

int Direction(int key) { return key == kKeySpace ? 1 : key == kKeyBack ? -1 : 0; }

bool IsOffLetter(int c) { return c == 'o' || c == 'O'; }

// Steps 2..6 of the pick editors: the option text, then Space/Backspace and Enter in a grid.
int ShowAndStep(cmcCellCapsule& capsule, std::string_view key, int option_cell_id, int32_t* value, int start,
                int* out) {
    capsule.Text = TheFCache().OptionText(key, option_cell_id, *value);
    if (!HasGrid(capsule)) return 0;
    if (const int direction = Direction(capsule.Key)) {
        // The step goes into a copy, so a refused step leaves *value untouched and answers 0.
        int next = *value;
        if (!TheFCache().StepValue(key, option_cell_id, *value, direction, next)) return 0;
        *value = next;
        return 1;
    }
    if (capsule.Key == kKeyEnter) {
        TheCellUiPort().OpenOptionChooser(capsule, option_cell_id, start, std::string(key));
        SetOutFlag(out, 1);
    }
    return 0;
}

// The leading real number of a text (blanks skipped, an optional sign); 0 when there is none.
// Independent of the locale.
double LeadingReal(std::string_view text) {
    // from_chars takes neither leading blanks nor a plus sign, so both are skipped first. It stops
    // at the first character that does not fit: " +12.5 kHz" gives 12.5.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    double x = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), x);
    // from_chars also accepts "inf" and "nan"; isfinite turns them into 0, so the distances taken
    // from the result stay comparable.
    return r.ec == std::errc() && std::isfinite(x) ? x : 0.0;
}

// Calls `each` for every line of the key's "%s_Cells" entry before the first line that begins
// with '#', with the option cells of the id on it, in their order. The loop counters are zeroed
// once for the whole list, as the option cache reads it.
void ForEachOptionLine(std::string_view key, int option_cell_id,
                       const std::function<void(const std::vector<cmcCellObj>&)>& each) {
    const std::string cells_key = std::string(key) + "_Cells";
    CellLoopCounters counters{};
    // Only a line beginning with '#' ends the loop, so a list must have one. An empty line does
    // not end it and reaches `each` with no options.
    for (int n = 0;; ++n) {
        const std::string line = LookupText(cells_key, n);
        if (!line.empty() && line[0] == '#') return;
        std::vector<cmcCellObj> options;
        std::string_view text = line;
        while (!text.empty()) {
            cmcCellObj cell;
            text = ParseCellDefinition(cell, text, &counters, nullptr);
            if (static_cast<int>(cell.CellId) == option_cell_id) options.push_back(std::move(cell));
        }
        each(options);
    }
}

// Pairs the number a user would type with the value to store for it. The two can differ: a
// numbered list stores 4 for a typed 5.
struct TypedEntry {
    double number = 0;
    int value = 0;
};

// The entries a typed number is matched against: the numbers 1..N of a numbered ID list, else
// every option of the list, line by line, its text read as a number.
std::vector<TypedEntry> TypedEntries(std::string_view key, int option_cell_id) {
    std::vector<TypedEntry> entries;
    if (cells::IsNumberedListKey(key)) {
        const int n = std::clamp(cells::NumberedListCount(key), 0, cmcFCache::kNumberedOptions);
        for (int v = 0; v < n; ++v) entries.push_back({static_cast<double>(v + 1), v});
        return entries;
    }
    ForEachOptionLine(key, option_cell_id, [&](const std::vector<cmcCellObj>& options) {
        // An option text without a number reads as 0, so a typed 0 or "OFF" finds an entry such as
        // "Off".
        for (const cmcCellObj& cell : options)
            entries.push_back({LeadingReal(cell.Name ? *cell.Name : cell.GetCaption()), cell.Index});
    });
    return entries;
}

}  // namespace

// ---- The generic pick editor ----

int EditListPick(cmcCellCapsule& capsule, std::string_view key, int option_cell_id, int32_t* value, int start,
                 int* out) {
    // Any answer, even one of another list, keeps the call from reaching the key handling.
    // EditListPickShown tests the id first, for cells that must carry on.
    if (capsule.Answer != nullptr) return AcceptPick(capsule, option_cell_id, value);
    return ShowAndStep(capsule, key, option_cell_id, value, start, out);
}

int EditListPickFlex0(cmcCellCapsule& capsule, std::string_view key, int32_t* value, int* out) {
    return EditListPick(capsule, key, kFlex0, value, *value, out);
}

int EditListPickMark(cmcCellCapsule& capsule, std::string_view key, int32_t* value, int* out) {
    return EditListPick(capsule, key, kFlexMark, value, *value, out);
}

int EditListPickWord(cmcCellCapsule& capsule, std::string_view key, uint16_t* field, int* out) {
    // The pick editor works on 32 bits, so the field goes through a copy and is written back only
    // on a 1. A step is cut like a pick: a new value of 0x0106 is stored as 0x06.
    int32_t v = *field;
    const int result = EditListPick(capsule, key, kFlex0, &v, v, out);
    if (result == 1) *field = static_cast<uint16_t>(v & 0xFF);
    return result;
}

int EditListPickByte(cmcCellCapsule& capsule, std::string_view key, uint8_t* field, int* out) {
    int32_t v = *field;
    const int result = EditListPick(capsule, key, kFlexMark, &v, v, out);
    if (result == 1) *field = static_cast<uint8_t>(v);
    return result;
}

int EditListPickShown(cmcCellCapsule& capsule, std::string_view key, int option_cell_id, int32_t* value, int start,
                      int* out) {
    if (IsAnswerOf(capsule, option_cell_id)) return AcceptPick(capsule, option_cell_id, value);
    return ShowAndStep(capsule, key, option_cell_id, value, start, out);
}

int EditListPickShownFlex0(cmcCellCapsule& capsule, std::string_view key, int32_t* value, int* out) {
    return EditListPickShown(capsule, key, kFlex0, value, *value, out);
}

int EditListPickShownMark(cmcCellCapsule& capsule, std::string_view key, int32_t* value, int* out) {
    return EditListPickShown(capsule, key, kFlexMark, value, *value, out);
}

// ---- Other pick editors ----

int EditRefPick(cmcCellCapsule& capsule, std::string_view key, int option_cell_id, int32_t* value, int list_type,
                const std::string& extra_text, int* out) {
    if (AcceptPick(capsule, option_cell_id, value) == 1) return 1;
    if (HasGrid(capsule) && capsule.Key == kKeyEnter) {
        // The chooser is given a position among the rows of this type, not the value itself, hence
        // the count.
        TheCellUiPort().OpenRowChooser(capsule, option_cell_id, CountCallListOfType(*value, list_type),
                                       std::string(key), extra_text);
        SetOutFlag(out, 1);
    }
    return 0;
}

int EditListTyped(cmcCellCapsule& capsule, std::string_view key, int option_cell_id, int32_t* value, int* out) {
    int result = 0;
    if (capsule.Mode == kModeTyped && IsOutFlagClear(out)) {
        std::string typed = capsule.InputText;
        TrimBlanks(typed);
        for (char& c : typed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // "OFF" reads as 0; any other text beginning with 'O', and a text without a digit,
        // commit nothing.
        const bool off = BeginsWithOff(typed);
        // The digit test is needed because LeadingReal turns a text without a number into 0, which
        // would then pick an entry.
        if (off || (!typed.empty() && typed[0] != 'O' && HasDigit(typed))) {
            const double x = off ? 0.0 : LeadingReal(typed);
            const std::vector<TypedEntry> entries = TypedEntries(key, option_cell_id);
            double best = std::numeric_limits<double>::infinity();
            for (const TypedEntry& e : entries) {
                const double d = std::fabs(e.number - x);
                // Strictly less keeps the earlier entry on a tie: for 7.5 against 5 and 10 both
                // distances are 2.5, and 5 stays. Starting from infinity lets the first entry in;
                // with no entries the result stays 0.
                if (d < best) {
                    best = d;
                    *value = e.value;
                    result = 1;
                }
            }
        }
    }
    const int c = KeyChar(capsule.Key);
    if (capsule.Mode == kModeDisplay && HasGrid(capsule) && (IsDigitKey(c) || IsOffLetter(c))) {
        BeginEditWithChar(capsule, c, out);
        return result;
    }
    // The plain | runs EditListPick after a commit too, so without an answer the cell shows the
    // option just matched, and a 1 from either side survives.
    return result | EditListPick(capsule, key, option_cell_id, value, *value, out);
}

int EditTrunkSystem(cmcCellCapsule& capsule, int32_t* value, int* out) {
    const int count = TrunkSysRegCount();
    int result = 0;
    bool committed = false;
    if (capsule.Mode == kModeTyped && IsOutFlagClear(out)) {
        const std::string& typed = capsule.InputText;
        if (BeginsWithOff(typed)) {
            *value = 0;
            result = 1;
        } else if (typed.empty() || !IsOffLetter(typed[0])) {
            const bool has_digit = HasDigit(typed);
            // With a count of 20 a typed "35" becomes 20. The inner max keeps the bounds of clamp
            // in order if the count is negative.
            if (has_digit) {
                *value = std::clamp(ParseRoundedNumber(typed), 0, std::max(count, 0));
                result = 1;
            }
        }
        // A commit ends the call right after the display, so a key that came with it neither steps
        // nor opens the list.
        committed = result == 1;
    }
    capsule.Text = *value == 0 ? LookupText("GI_OffChTitle") : std::to_string(*value);
    if (!HasGrid(capsule) || committed) return result;

    const int key = capsule.Key;
    const int c = KeyChar(key);
    if (const int direction = Direction(key)) {
        int32_t v = *value + direction;
        // The cycle is 0 to count, with 0 as none: for a count of 20, Space on 20 gives 0 and
        // Backspace on 0 gives 20. A stored 25 goes to 0 in either direction.
        if (v > count) v = 0;
        if (v < 0) v = count;
        *value = v;
        return 1;
    }
    if (IsDigitKey(c) || IsOffLetter(c)) {
        BeginEditWithChar(capsule, c, out);
        return result;
    }
    return result | EditListPick(capsule, "GI_Sheet_Sel_Trunk_System", cells::Flex_Trunk_SysList, value, *value, out);
}

int EditChannelAttribute(cmcCellCapsule& capsule, std::string_view key, uint16_t* flags, int* out) {
    // Bits 2 and 3 work as a pair: picks 3 and 4 set one and clear the other. Flags of 0x07 show
    // "ABE", 0x0F only "AB".
    constexpr uint16_t kA = 1u << 0, kB = 1u << 1, kE = 1u << 2, kEOff = 1u << 3, kBit5 = 1u << 5;
    int result = 0;
    if (capsule.Answer != nullptr) {
        if (capsule.Mode == kModePick && IsAnswerOf(capsule, kFlex0)) {
            uint16_t f = *flags;
            result = 1;
            // Picks 1 and 2 can only set their bit, 6 flips bit 5, and an index not listed takes
            // the result back to 0, so nothing is stored or posted.
            switch (capsule.Answer->Cell->Index) {
                case 1: f |= kA; break;
                case 2: f |= kB; break;
                case 3: f = static_cast<uint16_t>((f | kE) & ~kEOff); break;
                case 4: f = static_cast<uint16_t>((f & ~kE) | kEOff); break;
                case 6: f ^= kBit5; break;
                default: result = 0; break;
            }
            *flags = f;
        }
    } else {
        std::string letters;
        if (*flags & kA) letters += 'A';
        if (*flags & kB) letters += 'B';
        if ((*flags & kE) && !(*flags & kEOff)) letters += 'E';
        capsule.Text = letters;
        if (HasGrid(capsule) && capsule.Key == kKeyEnter) {
            TheCellUiPort().OpenOptionChooser(capsule, kFlex0, 0, std::string(key));
            SetOutFlag(out, 1);
        }
    }
    if (result == 1) TheEvMan().Post(ev::RefreshTreeIcons, 0, 0);
    return result;
}

void EditBitOnOff(cmcCellCapsule& capsule, uint8_t* bytes, int n, int bit, int* out) {
    if (bit < 0 || n <= 0 || bit / 8 >= n) return;
    uint8_t& byte = bytes[bit / 8];
    // Bit 10 lies in byte 1 under the mask 0x80 >> 2 = 0x20. The function answers nothing, so a
    // caller learns of a change only from the bytes.
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (bit % 8));
    int32_t v = (byte & mask) != 0 ? 1 : 0;
    if (EditListPickFlex0(capsule, "GI_Sheet_Sel_Misc_OnOff", &v, out) == 1)
        byte = static_cast<uint8_t>(v != 0 ? (byte | mask) : (byte & ~mask));
}

// ---- Readers of option lines ----

int HighestOptionIndex(std::string_view key, int option_cell_id) {
    int highest = 0;
    ForEachOptionLine(key, option_cell_id, [&](const std::vector<cmcCellObj>& options) {
        for (const cmcCellObj& cell : options) {
            // Stopping at the first larger index leaves out later cells of the line: with 3 so
            // far, a line of 5 and 9 gives 5.
            if (cell.Index > highest) {
                highest = cell.Index;
                break;
            }
        }
    });
    return highest;
}

int LastLineOptionIndex(std::string_view key, int option_cell_id) {
    int last = 0;
    ForEachOptionLine(key, option_cell_id, [&](const std::vector<cmcCellObj>& options) {
        // Lines without a matching cell keep the earlier result, so such lines at the end do not
        // reset it to 0.
        if (!options.empty()) last = options.front().Index;
    });
    return last;
}
