// Tone cells: the 40 CTCSS/DCS tone pairs (kind 8), the user tones with their encode
// frequency, decode window (kind 11), tone period, no-tone time and length (image bytes), and
// the common CTCSS options.
#include "cells/cellvocab.h"
#include "cells/editfreq.h"
#include "cells/fieldtable.h"

namespace cells {

namespace {

constexpr const char* kOnOff_I = "GI_Sheet_Sel_Misc_OnOff_I";

// Decode-window limits in 0.1 Hz.
constexpr int kDecodeFloor = 3880;
constexpr int kDecodeCeiling = 30900;

// The user-tone bytes: tones 0..8 at the base + i; tone 15 has only its tone period, at 107093.
// Other indices have no place (the bytes of tones 9..14 would be another area's).
constexpr int kUserToneLast = 8;
constexpr int kUserToneExtra = 15;
int TonePeriodAt(int i) {
    if (i >= 0 && i <= kUserToneLast) return 107066 + i;
    return i == kUserToneExtra ? 107093 : -1;
}
int NoToneAt(int i) { return i >= 0 && i <= kUserToneLast ? 107075 + i : -1; }
int LengthAt(int i) { return i >= 0 && i <= kUserToneLast ? 107084 + i : -1; }
bool IsExtraTone(const CellFrame& f) { return f.Index == kUserToneExtra; }

// A new encode frequency sets the decode window to -3 % .. +3 %, within the limits.
void SetDecodeWindow(CellFrame& f, const FieldRow&, int32_t encode) {
    const double v = encode;
    const int low = static_cast<int>(v * 0.97 + 0.5);
    const int high = static_cast<int>(v * 1.03 + 0.5);
    f.Rec.UToneDecLow = std::max(kDecodeFloor, low);
    f.Rec.UToneDecHigh = std::min(kDecodeCeiling, high);
}

// A window whose low end lies above its high end is marked, not refused.
void MarkInvertedWindow(CellFrame& f, const FieldRow&, int32_t) {
    if (f.Rec.UToneDecLow > f.Rec.UToneDecHigh) f.Capsule.MarkWarning = 1;
}

const FieldRow kToneRows[] = {
    Row(CL_CTone_Sel, RecordField(&datChFields::CToneSel, 0, 0)).Pick("GI_Sheet_Sel_Misc_OnOff2_I"),
    Row(CL_UTone_Encode, RecordField(&datChFields::UToneEncode))
        .Decimal(1, 1, 400.0, 3000.0)
        .OnChange(&SetDecodeWindow)
        .RefreshOnChange(RefreshIndex),
    Row(CL_UTone_Dec_Low, RecordField(&datChFields::UToneDecLow)).Decimal(1, 1, 388.0, 3090.0).After(&MarkInvertedWindow),
    Row(CL_UTone_Dec_High, RecordField(&datChFields::UToneDecHigh))
        .Decimal(1, 1, 388.0, 3090.0)
        .After(&MarkInvertedWindow),
    Row(CL_UTone_TonePeriod, IndexedBy(Byte(0), &TonePeriodAt)).Decimal(3, 3, 0.0, 0.255),
    Row(CL_UTone_NotoneTimer, IndexedBy(Byte(0), &NoToneAt))
        .Decimal(2, 3, 0.01, 0.30)
        .NotApplicableWhen({When(&IsExtraTone)}),
    Row(CL_UTone_Length, IndexedBy(Byte(0), &LengthAt))
        .Decimal(2, 3, 0.01, 2.55)
        .NotApplicableWhen({When(&IsExtraTone)}),
    Row(CL_Comm_Ctcss_ToneBurst, Bits(106735, 5, 4)).Pick("GI_Sheet_Sel_Comm_Ctcss_BurstType"),
    Row(CL_Comm_Ctcss_ReverseBurst, Byte(106651)).Timer(100, true),
    Row(CL_Comm_Ctcss_RxAfFilt, Bit(106643, 2)).Pick("GI_Sheet_Sel_Comm_RxAfSw"),
    Row(CL_Comm_Ctcss_ChMuteCont, Bit(106721, 1)).Pick("GI_Sheet_Sel_Exp_ChMuteCont"),
    Row(CL_Comm_Ctcss_Backup, Bit(106646, 1)).Pick(kOnOff_I),
};

// A tone pair's receive or transmit tone.
void TonePair(CellFrame& f) {
    if (EditChannelTone(f.Capsule, f.Rec, f.CellId == CL_CTone_RX, &f.Result) == 1) f.Rec.StoreAndReload();
}

}  // namespace

void RegisterToneCases() {
    RegisterFieldRows(kToneRows);
    RegisterCellCase(CL_CTone_RX, &TonePair);
    RegisterCellCase(CL_CTone_TX, &TonePair);
}

}  // namespace cells
