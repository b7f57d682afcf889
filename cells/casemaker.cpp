// Maker cells: the factory tuning values of the image header (squelch and tone-decoder timing,
// PLL settings and timer counts, battery thresholds and voltage bands, man-down thresholds
// with their tilt angles, acceleration thresholds, a few switches) and the maker-mode word.
// They act only in maker mode (the three mixed timers always); outside it a cell shows
// nothing and ignores keys. Plain values are rows of the image-field table.
#include <array>
#include <string>

#include "cells/casekit.h"
#include "cells/cellhost.h"
#include "cells/cellsupport.h"
#include "cells/cellvocab.h"
#include "cells/editdecimal.h"
#include "cells/editint.h"
#include "cells/editname.h"
#include "cells/editoff.h"
#include "cells/fieldtable.h"
#include "common/indEnviron.h"
#include "common/textutil.h"

namespace cells {

namespace {

constexpr const char* kPolarList = "GI_Sheet_Sel_Maker_DtcsPolar";
constexpr const char* kSecretMask = "******";
constexpr const char* kLockedText = "----------------";

bool NotMakerMode(const CellFrame&) { return !TheCellHost().MakerMode(); }

// Outside maker mode the cell shows nothing and ignores keys.
constexpr FieldNa kMakerOnly{When(&NotMakerMode), NaText::Empty};

// The own cases' form of the same: true (text cleared) when the cell is to do nothing.
bool ShowsNothingOutsideMakerMode(CellFrame& f) {
    if (!NotMakerMode(f)) return false;
    f.Capsule.Text.clear();
    return true;
}

constexpr FieldRow Maker(int cell_id, FieldPlace place) { return Row(cell_id, place).NotApplicableWhen(kMakerOnly); }

// ---- Battery thresholds ----

// The bounds of a threshold follow its neighbours in the same battery state, so that the
// thresholds stay in descending order with fixed gaps: min = byte `below` + `below_gap` (0
// without one), max = byte `above` - `above_gap` (or `top` without one).
struct LiionBound {
    int below = -1, below_gap = 0;
    int above = -1, above_gap = 0, top = 255;
};
constexpr int kLiionFirst = CL_Maker_Liion_Normal_Low1;
constexpr std::array<LiionBound, 8> kLiionBounds = {{
    {187, 7, -1, 0, 245},   // 186, normal low 1
    {188, 1, 186, 7, 0},    // 187, normal low 2
    {-1, 0, 187, 1, 0},     // 188, normal low 3
    {190, 25, -1, 0, 241},  // 189, low low 1
    {191, 1, 189, 25, 0},   // 190, low low 2
    {-1, 0, 190, 1, 0},     // 191, low low 3
    {193, 7, -1, 0, 245},   // 192, dry low 1
    {-1, 0, 192, 7, 0},     // 193, dry low 2
}};

int ByteOr0(const CellFrame& f, int offset) { return ImageByte(f, offset).value_or(0); }

// A loaded image may hold thresholds whose bounds leave 0..255 or cross: the bounds are
// clamped into 0..255, and crossed bounds give way to 0..255 so the order can be repaired.
int LiionThreshold(CellFrame& f, const FieldRow& row, int32_t* value) {
    const LiionBound& b = kLiionBounds[static_cast<size_t>(row.cell_id - kLiionFirst)];
    int lo = b.below < 0 ? 0 : ByteOr0(f, b.below) + b.below_gap;
    int hi = b.above < 0 ? b.top : ByteOr0(f, b.above) - b.above_gap;
    lo = std::clamp(lo, 0, 255);
    hi = std::clamp(hi, 0, 255);
    if (lo > hi) {
        lo = 0;
        hi = 255;
    }
    return EditInt(f.Capsule, value, lo, hi, &f.Result);
}

// The voltage bands: "[upper V] - [lower V]", each (byte + addend) x 10 / 255; an upper byte
// of -1 is the constant 251, a lower byte of -1 is 0.00 V.
struct VoltageBand {
    int upper = -1, upper_add = 0;
    int lower = -1, lower_add = 0;
};
constexpr int kBandFirst = CL_Maker_Liion_Normal_DispNormal;
constexpr std::array<VoltageBand, 11> kBands = {{
    {-1, 0, 186, 1},   // normal: normal
    {186, 4, 187, 1},  // normal: low 1
    {187, 5, 188, 1},  // normal: low 2
    {188, 0, -1, 0},   // normal: low 3
    {-1, 0, 189, 1},   // low: normal
    {189, 7, 190, 1},  // low: low 1
    {190, 23, 191, 1}, // low: low 2
    {191, 0, -1, 0},   // low: low 3
    {-1, 0, 192, 1},   // dry: normal
    {192, 5, 193, 1},  // dry: low 1
    {193, 5, -1, 0},   // dry: low 2
}};

std::string Volts(double counts) { return "[" + FormatFixed(counts * 10 / 255, 2, 3) + "V]"; }

void VoltageBandCase(CellFrame& f) {
    if (ShowsNothingOutsideMakerMode(f)) return;
    const VoltageBand& b = kBands[static_cast<size_t>(f.CellId - kBandFirst)];
    const double upper = b.upper < 0 ? 251 : ByteOr0(f, b.upper) + b.upper_add;
    const double lower = b.lower < 0 ? 0 : ByteOr0(f, b.lower) + b.lower_add;
    f.Capsule.Text = Volts(upper) + " - " + Volts(lower);
}

// ---- PLL ----

constexpr int kIfFrequency = 132;
constexpr int kPllReference = 136;

// A frequency in hertz kept as a 32-bit word and edited in megahertz (6 stored decimals, 4
// shown, steps of 25 kHz, no stepping); written back on a change.
template <int Offset, bool Signed>
void PllFrequency(CellFrame& f) {
    if (ShowsNothingOutsideMakerMode(f)) return;
    const std::optional<uint32_t> word = ImageBe32(f, Offset);
    if (!word) return;
    int32_t value = static_cast<int32_t>(*word);
    const double lowest = Signed ? -99.975 : 0.0;
    if (EditDecimal(f.Capsule, &value, 6, 4, lowest, 99.975, 25000, false, false, &f.Result) != 1) return;
    SetImageBe32(f, Offset, static_cast<uint32_t>(value));
    if (!Signed) f.RefreshFlags |= RefreshAll;
}

// The fast-lock timer as a count of reference cycles.
template <int TimerOffset>
void PllTimerCount(CellFrame& f) {
    if (ShowsNothingOutsideMakerMode(f)) return;
    const std::optional<uint32_t> reference = ImageBe32(f, kPllReference);
    const std::optional<int> timer = ImageByte(f, TimerOffset);
    if (!reference || !timer) return;
    FormatScaledCount(f.Capsule, *reference, static_cast<uint8_t>(*timer));
}

// ---- Man-down ----

// A signed 16-bit threshold edited over 0..1024.
int SignedThreshold(CellFrame& f, const FieldRow&, int32_t* value) {
    int32_t v = static_cast<int16_t>(*value & 0xFFFF);
    if (EditInt(f.Capsule, &v, 0, 1024, &f.Result) != 1) return 0;
    *value = v & 0xFFFF;
    return 1;
}

// The tilt angle of the matching threshold.
template <int Offset>
void TiltAngle(CellFrame& f) {
    if (ShowsNothingOutsideMakerMode(f)) return;
    const std::optional<uint32_t> word = ImageBe16(f, Offset);
    if (!word) return;
    const int value = static_cast<int16_t>(*word & 0xFFFF);
    f.Capsule.Text = "[" + FormatFixed(TiltAngleDegrees(value), 1, 3) + " deg]";
}

// ---- Maker-mode word ----

// The word is kept only as a salted hash, so it is never shown: a set word shows a mask and
// its editor starts empty. A commit of 4 to 8 characters (lower case, no blanks) becomes the
// word; a shorter one is dropped.
void MakerWord(CellFrame& f) {
    if (NotMakerMode(f)) {
        if (f.Drawing()) {
            f.Capsule.Text = kLockedText;
            Align(f, 1, 1);
            SetFontColour(f, clSilver);
        }
        return;
    }
    indEnviron* env = Environ();
    std::array<uint8_t, 9> typed{};
    if (EditLowerCaseName(f.Capsule, typed.data(), 8, &f.Result) == 1) {
        const std::string word(reinterpret_cast<const char*>(typed.data()));
        if (env != nullptr && word.size() >= 4) env->MakerWord.Set(word);
    }
    if (f.Result != 2) f.Capsule.Text = env != nullptr && !env->MakerWord.IsEmpty() ? kSecretMask : "";
    Align(f, 0, 1);
}

const FieldRow kMakerRows[] = {
    Maker(CL_Maker_SqlDelay_Op, Bit(161, 7)).Pick("GI_Sheet_Sel_Misc_OnOff_I"),
    Maker(CL_Maker_SqlDelay_ResetTimer, Byte(150)).Timer(1000),
    Maker(CL_Maker_Sql_SigDetTimer, Byte(148)).Timer(1000),
    Maker(CL_Maker_Sql_NoiseDetTimer, Byte(149)).Timer(1000),
    Maker(CL_Maker_Sql_SigDetTimerDR, Byte(151)).Timer(1000),
    Maker(CL_Maker_Sql_NoiseDetTimerDR, Byte(152)).Timer(1000),
    Maker(CL_Maker_Sql_FlickerChkTimer, Byte(153)).Timer(1000),
    Maker(CL_Maker_Sql_Level_A, Byte(154)).Int(0, 255),
    Maker(CL_Maker_Sql_Level_B, Byte(155)).Int(0, 255),
    Maker(CL_Maker_Sql_Level_C, Byte(156)).Int(0, 255),
    Maker(CL_Maker_Sql_Level_D, Byte(157)).Int(0, 255),
    Maker(CL_Maker_Sql_Level_E, Byte(158)).Int(0, 255),
    Maker(CL_Maker_Sql_Level_F, Byte(159)).Int(0, 255),
    Maker(CL_Maker_Sql_Level_G, Byte(160)).Int(0, 255),
    Maker(CL_Maker_CtcssDec_Attack, Byte(166)).Int(0, 255),
    Maker(CL_Maker_CtcssDec_Release, Byte(167)).Int(0, 255),
    Maker(CL_Maker_CtcssDec_DelayTimer, Byte(168)).Timer(1000),
    Maker(CL_Maker_Dtcs_TxPolar, Bit(173, 7)).Pick(kPolarList),
    Maker(CL_Maker_Dtcs_RxPolar, Bit(173, 6)).Pick(kPolarList),
    Maker(CL_Maker_Dtcs_Decode, Byte(172)).Int(12, 23),
    Maker(CL_Maker_Dtmf_DecodeAttack, Byte(200)).Int(0, 255),
    Maker(CL_Maker_Dtmf_DecodeRelease, Byte(201)).Int(0, 255),
    Maker(CL_Maker_Dtmf_DelayTimer, Byte(202)).Timer(1000),
    Maker(CL_Maker_Digital_TxPolar, Bit(216, 7)).Pick(kPolarList),
    Maker(CL_Maker_Digital_RxPolar, Bit(216, 6)).Pick(kPolarList),
    // The mixed timers are edited in every mode.
    Row(CL_Maker_MixedTimerA, Byte(226)).Timer(100),
    Row(CL_Maker_MixedTimerA_dPMR, Byte(830)).Timer(100),
    Row(CL_Maker_MixedTimerB, Byte(227)).Timer(10),
    Maker(CL_Maker_PwrOffTimer, Byte(174)).Timer(100),
    Maker(CL_Maker_ON_Timer1, Byte(175)).Timer(100),
    Maker(CL_Maker_ON_Timer2, Byte(176)).Timer(100),
    Maker(CL_Maker_Pll_TxFastTimer, Byte(142)).Timer(1000).RefreshOnChange(),
    Maker(CL_Maker_Pll_RxFastTimer, Byte(143)).Timer(1000).RefreshOnChange(),
    Maker(CL_Maker_Pll_TxFastTimer2, Byte(144)).Timer(1000),
    Maker(CL_Maker_Pll_RxFastTimer2, Byte(145)).Timer(1000),
    Maker(CL_Maker_Pll_LockDetectClockSetting, Bits(146, 1, 0)).Pick("GI_Sheet_Sel_Maker_Ldcs"),
    Maker(CL_Maker_Pll_CpPolarity, Bit(146, 2)).Pick("GI_Sheet_Sel_Maker_CpPolar"),
    Maker(CL_Maker_Pll_Cp1OutputCurrent, Bits(147, 7, 4)).Int(0, 7),
    Maker(CL_Maker_Pll_Cp2OutputCurrent, Bits(147, 3, 0)).Int(0, 7),
    Maker(CL_Maker_MuteTimer_Tx, Byte(140)).Timer(1000),
    Maker(CL_Maker_MuteTimer_Rx, Byte(141)).Timer(1000),
    Maker(CL_Maker_SetModeAccess, Bit(184, 7)).OnOff(),
    Maker(CL_Maker_Liion_Normal_Low1, Byte(186)).Custom(&LiionThreshold).RefreshOnChange(),
    Maker(CL_Maker_Liion_Normal_Low2, Byte(187)).Custom(&LiionThreshold).RefreshOnChange(),
    Maker(CL_Maker_Liion_Normal_Low3, Byte(188)).Custom(&LiionThreshold).RefreshOnChange(),
    Maker(CL_Maker_Liion_Low_Low1, Byte(189)).Custom(&LiionThreshold).RefreshOnChange(),
    Maker(CL_Maker_Liion_Low_Low2, Byte(190)).Custom(&LiionThreshold).RefreshOnChange(),
    Maker(CL_Maker_Liion_Low_Low3, Byte(191)).Custom(&LiionThreshold).RefreshOnChange(),
    Maker(CL_Maker_Liion_Dry_Low1, Byte(192)).Custom(&LiionThreshold).RefreshOnChange(),
    Maker(CL_Maker_Liion_Dry_Low2, Byte(193)).Custom(&LiionThreshold).RefreshOnChange(),
    Maker(CL_Maker_ManDown_DATA_CTRL_REG, Bits(249, 3, 0)).Pick("GI_Sheet_Sel_Maker_ManDownDCR"),
    Maker(CL_Maker_ManDown_Polling, Byte(248)).Timer(10, false, 1, 20),
    Maker(CL_Maker_ManDown_Threshold_ManDown_A, Be16(834)).Custom(&SignedThreshold).RefreshOnChange(),
    Maker(CL_Maker_ManDown_Threshold_Recover_A, Be16(832)).Custom(&SignedThreshold).RefreshOnChange(),
    Maker(CL_Maker_ManDown_Threshold_ManDown_B, Be16(838)).Custom(&SignedThreshold).RefreshOnChange(),
    Maker(CL_Maker_ManDown_Threshold_Recover_B, Be16(836)).Custom(&SignedThreshold).RefreshOnChange(),
    Maker(CL_Maker_ManDown_Threshold_ManDown_C, Be16(842)).Custom(&SignedThreshold).RefreshOnChange(),
    Maker(CL_Maker_ManDown_Threshold_Recover_C, Be16(840)).Custom(&SignedThreshold).RefreshOnChange(),
    Maker(CL_Maker_Acceleration_Threshold_1, Be16(848)).Int(0, 4095).RefreshOnChange(),
    Maker(CL_Maker_Acceleration_Threshold_2, Be16(850)).Int(0, 4095).RefreshOnChange(),
    Maker(CL_Maker_Acceleration_Threshold_3, Be16(852)).Int(0, 4095).RefreshOnChange(),
    Maker(CL_Maker_Acceleration_Threshold_4, Be16(854)).Int(0, 4095).RefreshOnChange(),
    Maker(CL_Maker_Acceleration_Threshold_5, Be16(856)).Int(0, 4095).RefreshOnChange(),
    Maker(CL_Maker_Acceleration_Threshold_6, Be16(858)).Int(0, 4095).RefreshOnChange(),
    Maker(CL_Maker_Acceleration_Threshold_7, Be16(860)).Int(0, 4095).RefreshOnChange(),
    Maker(CL_Maker_Acceleration_Threshold_8, Be16(862)).Int(0, 4095).RefreshOnChange(),
    Maker(CL_Maker_Acceleration_Threshold_9, Be16(864)).Int(0, 4095).RefreshOnChange(),
    Maker(CL_Maker_Acceleration_Threshold_10, Be16(866)).Int(0, 4095).RefreshOnChange(),
    Maker(CL_Maker_DrainBuzzBeepLevel, Byte(874)).Int(0, 255),
    Maker(CL_Maker_UI_Type, Bits(131, 5, 4)).Pick("GI_Sheet_Sel_Maker_UiType"),
};

}  // namespace

void RegisterMakerCases() {
    RegisterFieldRows(kMakerRows);
    RegisterCellCase(CL_Maker_IfFreq, &PllFrequency<kIfFrequency, true>);
    RegisterCellCase(CL_Maker_Pll_Reference, &PllFrequency<kPllReference, false>);
    RegisterCellCase(CL_Maker_Pll_TxFastTimer_Disp, &PllTimerCount<142>);
    RegisterCellCase(CL_Maker_Pll_RxFastTimer_Disp, &PllTimerCount<143>);
    for (int id = CL_Maker_Liion_Normal_DispNormal; id <= CL_Maker_Liion_Dry_DispLow2; ++id)
        RegisterCellCase(id, &VoltageBandCase);
    RegisterCellCase(CL_Maker_ManDown_Threshold_ManDown_A_Disp, &TiltAngle<834>);
    RegisterCellCase(CL_Maker_ManDown_Threshold_Recover_A_Disp, &TiltAngle<832>);
    RegisterCellCase(CL_Maker_ManDown_Threshold_ManDown_B_Disp, &TiltAngle<838>);
    RegisterCellCase(CL_Maker_ManDown_Threshold_Recover_B_Disp, &TiltAngle<836>);
    RegisterCellCase(CL_Maker_ManDown_Threshold_ManDown_C_Disp, &TiltAngle<842>);
    RegisterCellCase(CL_Maker_ManDown_Threshold_Recover_C_Disp, &TiltAngle<840>);
    RegisterCellCase(CL_Maker_Password, &MakerWord);
}

}  // namespace cells
