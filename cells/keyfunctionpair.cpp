/*
 * Resolves a key cell to its position and layer, runs the matching editor on a copy of the stored
 * code, and writes the byte back only when the editor reports a change. The two layers depend on
 * each other: the normal code decides whether the shifted one may be edited, and an edit of the
 * normal code can overwrite the shifted byte. Each call reads the codes afresh from the document
 * image, so nothing is remembered here between the two cells of a key.
 */
#include "cells/keyfunctionpair.h"

#include <cstdint>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "cells/editkeyfunc.h"
#include "cells/editsupport.h"
#include "common/cmcEeprom.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/document.h"

using namespace cells;

namespace {

constexpr int kEmergencyPosition = 8;

struct PairCell {
    int cell_id;
    int position;
    bool shifted;
};

// Several cells may share one position and layer, for example the Up and RightUp cells at position
// 0, and then edit the same byte. Positions must stay within 0..15, because the size check in
// EditKeyFunctionPair covers 16 codes per layer.
constexpr PairCell kPairCells[] = {
    {CL_KDisp_Key_Conv_RightUp, 0, false},       {CL_KDisp_Key_Conv_Up, 0, false},
    {CL_MdlImgDisp_Key_Conv_RightUp, 0, false},  {CL_MdlImgDisp_Key_Conv_Up, 0, false},
    {CL_KDisp_Key_Shift_RightUp, 0, true},       {CL_KDisp_Key_Shift_Up, 0, true},
    {CL_MdlImgDisp_Key_Shift_RightUp, 0, true},  {CL_MdlImgDisp_Key_Shift_Up, 0, true},
    {CL_KDisp_Key_Conv_RightDn, 1, false},       {CL_MdlImgDisp_Key_Conv_RightDn, 1, false},
    {CL_KDisp_Key_Shift_RightDn, 1, true},       {CL_MdlImgDisp_Key_Shift_RightDn, 1, true},
    {CL_KDisp_Key_Conv_Upper, 14, false},        {CL_MdlImgDisp_Key_Conv_Upper, 14, false},
    {CL_KDisp_Key_Shift_Upper, 14, true},        {CL_MdlImgDisp_Key_Shift_Upper, 14, true},
    {CL_KDisp_Key_Conv_Lower, 15, false},        {CL_MdlImgDisp_Key_Conv_Lower, 15, false},
    {CL_KDisp_Key_Shift_Lower, 15, true},        {CL_MdlImgDisp_Key_Shift_Lower, 15, true},
    {CL_KDisp_Key_Conv_P0, 2, false},            {CL_MdlImgDisp_Key_Conv_P0, 2, false},
    {CL_KDisp_Key_Shift_P0, 2, true},            {CL_MdlImgDisp_Key_Shift_P0, 2, true},
    {CL_KDisp_Key_Conv_P1, 3, false},            {CL_MdlImgDisp_Key_Conv_P1, 3, false},
    {CL_KDisp_Key_Shift_P1, 3, true},            {CL_MdlImgDisp_Key_Shift_P1, 3, true},
    {CL_KDisp_Key_Conv_P2, 4, false},            {CL_MdlImgDisp_Key_Conv_P2, 4, false},
    {CL_KDisp_Key_Shift_P2, 4, true},            {CL_MdlImgDisp_Key_Shift_P2, 4, true},
    {CL_KDisp_Key_Conv_P3, 5, false},            {CL_MdlImgDisp_Key_Conv_P3, 5, false},
    {CL_KDisp_Key_Shift_P3, 5, true},            {CL_MdlImgDisp_Key_Shift_P3, 5, true},
    {CL_KDisp_Key_Conv_Opf0, 6, false},          {CL_MdlImgDisp_Key_Conv_Opf0, 6, false},
    {CL_KDisp_Key_Shift_Opf0, 6, true},          {CL_MdlImgDisp_Key_Shift_Opf0, 6, true},
    {CL_KDisp_Key_Conv_ExtEmr, 8, false},        {CL_MdlImgDisp_Key_Conv_ExtEmr, 8, false},
    {CL_KDisp_Key_Shift_ExtEmr, 8, true},        {CL_MdlImgDisp_Key_Shift_ExtEmr, 8, true},
};

bool IsUnusable(int code) { return IsKeyFunctionHidden(code) || IsKeyFunctionUnavailable(code); }

}  // namespace

std::optional<KeyPairPlace> KeyPairPlaceOf(int cell_id) {
    for (const PairCell& c : kPairCells)
        if (c.cell_id == cell_id) return KeyPairPlace{c.position, c.shifted};
    return std::nullopt;
}

int EditKeyFunctionPair(cmcCellCapsule& capsule, int* out) {
    if (capsule.Cell == nullptr) return 0;
    const std::optional<KeyPairPlace> place = KeyPairPlaceOf(static_cast<int>(capsule.Cell->CellId));
    cmcEeprom* image = DocumentImageOrNull();
    // The shifted layer lies behind the normal one, so this bound covers both. Position 15 gives
    // 106696 and 106712, and the image must hold at least 106713 bytes.
    if (!place || image == nullptr || image->Size() < kKeyShiftedCodes + 16) return 0;

    const int normal_at = kKeyNormalCodes + place->position;
    const int shifted_at = kKeyShiftedCodes + place->position;
    const int normal = image->GetByte(normal_at);
    auto edit = [&](uint16_t* code) {
        return place->position == kEmergencyPosition ? EditEmergencyKeyFunction(capsule, code, out)
                                                     : EditKeyFunction(capsule, code, out);
    };

    int result = 0;
    int shown = 0;
    if (place->shifted) {
        const bool shift_key = normal == kShiftKeyFunction;
        // The cell is made read-only before the editor runs, so that the editor already meets it
        // in that state.
        if (shift_key) MakeCellReadOnly(&capsule, 0);
        uint16_t code = image->GetByte(shifted_at);
        result = edit(&code);
        // A pick that arrives from a chooser opened before the key became a shift key changes
        // nothing: the shifted code of a shift key stays 99.
        if (result == 1 && !shift_key) image->SetByte(shifted_at, static_cast<uint8_t>(code & 0xFF));
        // The editor works on 16 bits but the image keeps one byte, so only the low byte is judged
        // below.
        shown = code & 0xFF;
    } else {
        uint16_t code = static_cast<uint16_t>(normal);
        result = edit(&code);
        shown = code & 0xFF;
        if (result == 1) {
            image->SetByte(normal_at, static_cast<uint8_t>(shown));
            if (shown == kShiftKeyFunction) {
                // Both layers are set before the repaint is posted, so a redraw finds the pair
                // consistent.
                image->SetByte(shifted_at, kShiftKeyFunction);
                TheEvMan().Post(ev::RepaintAll);
            } else if (normal == kShiftKeyFunction) {
                // Leaving 99 makes the shifted cell editable again, so it needs redrawing although
                // its own byte has not been touched.
                TheEvMan().Post(ev::RepaintAll);
            }
        }
    }
    // This tests the code after the edit, so a newly picked unusable function is marked at once.
    // The mark is set here but never cleared.
    if (IsUnusable(shown)) capsule.MarkWarning = 1;
    return result;
}
