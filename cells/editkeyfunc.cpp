/*
 * Lets a key cell choose a function code through two levels of lists: the top list mixes
 * stand-alone functions with categories, and an offered category has a list of its own. A pick in
 * the top chooser either stores a code or opens the category's chooser, whose pick arrives in a
 * later call and stores the code. Space and Backspace step without a chooser, in the list the
 * present code belongs to, and go on while they land on a function that is hidden or excluded by
 * the model's options. GetKeyFunctionCategory decides which level a code belongs to.
 */
#include "cells/editkeyfunc.h"

#include <algorithm>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/celluiport.h"
#include "cells/cellvocab.h"
#include "cells/editpick.h"
#include "cells/editsupport.h"
#include "cells/fcache.h"
#include "common/indEnviron.h"
#include "image/document.h"
#include "image/imageops.h"

namespace {

// Bounds both stepping loops, so that a list holding nothing but functions to be skipped cannot
// keep them running.
constexpr int kMaxPasses = 112;
constexpr int kHiddenCodeLimit = 111;  // codes above it are never hidden by the view type

// A category list: the plain set and the emergency set; offered = the top lists of this model
// hold the category (5 and 8..13 hold no function of this model and are not offered).
struct CategoryList {
    int category;
    const char* plain;
    const char* emergency;
    bool offered;
};

// Only category 4 has a different list for the emergency set. A category that
// GetKeyFunctionCategory answers needs an offered row here unless it is a top-level one; otherwise
// stepping from its codes does nothing.
constexpr CategoryList kCategoryLists[] = {
    {3, "GI_Sheet_Sel_Keys_Conv_Scan_Lmr", "GI_Sheet_Sel_Keys_Conv_Scan_Lmr", true},
    {4, "GI_Sheet_Sel_Keys_Conv_Sig_Lmr", "GI_Sheet_Sel_Keys_Conv_Sig_Lmr_ExistEmergency", true},
    {5, "GI_Sheet_Sel_Keys_Conv_Trunk_Lmr", "GI_Sheet_Sel_Keys_Conv_Trunk_Lmr", false},  // not-a-text-key
    {6, "GI_Sheet_Sel_Keys_Conv_Func_Lmr", "GI_Sheet_Sel_Keys_Conv_Func_Lmr", true},
    {7, "GI_Sheet_Sel_Keys_Conv_GPS_Lmr", "GI_Sheet_Sel_Keys_Conv_GPS_Lmr", true},
    {8, "GI_Sheet_Sel_Keys_Conv_Voice_Lmr", "GI_Sheet_Sel_Keys_Conv_Voice_Lmr", false},  // not-a-text-key
    {9, "GI_Sheet_Sel_Keys_Conv_Audio_Lmr", "GI_Sheet_Sel_Keys_Conv_Audio_Lmr", false},  // not-a-text-key
    {10, "GI_Sheet_Sel_Keys_Conv_Bluetooth_Lmr", "GI_Sheet_Sel_Keys_Conv_Bluetooth_Lmr", false},  // not-a-text-key
    {11, "GI_Sheet_Sel_Keys_Conv_Vibration_Lmr", "GI_Sheet_Sel_Keys_Conv_Vibration_Lmr", false},  // not-a-text-key
    {12, "GI_Sheet_Sel_Keys_Conv_Display_Lmr", "GI_Sheet_Sel_Keys_Conv_Display_Lmr", false},  // not-a-text-key
    {13, "GI_Sheet_Sel_Keys_Conv_DualHead_Lmr", "GI_Sheet_Sel_Keys_Conv_DualHead_Lmr", false},  // not-a-text-key
};

// The list of an offered category, else null.
const char* CategoryListOf(int category, bool emergency) {
    for (const CategoryList& list : kCategoryLists)
        if (list.category == category && list.offered) return emergency ? list.emergency : list.plain;
    return nullptr;
}

bool IsIn(int code, std::initializer_list<int> codes) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

// Without a host the answer is 0, and the callers, which compare with 1, then take the Lmr lists.
int CurrentModelType() {
    const DocumentHost* host = GetDocumentHost();
    return host != nullptr ? host->ModelType() : 0;
}

void RequestHelpRefresh() {
    if (indEnviron* env = Environ()) env->View.HelpRefreshPending = 1;
}

bool IsStepKey(int key) { return key == kKeySpace || key == kKeyBack; }

// Code 99 does not count in view type 2, in line with its place in the list of
// IsKeyFunctionHidden.
bool StandsInTopList(int code) {
    return IsTopLevelKeyFunction(GetKeyFunctionCategory(code)) && !(code == 99 && CurrentViewType() == 2);
}

// Steps the top list from v with the key until a function that stands alone there; ends after
// one full cycle of the list. True when such a step happened.
bool StepTopList(cmcCellCapsule& capsule, std::string_view top_list, int category, int32_t* v, int* out) {
    const int32_t start = *v;
    for (int i = 0; i < kMaxPasses; ++i) {
        if (EditListPick(capsule, top_list, cells::Flexkey_Mark, v, category, out) != 1) return false;
        // Category rows are stepped over: should v come to 3, which itself belongs to category 3,
        // the same key is applied again from there.
        if (StandsInTopList(*v)) return true;
        // Back at the start, or after about as many steps as the list has options, no stand-alone
        // function was found. v may have moved by then, so the caller passes a copy and drops it
        // on false.
        if (*v == start || i >= TheFCache().OptionCount(top_list, cells::Flexkey_Mark)) return false;
    }
    return false;
}

int EditKeyFunctionOf(cmcCellCapsule& capsule, uint16_t* code, std::string_view top_list, bool emergency, int* out) {
    if (capsule.Mode == kModePick && capsule.Answer != nullptr && capsule.Answer->Cell != nullptr) {
        const int id = static_cast<int>(capsule.Answer->Cell->CellId);
        const int index = capsule.Answer->Cell->Index;
        // A category row carries the category number as its index. Codes 3, 4, 6 and 7 all belong
        // to category 3 and so fail this test: index 4 goes on to open list 4, while index 80 is
        // stored as a code.
        if (id == cells::Flexkey_Mark && IsTopLevelKeyFunction(GetKeyFunctionCategory(index))) {
            *code = static_cast<uint16_t>(index & 0xFF);
            RequestHelpRefresh();
            return 1;
        }
        if (id == cells::Flexkey_Mark) {
            // A category: its list opens as the second chooser; the code stays until a pick there.
            if (const char* list = CategoryListOf(index, emergency)) {
                TheCellUiPort().OpenOptionChooser(capsule, cells::FlexMark, *code, list);
                SetOutFlag(out, 1);
            }
            // The answer stays 0 because no code has been stored yet; a category without an
            // offered list opens nothing.
            return 0;
        }
        if (id == cells::FlexMark) {
            *code = static_cast<uint16_t>(index & 0xFF);
            RequestHelpRefresh();
            return 1;
        }
        return 0;
    }

    const int key = capsule.Key;
    int result = 0;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        // Looked up afresh on each pass, since the pass before may have changed the code.
        const int category = GetKeyFunctionCategory(*code);
        bool changed = false;
        // Enter uses the top list even for a code inside a category, so choosing starts at the
        // first level again.
        if (IsTopLevelKeyFunction(category) || key == kKeyEnter) {
            int32_t v = *code;
            if (HasGrid(capsule) && IsStepKey(key)) {
                if (StepTopList(capsule, top_list, category, &v, out)) {
                    *code = static_cast<uint16_t>(v & 0xFF);
                    changed = true;
                }
            } else {
                // Whatever happens to v here is dropped: outside stepping, a top-list code changes
                // only through the pick branch above, in a later call.
                EditListPick(capsule, top_list, cells::Flexkey_Mark, &v, category, out);
            }
        } else if (const char* list = CategoryListOf(category, emergency)) {
            uint8_t byte = static_cast<uint8_t>(*code & 0xFF);
            changed = EditListPickByte(capsule, list, &byte, out) == 1;
            *code = byte;
        }
        result = changed ? 1 : 0;
        // A step onto a hidden or unavailable function is repeated from there with the same key.
        // Any call that changes nothing, such as a plain display, leaves after one pass.
        if (!changed || !(IsKeyFunctionHidden(*code) || IsKeyFunctionUnavailable(*code))) break;
    }
    return result;
}

// Only these four cells get the emergency set through EditKeyFunction; a capsule without a cell
// falls back to the plain one.
bool IsEmergencyOptionKey(const cmcCellCapsule& capsule) {
    if (capsule.Cell == nullptr) return false;
    const int id = static_cast<int>(capsule.Cell->CellId);
    return id == cells::CL_KDisp_Key_Conv_Opf0 || id == cells::CL_KDisp_Key_Shift_Opf0 ||
           id == cells::CL_MdlImgDisp_Key_Conv_Opf0 || id == cells::CL_MdlImgDisp_Key_Shift_Opf0;
}

}  // namespace

// A code that no rule names, such as 5 or 18, gets 0 and thereby counts as stand-alone; 80, 94 and
// 99 are each a category of their own.
int GetKeyFunctionCategory(int code) {
    if ((code >= 1 && code <= 4) || (code >= 6 && code <= 14) || code == 16 || code == 17 ||
        (code >= 19 && code <= 21) || IsIn(code, {68, 81, 92, 93}))
        return 3;
    if ((code >= 22 && code <= 26) || (code >= 29 && code <= 32) || IsIn(code, {39, 64, 65, 69, 70, 83, 85}) ||
        (code >= 101 && code <= 103))
        return 4;
    if (IsIn(code, {15, 33, 45, 46, 60, 67, 71, 74, 95, 98})) return 6;
    if (code == 107) return 7;
    if (IsIn(code, {80, 94, 99})) return code;
    return 0;
}

// Expects a category, not a code: 18 would fail here, although its category 0 passes.
bool IsTopLevelKeyFunction(int category) { return IsIn(category, {0, 80, 94, 99}); }

bool IsKeyFunctionUnavailable(int code) {
    // The rules differ in how they combine options. With OptDigital alone, 29 to 31 are available,
    // since either option is enough for them, but 24 to 26 are not; 32 and 39 need Opt2T5T and
    // Opt5Tone together.
    const ModelOptionFlags o = CurrentModelOptions();
    if (!o.OptDigital && (IsIn(code, {21, 64, 65, 69, 70, 83}) || (code >= 101 && code <= 103))) return true;
    if (!o.Opt2T5T && IsIn(code, {24, 25, 26})) return true;
    if (!o.OptDigital && !o.Opt2T5T && IsIn(code, {29, 30, 31})) return true;
    if (!(o.Opt2T5T && o.Opt5Tone) && IsIn(code, {32, 39})) return true;
    return false;
}

bool IsKeyFunctionHidden(int code) {
    if (code < 0 || code > kHiddenCodeLimit) return false;
    const bool not_in_view_2 = IsIn(code, {1, 2, 3, 6, 19, 22, 29, 30, 31, 32, 33, 39, 64, 65, 67, 69, 70, 72, 73, 81,
                                           83, 92, 93, 99, 102, 107});
    // Only the third flag depends on the code; the others are the same for every function.
    return IsHiddenForViewType(true, true, !not_in_view_2, true, true, true, false);
}

int EditKeyFunctionPlain(cmcCellCapsule& capsule, uint16_t* code, std::string_view top_list, int* out) {
    return EditKeyFunctionOf(capsule, code, top_list, false, out);
}

int EditKeyFunctionExistEmer(cmcCellCapsule& capsule, uint16_t* code, std::string_view top_list, int* out) {
    return EditKeyFunctionOf(capsule, code, top_list, true, out);
}

// The model type picks the top list and the cell picks the set, so the two choices are
// independent.
int EditKeyFunction(cmcCellCapsule& capsule, uint16_t* code, int* out) {
    const char* top = CurrentModelType() == 1 ? "GI_Sheet_Sel_Keys_Conv_Pmr" : "GI_Sheet_Sel_Keys_Conv_Lmr";
    return IsEmergencyOptionKey(capsule) ? EditKeyFunctionExistEmer(capsule, code, top, out)
                                         : EditKeyFunctionPlain(capsule, code, top, out);
}

// Takes the emergency set whatever the cell is; only the top list depends on the model.
int EditEmergencyKeyFunction(cmcCellCapsule& capsule, uint16_t* code, int* out) {
    const char* top =
        CurrentModelType() == 1 ? "GI_Sheet_Sel_Keys_Conv_Pmr_Ext_Emer" : "GI_Sheet_Sel_Keys_Conv_Lmr_Ext_Emer";
    return EditKeyFunctionExistEmer(capsule, code, top, out);
}
