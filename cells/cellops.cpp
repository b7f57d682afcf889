/*
 * Answers small questions about banks, pairs key-assignment cells with model-image cells, and
 * passes repaint requests on to the memory-channel window. Nothing here keeps state of its own:
 * the functions work from their arguments, a constant key table and the View part of the shared
 * environment. When there is no environment, the repaint and focus functions quietly do nothing.
 * SetModelImageKey relies on ModelImageKeyOf for its lookup and takes a negative result to mean
 * that the key has no picture cell.
 */
#include "cells/cellops.h"

#include <array>
#include <utility>

#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/indEnviron.h"
#include "image/imageops.h"

using namespace cells;

namespace {

// The key-assignment cells of the key-display sheet that the model image shows, with the
// model-image cell of the same key. The other key-assignment cells (the left keys, the
// counter-clockwise dial, external emergency, the plain option key, setting, select, the ten
// keys and the ten-key time-out) are not in the table, although the model image has cells of
// those names too.
constexpr std::array<std::pair<int, int>, 32> kModelImageKeys = {{
    {CL_KDisp_Key_Conv_RightUp, CL_MdlImgDisp_Key_Conv_RightUp},
    {CL_KDisp_Key_Conv_RightDn, CL_MdlImgDisp_Key_Conv_RightDn},
    {CL_KDisp_Key_Conv_Upper, CL_MdlImgDisp_Key_Conv_Upper},
    {CL_KDisp_Key_Conv_Lower, CL_MdlImgDisp_Key_Conv_Lower},
    {CL_KDisp_Key_Conv_DialCw, CL_MdlImgDisp_Key_Conv_DialCw},
    {CL_KDisp_Key_Conv_P0, CL_MdlImgDisp_Key_Conv_P0},
    {CL_KDisp_Key_Conv_P1, CL_MdlImgDisp_Key_Conv_P1},
    {CL_KDisp_Key_Conv_P2, CL_MdlImgDisp_Key_Conv_P2},
    {CL_KDisp_Key_Conv_P3, CL_MdlImgDisp_Key_Conv_P3},
    {CL_KDisp_Key_Conv_P4, CL_MdlImgDisp_Key_Conv_P4},
    {CL_KDisp_Key_Conv_Opf0, CL_MdlImgDisp_Key_Conv_Opf0},
    {CL_KDisp_Key_Conv_Opf1, CL_MdlImgDisp_Key_Conv_Opf1},
    {CL_KDisp_Key_Conv_Opf2, CL_MdlImgDisp_Key_Conv_Opf2},
    {CL_KDisp_Key_Conv_Up, CL_MdlImgDisp_Key_Conv_Up},
    {CL_KDisp_Key_Conv_Down, CL_MdlImgDisp_Key_Conv_Down},
    {CL_KDisp_Key_Shift_RightUp, CL_MdlImgDisp_Key_Shift_RightUp},
    {CL_KDisp_Key_Shift_RightDn, CL_MdlImgDisp_Key_Shift_RightDn},
    {CL_KDisp_Key_Shift_Upper, CL_MdlImgDisp_Key_Shift_Upper},
    {CL_KDisp_Key_Shift_Lower, CL_MdlImgDisp_Key_Shift_Lower},
    {CL_KDisp_Key_Shift_DialCw, CL_MdlImgDisp_Key_Shift_DialCw},
    {CL_KDisp_Key_Shift_P0, CL_MdlImgDisp_Key_Shift_P0},
    {CL_KDisp_Key_Shift_P1, CL_MdlImgDisp_Key_Shift_P1},
    {CL_KDisp_Key_Shift_P2, CL_MdlImgDisp_Key_Shift_P2},
    {CL_KDisp_Key_Shift_P3, CL_MdlImgDisp_Key_Shift_P3},
    {CL_KDisp_Key_Shift_P4, CL_MdlImgDisp_Key_Shift_P4},
    {CL_KDisp_Key_Shift_Opf0, CL_MdlImgDisp_Key_Shift_Opf0},
    {CL_KDisp_Key_Shift_Opf1, CL_MdlImgDisp_Key_Shift_Opf1},
    {CL_KDisp_Key_Shift_Opf2, CL_MdlImgDisp_Key_Shift_Opf2},
    {CL_KDisp_Key_Shift_Up, CL_MdlImgDisp_Key_Shift_Up},
    {CL_KDisp_Key_Shift_Down, CL_MdlImgDisp_Key_Shift_Down},
    {CL_KDisp_Tenkey_Select, CL_MdlImgDisp_Tenkey_Select},
    {CL_KDisp_RotarySelStat, CL_MdlImgDisp_RotarySelStat},
}};

}  // namespace

bool IsBankIndex(int bank) {
    return bank >= 0 && bank <= 7;
}

bool HasBank1Channels(const cmcEeprom& image) {
    // Banks count from 0, so bank 1 is the second of the eight.
    return BankChannelCountOf(image, 1) != 0;
}

bool ImageHookStub(int, bool) {
    return true;
}

void NotifyMemoryChannelWindow(const cmcCellCapsule& capsule) {
    const indEnviron* env = Environ();
    // The environment pointer is tested before View is read, as it can be null. With the window
    // closed no event is sent at all.
    if (!env || !env->View.MchWinOpen) return;
    // A capsule without a cell fails this test and falls through to the full repaint. A CT_Mch_Win
    // cell with Index 5 sends RepaintIndex with 0 and 5, so only that index is redrawn.
    if (capsule.Cell && capsule.Cell->Category == CT_Mch_Win)
        TheEvMan().Send(ev::RepaintIndex, 0, capsule.Cell->Index);
    else
        TheEvMan().Send(ev::RepaintMchWindow);
}

int ModelImageKeyOf(int cell_id) {
    for (const auto& [key, image_cell] : kModelImageKeys)
        if (key == cell_id) return image_cell;
    // Real cell ids start at 0, so -1 cannot be mistaken for a table entry.
    return -1;
}

void SetModelImageKey(int cell_id) {
    const int image_cell = ModelImageKeyOf(cell_id);
    indEnviron* env = Environ();
    // Without the sign test, a key outside the table would overwrite an earlier focus request with
    // -1.
    if (image_cell >= 0 && env) env->View.ModelImageKeyToFocus = image_cell;
}
