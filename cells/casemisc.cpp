// Row-number, decoration and small utility cells: row labels, the memory-channel window's
// channel numbers, the grey quarter pillar, the fixed custom-display cells, and the
// microphone and VOX settings that sit directly in the image.
#include <cstdint>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "cells/casekit.h"
#include "cells/cellcanvas.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/cellops.h"
#include "cells/editpick.h"
#include "cells/editpicture.h"
#include "cells/editsegfont.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/cmcGTex.h"
#include "common/fontcolor.h"

namespace cells {

namespace {

// The image places of the utility settings (the same bytes as the set-mode cells').
constexpr int kMicGainByte = 72145;
constexpr int kVoxByte = 72146;  // gain in the low nibble, delay in the high one

void ChNo0Base(CellFrame& f) { f.Capsule.Text = std::to_string(f.Index); }
void ChNo1Base(CellFrame& f) { f.Capsule.Text = std::to_string(f.Index + 1); }

// "<bank>-<channel>" with the channel right-aligned in three; the row past the bank's
// channels shows the new-channel title.
void MchWinNo(CellFrame& f) {
    char buf[32];
    const int bank = f.BankRange.List + 1;
    if (f.RowOutOfRange) {
        std::snprintf(buf, sizeof buf, "%d- ", bank);
        f.Capsule.Text = buf + LookupText("GI_NewChTitle");
    } else {
        std::snprintf(buf, sizeof buf, "%d-%3d", bank, f.Index - f.BankRange.First + 1);
        f.Capsule.Text = buf;
    }
}

// The lowest three tenths of the cell in grey; drawn only.
void QuarterPillar(CellFrame& f) {
    CellCanvas* canvas = f.Capsule.Canvas;
    if (canvas == nullptr) return;
    const WinRect& r = f.Capsule.CellRect;
    const int height = r.bottom - r.top;
    if (height <= 0 || r.right <= r.left) return;
    const int top = r.bottom - (3 * height) / 10;
    if (top >= r.bottom) return;
    const CellPoint box[] = {{r.left, top}, {r.right - 1, top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    const TColor previous = canvas->BrushColor();
    canvas->SetBrushColor(clGray);
    canvas->FillPolygon(box);
    canvas->SetBrushColor(previous);
}

// Fixed custom-display texts the radio does not let one change.
void NonModifiable(CellFrame& f) {
    f.Capsule.Text = "-----";
    SetFontColour(f, clSilver);
}

void MicGain(CellFrame& f) {
    const std::optional<int> byte = ImageByte(f, kMicGainByte);
    if (!byte) return;
    uint16_t value = static_cast<uint16_t>(*byte);
    EditListPickWord(f.Capsule, "GI_Sheet_Sel_SetM_MicGain", &value, &f.Result);
    // Written back on every call, changed or not.
    SetImageByte(f, kMicGainByte, value & 0xFF);
}

// One nibble of the VOX byte through a pick list; the other nibble stays.
void VoxNibble(CellFrame& f, int nibble, const char* key) {
    const std::optional<int> current = ImageNibble(f, kVoxByte, nibble);
    if (!current) return;
    int32_t value = *current;
    if (EditListPickFlex0(f.Capsule, key, &value, &f.Result) == 1) SetImageNibble(f, kVoxByte, nibble, value & 0x0F);
}

void VoxGain(CellFrame& f) { VoxNibble(f, 0, "GI_Sheet_Sel_Utility_VOXGainRange"); }
void VoxDelay(CellFrame& f) { VoxNibble(f, 1, "GI_Sheet_Sel_Utility_VOXDelayTime"); }

// Whether bank 1 is free for channels. The choice changes nothing in the image; the tree and
// every cell are brought up to date.
void SelBankFree(CellFrame& f) {
    int32_t value = f.BankOneUsed ? 1 : 0;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Bank_SelBankFree", &value, &f.Result) != 1) return;
    ImageHookStub(1, value != 0);
    TheEvMan().Send(ev::UpdateTree);
    f.RefreshFlags |= RefreshAll;
}

void EqualizerBandImage(CellFrame& f) { DrawEqualizerPicture(f.Capsule); }

// A user character of the custom-edit table: its 16-bit pattern, high byte first.
void CustomEdit(CellFrame& f) {
    std::array<uint8_t, 2> pattern = {static_cast<uint8_t>(f.Rec.CEditWord >> 8),
                                      static_cast<uint8_t>(f.Rec.CEditWord & 0xFF)};
    if (EditSegPattern(f.Capsule, pattern, &f.Result) != 1) return;
    f.Rec.CEditWord = static_cast<uint16_t>((pattern[0] << 8) | pattern[1]);
    CommitRecord(f);
}

}  // namespace

void RegisterMiscCases() {
    RegisterCellCase(CL_Misc_ChNo_0Base, &ChNo0Base);
    RegisterCellCase(CL_Misc_ChNo_1Base, &ChNo1Base);
    RegisterCellCase(CL_MchWin_No, &MchWinNo);
    RegisterCellCase(CL_Misc_QuarterPillar, &QuarterPillar);
    RegisterCellCase(CL_CustDisp_Non_Modify_ViewEng, &NonModifiable);
    RegisterCellCase(CL_CustDisp_Non_Modify_ViewOth, &NonModifiable);
    RegisterCellCase(CL_CustDisp_Non_Modify_KeyEng, &NonModifiable);
    RegisterCellCase(CL_CustDisp_Non_Modify_KeyOth, &NonModifiable);
    RegisterCellCase(CL_Utility_MICGain, &MicGain);
    RegisterCellCase(CL_Utility_VOXGain, &VoxGain);
    RegisterCellCase(CL_Utility_VOXDelay, &VoxDelay);
    RegisterCellCase(CL_Bank_SelBankFree, &SelBankFree);
    RegisterCellCase(CL_Equalizer_BandImgBase, &EqualizerBandImage);
    RegisterCellCase(CL_CEdit, &CustomEdit);
}

}  // namespace cells
