/*
 * Supplies the common steps of the value editors: testing picks and keys, parsing typed text,
 * setting the display text with its selection, and asking the user. The functions keep no changing
 * state of their own; results travel through the capsule, the caller's pointers and the out flag.
 * Display text has to be set before BeginEditWhole, which works on the text already in the
 * capsule. MakeCellReadOnly and the list-growing functions belong before an editor: the first
 * takes the key away from it, the others see to it that the row exists.
 */
#include "cells/editsupport.h"

#include <algorithm>

#include "cells/cellcanvas.h"
#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/cellsupport.h"
#include "cells/cellvocab.h"
#include "common/appmessage.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "common/fontcolor.h"
#include "common/indEnviron.h"
#include "common/textutil.h"
#include "image/callrefs.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/pack.h"

// ---- Shared conventions ----

void SetOutFlag(int* out, int value) {
    if (out != nullptr) *out = value;
}

bool HasGrid(const cmcCellCapsule& capsule) { return !capsule.Grid.isNull(); }

int TextCharCount(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte
        // letter such as C3 A9 counts as one character.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void ShowValueText(cmcCellCapsule& capsule, std::string text) {
    capsule.Text = std::move(text);
    capsule.SelStart = 0;
    // Counted from capsule.Text, because the parameter has been moved from.
    capsule.SelLength = TextCharCount(capsule.Text);
}

void BeginEditWhole(cmcCellCapsule& capsule, int* out) {
    // Trimmed before the count, or the selection would be longer than the text.
    TrimBlanks(capsule.Text);
    capsule.SelStart = 0;
    capsule.SelLength = TextCharCount(capsule.Text);
    SetOutFlag(out, 2);
}

void BeginEditWithChar(cmcCellCapsule& capsule, int key, int* out) {
    capsule.Text = std::string(1, static_cast<char>(key));
    capsule.SelStart = 1;
    capsule.SelLength = 0;
    SetOutFlag(out, 2);
}

// A true answer also means that Answer and its Cell are not null, so callers may follow both
// pointers. The mode is left for the caller to check.
bool IsAnswerOf(const cmcCellCapsule& capsule, int option_cell_id) {
    return capsule.Answer != nullptr && capsule.Answer->Cell != nullptr &&
           static_cast<int>(capsule.Answer->Cell->CellId) == option_cell_id;
}

bool IsOutFlagClear(const int* out) { return out == nullptr || *out == 0; }

bool BeginsWithOff(std::string_view text) {
    return text.size() >= 2 && (text[0] == 'o' || text[0] == 'O') && (text[1] == 'f' || text[1] == 'F');
}

// The index is taken over without a range check; on answer 0 the value is untouched.
int AcceptPick(const cmcCellCapsule& capsule, int option_cell_id, int32_t* value) {
    const cmcCellCapsule* answer = capsule.Answer;
    if (capsule.Mode != kModePick || answer == nullptr || answer->Cell == nullptr) return 0;
    if (static_cast<int>(answer->Cell->CellId) != option_cell_id) return 0;
    *value = answer->Cell->Index;
    return 1;
}

// Starts at 33 rather than 32, so Space remains a command key and never begins a text.
int KeyChar(int key) { return key >= 33 && key <= 126 ? key : 0; }

bool IsDigitKey(int key) { return key >= '0' && key <= '9'; }

bool HasDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool HasDigitOrPoint(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::optional<int32_t> ReadEditorNumber(std::string_view text, int32_t max) {
    std::string digits(text);
    TrimBlanks(digits);
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit, so the value is at most max before the next multiplication and
        // a long digit string cannot overflow. With max 65535, "65536" is refused at its last
        // digit.
        if (value > max) return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// When lo is above hi, lo wins, because the upper limit is applied first.
int ClampToRange(int lo, int hi, int32_t* value) {
    const int32_t before = *value;
    *value = std::max(lo, std::min(*value, hi));
    return *value != before ? 1 : 0;
}

// ---- Typed texts ----

std::string& FilterDigits(std::string& text, std::string_view allowed) {
    std::erase_if(text, [allowed](char c) {
        return !(c >= '0' && c <= '9') && allowed.find(c) == std::string_view::npos;
    });
    return text;
}

std::string FilterDigitsText(std::string_view text, std::string_view allowed) {
    std::string copy(text);
    return FilterDigits(copy, allowed);
}

// ---- Boxes and looks ----

QWidget* FrontmostProgramWindow() {
    indEnviron* env = Environ();
    if (env == nullptr) return nullptr;
    if (QWidget* repeater = env->View.RepeaterWindowForm) return repeater;
    return env->View.ModelImageWindowForm;
}

int AskOkCancel(std::string_view key) {
    QWidget* owner = FrontmostProgramWindow();
    const std::string text = LookupTextBlock(key);
    const std::string caption = LookupText("GI_Sys_AppTitle", 0);
    const uint32_t flags = mb::kOkCancel | mb::kIconWarning | mb::kTopmost;
    return owner != nullptr ? ShowOwnedMessage(owner, text, caption, flags) : ShowAppMessage(text, caption, flags);
}

void MakeCellReadOnly(cmcCellCapsule* capsule, int skip) {
    if (capsule == nullptr || skip != 0) return;
    if (capsule->Canvas != nullptr) capsule->Canvas->SetFontColor(clOlive);
    // Without a key an editor only shows its value. Typed text and picks depend on Mode, which
    // stays as it is.
    capsule->Key = kKeyNone;
}

// ---- Growing a list from the row after its last entry ----

namespace {

constexpr int kMaxCallListEntries = 500;

void ShowListFull() {
    ShowAppMessage(LookupText("GI_AppMess_ChErr_Overflow", 0), LookupText("GI_Sys_AppTitle", 0),
                   mb::kOk | mb::kIconError | mb::kTopmost);
}

// The shared steps: `count` and `capacity` of the list, `grow` sends the list's event and
// `after` runs on the grown entry before it is stored.
template <class Count, class Grow, class After>
void GrowForRow(int* skip, int* keep, datCh& record, cmcEeprom& image, bool is_edit_key, int row, int capacity,
                Count count, Grow grow, After after) {
    *skip = 0;
    *keep = 1;
    // Kept so that the count taken after the event can prove that the list really grew.
    const int before = count();
    // An existing row, or a key that does not edit, leaves with skip 0 and keep 1, so the editor
    // runs as usual.
    if (!is_edit_key || (row < before && before != 0)) return;
    if (before >= capacity) {
        ShowListFull();
        *skip = 1;
        return;
    }
    // The event's handler does the growing; the count is then asked again instead of assumed. With
    // 3 entries before and 4 after, row 3 passes and row 5 is skipped.
    grow();
    // Only the row right after the last entry can be added; nothing is stored into a row the
    // list did not grow to.
    if (count() <= before || row >= count()) {
        *skip = 1;
        return;
    }
    // The record was read before the list grew, so it is read again before it is changed and
    // stored.
    record.Reload();
    *keep = 0;
    // Runs between reload and store: earlier its change would be lost, later it would not be
    // stored.
    after(record);
    record.StoreAndReload();
    // Packed last, so that the image already holds the stored entry.
    pack::PackImage(image, pack::HostPackContext());
}

}  // namespace

void GrowCallListForRow(int* skip, int* keep, cmcCellCapsule*, datCh& record, cmcEeprom& image, bool is_edit_key,
                        int list_kind, int row) {
    const ChKind kind = static_cast<ChKind>(list_kind);
    GrowForRow(
        skip, keep, record, image, is_edit_key, row, kMaxCallListEntries,
        [kind] { return std::min(GetListCount(kind), kMaxCallListEntries); },
        [row] { TheEvMan().Send(ev::InsertCallListEntry, 0, row); }, [](datCh& r) { r.Sel = 0; });
}

// A kind whose capacity is 0 or less counts as a list of at most 0 entries, so an edit key there
// ends at the full-list box instead of sending the event.
void GrowProfileListForRow(int* skip, int* keep, cmcCellCapsule*, datCh& record, cmcEeprom& image,
                           bool is_edit_key, int list_kind, int row) {
    const ChKind kind = static_cast<ChKind>(list_kind);
    GrowForRow(
        skip, keep, record, image, is_edit_key, row, ProfileCapacity(kind),
        [kind] { return std::min(GetProfileCount(kind), std::max(ProfileCapacity(kind), 0)); },
        [kind, row] { TheEvMan().Send(ev::InsertProfileEntry, kind, row); }, [](datCh&) {});
}

// ---- Digit strings ----

int EditDigitString(cmcCellCapsule& capsule, int32_t* digits, int n, bool hex, int* out) {
    static constexpr char kDigitChars[] = "0123456789ABCDEF";
    int result = 0;
    if (capsule.Mode == kModeTyped) {
        std::string text = FilterDigitsText(capsule.InputText, hex ? "abcdefABCDEF" : "");
        // Short input is filled from the left: with n = 4, "1a" in hexadecimal becomes "001a" and
        // gives the digits 0, 0, 1, 10.
        if (static_cast<int>(text.size()) < n) text.insert(0, n - text.size(), '0');
        // Long input keeps its first n characters: with n = 4, "12345" becomes 1234.
        text.resize(n);
        for (int i = 0; i < n; ++i) {
            const char c = text[i];
            // Clearing bit 0x20 turns a lower-case letter into upper case: 'b' becomes 'B', and
            // 'B' - 'A' + 10 is 11.
            digits[i] = c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10;
        }
        result = 1;
    }
    std::string shown;
    // The mask keeps the table index within 0..15 whatever the caller's digit holds; the digit
    // itself is not changed.
    for (int i = 0; i < n; ++i) shown += kDigitChars[digits[i] & 15];
    ShowValueText(capsule, shown);
    if (!HasGrid(capsule)) return result;

    const int key = capsule.Key;
    const int c = KeyChar(key);
    const bool hex_letter = hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    // A digit string has no neighbouring value to step to, so Space and Backspace begin editing
    // just as Enter does.
    if (key == kKeySpace || key == kKeyBack || key == kKeyEnter) {
        BeginEditWhole(capsule, out);
    } else if (IsDigitKey(c) || hex_letter) {
        BeginEditWithChar(capsule, c, out);
    }
    return result;
}

// ---- Fixed answers ----

bool IsConvTrunkMode() { return false; }
bool IsPrintEnabled() { return true; }

// ---- Following the focused memory channel ----

void PostChannelProfileFollow(const cmcCellCapsule& capsule, const datCh& record, int index, int cell_id) {
    // Only the current cell sends the event, so other rows cannot move the profile sheet while
    // they are handled.
    if (!capsule.IsCurrent) return;
    // A cell id given by the caller is used as it is, without the bank and in-use checks below.
    if (cell_id == 0) {
        // The index counts from 0 and the bank lookup takes a number from 1. The first bank type
        // that matches decides alone: if its in-use field is 0, the later branches are not tried
        // and nothing is sent.
        const int bank = BankOfChannelNumber(index + 1);
        if (IsVEXABank(bank)) {
            if (record.VexaTrkUse != 0) cell_id = cells::CL_DigiProSst_ProfListSel;
        } else if (IsBankTypeF(bank)) {
            if (record.VexaTrkUse != 0) cell_id = cells::CL_DigiProMst_ProfListSel;
        } else if (IsRptBank(bank)) {
            if (record.GrpRxId != 0) cell_id = cells::CL_AnaPro_ComListSel;
        } else if (record.InUse != 0) {
            if (record.SigType >= 2) {
                // Without this model option cell_id stays 0, so a channel with SigType 2 or above
                // sends nothing.
                if (cells::CurrentModelOptions().OptNxdnConv) cell_id = cells::CL_DigiProConv_ProfListSel;
            } else {
                cell_id = cells::CL_AnaPro_SigListSel;
            }
        }
        if (cell_id == 0) return;
    }
    TheEvMan().Send(ev::ShowProfileSheet, record.AnaSig, cell_id);
}
