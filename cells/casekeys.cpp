// Key, display and extended-function cells: the programmable keys (on the key sheet and on
// the model-image window's picture of the radio), the ten-key, rotary, display, power-switch
// and priority-A settings, the call keys, the signal-select table of the channel groups, and
// the extended functions (beep frequencies, user CTCSS, emergency and ignition timers,
// external PTT, battery). Plain values are rows of the image-field table; values spread over
// several bytes and the cells that open the model-image window are small cases.
#include <array>
#include <charconv>
#include <string>

#include "cells/cellhost.h"
#include "cells/cellops.h"
#include "cells/cellvocab.h"
#include "cells/editdecimal.h"
#include "cells/editint.h"
#include "cells/editpick.h"
#include "cells/editref.h"
#include "cells/editrefs.h"
#include "cells/fieldtable.h"
#include "cells/keyfunctionpair.h"
#include "cells/optionfit.h"
#include "cells/spreadvalue.h"
#include "common/charclass.h"
#include "common/cmcEeprom.h"
#include "common/cmcGTex.h"
#include "image/document.h"
#include "image/radiotext.h"

namespace cells {

namespace {

constexpr const char* kEnable3 = "GI_Sheet_Sel_Misc_Enable3";
constexpr int kOpeningText = 109868;  // 8 characters

// ---- The model-image window ----

bool IsOpeningKey(int key) { return key == kKeyEnter || key == kKeySpace || key == kKeyBack; }

// The model image opens with the key cell focused there.
void OpenModelImage(CellFrame& f) {
    SetModelImageKey(f.CellId);
    TheCellHost().ShowModelImageWindow(f.Capsule);
}

// ---- Programmable keys ----

void KeyOpeningModelImage(CellFrame& f) {
    if (IsOpeningKey(f.Key())) {
        OpenModelImage(f);
        return;
    }
    EditKeyFunctionPair(f.Capsule, &f.Result);
}

void KeyFunction(CellFrame& f) { EditKeyFunctionPair(f.Capsule, &f.Result); }

// ---- Values spread over several bytes ----

constexpr std::array<BitSpot, 4> kTenkeySelect = {{{106643, 4}, {106741, 2}, {106745, 1}, {106734, 3}}};
constexpr std::array<BitSpot, 3> kScanSuspend = {{{106648, 4}, {106739, 4}, {106739, 3}}};
constexpr std::array<BitSpot, 3> kRotarySelect = {{{-1, 0}, {106646, 3}, {106646, 4}}};
constexpr std::array<BitSpot, 2> kRotaryStatus = {{{106735, 1}, {106646, 4}}};
constexpr std::array<BitSpot, 3> kMemoryRecall = {{{106642, 0}, {106642, 1}, {106741, 1}}};
constexpr std::array<BitSpot, 2> kPowerSwitch = {{{106645, 4}, {106721, 7}}};
constexpr std::array<BitSpot, 2> kBatteryRfPower = {{{106721, 2}, {106721, 3}}};

template <const auto& Spots, const char* const* List>
void PickSpreadCase(CellFrame& f) {
    int32_t value = 0;
    PickSpread(f, *List, Spots, &value);
}

constexpr const char* kTenkeyList = "GI_Sheet_Sel_KDisp_Tenkey";
constexpr const char* kSuspendList = "GI_Sheet_Sel_HookOffSuspend";
constexpr const char* kRotaryList = "GI_Sheet_Sel_KDisp_Rotary";
constexpr const char* kRotaryStatList = "GI_Sheet_Sel_KDisp_Rotary_Stat";
constexpr const char* kMrCodeList = "GI_Sheet_Sel_MrCode";
constexpr const char* kPowerSwitchList = "GI_Sheet_Sel_Power_Switch";
constexpr const char* kBatteryRfList = "GI_Sheet_Sel_Batt_RfPwr";

void TenkeySelect(CellFrame& f) {
    if (IsOpeningKey(f.Key())) {
        OpenModelImage(f);
        const int key = f.Capsule.Key;
        f.Capsule.Key = kKeyNone;  // the value is only shown
        PickSpreadCase<kTenkeySelect, &kTenkeyList>(f);
        f.Capsule.Key = key;
        return;
    }
    PickSpreadCase<kTenkeySelect, &kTenkeyList>(f);
}

void ImageTenkeySelect(CellFrame& f) {
    int32_t value = 0;
    if (PickSpread(f, kTenkeyList, kTenkeySelect, &value)) f.RefreshFlags |= RefreshAll;
}

// The ten-key time-out: 0.5 to 10 seconds in tenths.
int EditTenkeyTimeout(CellFrame& f, int32_t* value) {
    return EditScaledDecimal(f.Capsule, value, 10, 5, 100, false, 0, &f.Result);
}

// A key of the digit, colon, Enter, Space, Backspace or 'o' classes opens the model image
// instead of editing; the value is then only shown.
void TenkeyTimeout(CellFrame& f) {
    constexpr int kOffset = 106752;
    const std::optional<int> byte = ImageByte(f, kOffset);
    if (!byte) return;
    int32_t value = *byte;
    const int key = f.Capsule.Key;
    const bool opens = key != kKeyNone && IsCharOfClasses(key, 0x9C2);
    if (opens) {
        OpenModelImage(f);
        f.Capsule.Key = kKeyNone;  // the value is only shown, editing never begins
    }
    if (EditTenkeyTimeout(f, &value) == 1) SetImageByte(f, kOffset, value);
    if (opens) f.Capsule.Key = key;
}


void FitRotaryStatus(CellFrame& f, int32_t* value) { FitRotaryStatusOption(f.Capsule, value); }

void RotaryStatusCase(CellFrame& f, bool model_image) {
    if (!model_image && IsOpeningKey(f.Key())) {
        OpenModelImage(f);
        const int key = f.Capsule.Key;
        f.Capsule.Key = kKeyNone;
        int32_t shown = 0;
        PickSpread(f, kRotaryStatList, kRotaryStatus, &shown);
        f.Capsule.Key = key;
        if (IsRotaryStatusOptionUnavailable(f.Capsule, shown)) f.Capsule.MarkWarning = 1;
        return;
    }
    int32_t value = 0;
    const bool changed = PickSpread(f, kRotaryStatList, kRotaryStatus, &value, &FitRotaryStatus);
    if (changed && model_image) f.RefreshFlags |= RefreshAll;
    if (value >= 0 && IsRotaryStatusOptionUnavailable(f.Capsule, value)) f.Capsule.MarkWarning = 1;
}

void RotaryStatus(CellFrame& f) { RotaryStatusCase(f, false); }
void ImageRotaryStatus(CellFrame& f) { RotaryStatusCase(f, true); }

// The power switch: on the variants 0..2 the switch has no value 1 or 3 (bit 0 set). A step
// that lands there goes on (Space to 0, Backspace to 2); a stored one is marked.
void PowerSwitch(CellFrame& f) {
    int32_t value = 0;
    PickSpread(f, kPowerSwitchList, kPowerSwitch, &value);
    const int view = CurrentViewType();
    if (view < 0 || view > 2 || value < 0 || (value & 1) == 0) return;
    if (f.Key() == kKeySpace || f.Key() == kKeyBack) {
        const int32_t fitted = f.Key() == kKeySpace ? 0 : 2;
        WriteSpread(f, kPowerSwitch, fitted);
        ShowOption(f, kPowerSwitchList, fitted);
    } else {
        f.Capsule.MarkWarning = 1;
    }
}

// RF power on battery: the value 0 is taken as 1 (shown as 1; the image keeps 0 until a value
// is committed).
void BatteryRfPower(CellFrame& f) {
    const std::optional<int32_t> stored = ReadSpread(f, kBatteryRfPower);
    if (!stored) return;
    int32_t value = *stored == 0 ? 1 : *stored;
    if (EditListPickFlex0(f.Capsule, kBatteryRfList, &value, &f.Result) == 1) WriteSpread(f, kBatteryRfPower, value);
}

// ---- Display ----

void OpeningText(CellFrame& f) {
    if (f.Image != nullptr && f.Image->Size() >= kOpeningText + 8)
        EditDocumentSegText(f, std::span<uint8_t>(f.Image->Bytes() + kOpeningText, 8));
    f.RefreshFlags |= RefreshAll;
}

// The opening beep is greyed while no opening text is set (on the variants with a display).
bool OpeningTextBlank(const CellFrame& f) {
    if (CurrentViewType() == 2 || f.Image == nullptr || f.Image->Size() < kOpeningText + 8) return false;
    return IsBlankText(f.Image->Bytes() + kOpeningText, 8);
}

// ---- Call keys ----

template <int Offset>
void CallKey(CellFrame& f) {
    const std::optional<uint32_t> word = ImageBe16(f, Offset);
    if (!word || f.Image == nullptr) return;
    int32_t value = static_cast<int32_t>(*word);
    if (EditCallListRef(f.Capsule, *f.Image, "All", &value, true, &f.Result) == 1)
        SetImageBe16(f, Offset, static_cast<uint32_t>(value) & 0xFFFF);
}

// ---- Signal-select table (channel-group records at the cell's index) ----

datCh GroupRecord(CellFrame& f) {
    datCh r(f.Image);
    r.Decode(kKindChGrp, f.Index);
    return r;
}

// The channel of an entry: the record model does not keep it, so it always reads 0.
void SigSelChannel(CellFrame& f) {
    if (f.Image == nullptr) return;
    datCh r = GroupRecord(f);
    int32_t channel = r.ChGrpChannel;
    if (EditGroupChannel(f.Capsule, &channel, &f.Result) == 1) {
        r.ChGrpChannel = channel;
        r.StoreAndReload();
        f.RefreshFlags |= RefreshAll;
    }
}

void SigSelMode(CellFrame& f) {
    if (f.Image == nullptr) return;
    datCh r = GroupRecord(f);
    int32_t type = r.ChGrpType;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_REncPSelDisp_Position", &type, &f.Result) == 1) {
        if (type != r.ChGrpType) r.ChGrpNumber = 0;
        r.ChGrpType = type;
        r.StoreAndReload();
        f.RefreshFlags |= RefreshAll;
    }
}

void SigSelFunction(CellFrame& f) {
    if (f.Image == nullptr) return;
    datCh r = GroupRecord(f);
    int32_t number = r.ChGrpNumber;
    ShowNotUsedDashes(f.Capsule, &number, r.ChGrpType, r.ChGrpType, &f.Result);
}

// ---- Extended functions ----

// A bound of the user CTCSS range from a line of "GI_Value_User_Ctcss": a plain decimal
// number (an empty or unreadable line reads 0), in tenths of a hertz.
int UserCtcssLine(int line) {
    const std::string text = LookupText("GI_Value_User_Ctcss", line);
    int value = 0;
    const char* begin = text.data();
    while (begin < text.data() + text.size() && *begin == ' ') ++begin;
    std::from_chars(begin, text.data() + text.size(), value);
    return value;
}

int UserCtcss(CellFrame& f, const FieldRow&, int32_t* value) {
    const int lo = std::max(UserCtcssLine(0), 600);
    const int hi = std::min(UserCtcssLine(1), 3000);
    return EditDecimal(f.Capsule, value, 1, 1, lo * 0.1, hi * 0.1, 1, true, false, &f.Result);
}

// A beep frequency stored in tenths of a hertz, edited in hertz.
int BeepFrequency(CellFrame& f, const FieldRow&, int32_t* value) {
    int32_t hz = *value / 10;
    if (EditInt(f.Capsule, &hz, 400, 3000, &f.Result) != 1) return 0;
    *value = hz * 10;
    return 1;
}

// The water-draining beep exists only in maker mode; otherwise the cell is empty and deaf.
void DrainBeep(CellFrame& f) {
    constexpr int kOffset = 868;
    if (!TheCellHost().MakerMode()) {
        f.Capsule.Text.clear();
        return;
    }
    const std::optional<uint32_t> word = ImageBe16(f, kOffset);
    if (!word) return;
    int32_t hz = static_cast<int32_t>(*word) / 10;
    if (EditWrappedInt(f.Capsule, &hz, 100, 500, 0, 2, std::nullopt, false, false, &f.Result) == 1)
        SetImageBe16(f, kOffset, static_cast<uint32_t>(hz * 10) & 0xFFFF);
}

const FieldRow kKeyRows[] = {
    // Key and display settings.
    Row(CL_KDisp_DigiKey_Mode, Bit(116427, 5)).Pick("GI_Sheet_Sel_DigiKeyMode_Text").RefreshAlways(),
    Row(CL_MdlImgDisp_Tenkey_Timeout, Byte(106752)).Timer(10, false, 5, 100),
    Row(CL_KDisp_HangAct_Moni, Bit(106648, 7)).OnOff(),
    Row(CL_KDisp_HangAct_Scan, Bit(106648, 5)).OnOff(),
    Row(CL_KDisp_HangAct_PrioA, Bit(106648, 6)).Pick(kEnable3),
    Row(CL_KDisp_AmpOnOff, Bit(106646, 0)).Pick("GI_Sheet_Sel_Misc_Enable4"),
    Row(CL_KDisp_OpeningBeep, Bits(106641, 7, 6))
        .Pick("GI_Sheet_Sel_KDisp_Opening_Beep")
        .Grey(When(&OpeningTextBlank)),
    Row(CL_KDisp_ScrollTimer, Byte(106747)).Timer(10, true).Mirror(Byte(110617)),
    Row(CL_KDisp_DispLines, Bit(106645, 2)).Pick("GI_Sheet_Sel_KDisp_Lines").RefreshAlways(),
    Row(CL_KDisp_Icon_GPS, Bit(106735, 7)).Pick("GI_Sheet_Sel_Misc_OnOff_I"),
    Row(CL_KDisp_RfPoSel, Bit(106646, 2)).Pick("GI_Sheet_Sel_KDisp_RfPwr"),
    Row(CL_KDisp_PrioA_SwOn, Bit(106644, 1)).Pick(kEnable3),
    Row(CL_KDisp_PrioA_AutoReset, Bit(106733, 4)).Pick(kEnable3),
    Row(CL_KDisp_PrioA_ClearDown, Bit(106645, 7)).Pick(kEnable3),
    Row(CL_KDisp_Auto_KeyLock_Timer, Be16(106630)).MinSec(0, 3600, 1, true),

    // Extended functions.
    Row(CL_Exp_UserCtcss, Be16(107220)).Custom(&UserCtcss),
    Row(CL_Exp_Emer_SwOnTimer, Byte(106666)).Timer(10),
    Row(CL_Exp_Emer_SwOffTimer, Byte(106667)).Timer(10),
    Row(CL_Exp_Emer_StartRepeat, Byte(106668)).Timer(1),
    Row(CL_Exp_BeepFreq_Low, Be16(106622)).Custom(&BeepFrequency),
    Row(CL_Exp_BeepFreq_High, Be16(106624)).Custom(&BeepFrequency),
    Row(CL_Exp_BeepFreq_High2, Be16(106626)).Custom(&BeepFrequency),
    Row(CL_Exp_DtcsInv_Tx, Bit(106642, 7)).Pick("GI_Sheet_Sel_Exp_DtcsInv"),
    Row(CL_Exp_DtcsInv_Rx, Bit(106642, 6)).Pick("GI_Sheet_Sel_Exp_DtcsInv"),
    Row(CL_Exp_RxExo_On, Bit(106648, 3)).OnOff(),
    Row(CL_Exp_RxExo_Delay, Byte(106678)).Timer(10, true),
    Row(CL_Exp_ExPttDelay, Byte(106679)).Timer(10, true),
    Row(CL_Exp_ToneMuteExPtt, Bit(106648, 2)).OnOff(),
    Row(CL_Exp_Ignition, Bit(72166, 4)).OnOff(),
    Row(CL_Exp_IgnitionTimer, Byte(106680)).MinSec(0, 7200, 30),
    Row(CL_Exp_ClShift, Bits(106645, 1, 0)).Pick("GI_Sheet_Sel_Exp_ClShift"),
    Row(CL_Exp_BattTypeChange, Bit(106645, 3)).Pick(kEnable3),
    Row(CL_Exp_BattChangeMode, Bit(106733, 7)).Pick("GI_Sheet_Sel_BattChangeType"),
};

// The key cells of the key sheet that open the model image, those that never do, and the
// key cells of the model image.
constexpr int kKeysOpeningImage[] = {
    CL_KDisp_Key_Conv_RightUp,  CL_KDisp_Key_Conv_RightDn,  CL_KDisp_Key_Conv_Upper,   CL_KDisp_Key_Conv_Lower,
    CL_KDisp_Key_Conv_DialCw,   CL_KDisp_Key_Conv_P0,       CL_KDisp_Key_Conv_P1,      CL_KDisp_Key_Conv_P2,
    CL_KDisp_Key_Conv_P3,       CL_KDisp_Key_Conv_P4,       CL_KDisp_Key_Conv_Opf0,    CL_KDisp_Key_Conv_Opf1,
    CL_KDisp_Key_Conv_Opf2,     CL_KDisp_Key_Conv_Up,       CL_KDisp_Key_Conv_Down,    CL_KDisp_Key_Shift_RightUp,
    CL_KDisp_Key_Shift_RightDn, CL_KDisp_Key_Shift_Upper,   CL_KDisp_Key_Shift_Lower,  CL_KDisp_Key_Shift_DialCw,
    CL_KDisp_Key_Shift_P0,      CL_KDisp_Key_Shift_P1,      CL_KDisp_Key_Shift_P2,     CL_KDisp_Key_Shift_P3,
    CL_KDisp_Key_Shift_P4,      CL_KDisp_Key_Shift_Opf0,    CL_KDisp_Key_Shift_Opf1,   CL_KDisp_Key_Shift_Opf2,
    CL_KDisp_Key_Shift_Up,      CL_KDisp_Key_Shift_Down,
};
constexpr int kKeysWithoutImage[] = {CL_KDisp_Key_Conv_ExtEmr, CL_KDisp_Key_Conv_Opf, CL_KDisp_Key_Shift_ExtEmr,
                                     CL_KDisp_Key_Shift_Opf};
constexpr int kImageKeys[] = {
    CL_MdlImgDisp_Key_Conv_RightUp,  CL_MdlImgDisp_Key_Conv_RightDn, CL_MdlImgDisp_Key_Conv_Upper,
    CL_MdlImgDisp_Key_Conv_Lower,    CL_MdlImgDisp_Key_Conv_DialCw,  CL_MdlImgDisp_Key_Conv_P0,
    CL_MdlImgDisp_Key_Conv_P1,       CL_MdlImgDisp_Key_Conv_P2,      CL_MdlImgDisp_Key_Conv_P3,
    CL_MdlImgDisp_Key_Conv_P4,       CL_MdlImgDisp_Key_Conv_Opf0,    CL_MdlImgDisp_Key_Conv_Opf1,
    CL_MdlImgDisp_Key_Conv_Opf2,     CL_MdlImgDisp_Key_Conv_ExtEmr,  CL_MdlImgDisp_Key_Conv_Up,
    CL_MdlImgDisp_Key_Conv_Down,     CL_MdlImgDisp_Key_Shift_RightUp, CL_MdlImgDisp_Key_Shift_RightDn,
    CL_MdlImgDisp_Key_Shift_Upper,   CL_MdlImgDisp_Key_Shift_Lower,  CL_MdlImgDisp_Key_Shift_DialCw,
    CL_MdlImgDisp_Key_Shift_P0,      CL_MdlImgDisp_Key_Shift_P1,     CL_MdlImgDisp_Key_Shift_P2,
    CL_MdlImgDisp_Key_Shift_P3,      CL_MdlImgDisp_Key_Shift_P4,     CL_MdlImgDisp_Key_Shift_Opf0,
    CL_MdlImgDisp_Key_Shift_Opf1,    CL_MdlImgDisp_Key_Shift_Opf2,   CL_MdlImgDisp_Key_Shift_ExtEmr,
    CL_MdlImgDisp_Key_Shift_Up,      CL_MdlImgDisp_Key_Shift_Down,
};

}  // namespace

void RegisterKeyDisplayCases() {
    RegisterFieldRows(kKeyRows);
    for (int id : kKeysOpeningImage) RegisterCellCase(id, &KeyOpeningModelImage);
    for (int id : kKeysWithoutImage) RegisterCellCase(id, &KeyFunction);
    for (int id : kImageKeys) RegisterCellCase(id, &KeyFunction);

    RegisterCellCase(CL_KDisp_Tenkey_Select, &TenkeySelect);
    RegisterCellCase(CL_MdlImgDisp_Tenkey_Select, &ImageTenkeySelect);
    RegisterCellCase(CL_KDisp_Tenkey_Timeout, &TenkeyTimeout);
    RegisterCellCase(CL_KDisp_HangAct_ScanSuspend, &PickSpreadCase<kScanSuspend, &kSuspendList>);
    RegisterCellCase(CL_KDisp_OpeningText, &OpeningText);
    RegisterCellCase(CL_KDisp_RotarySel, &PickSpreadCase<kRotarySelect, &kRotaryList>);
    RegisterCellCase(CL_KDisp_RotarySelStat, &RotaryStatus);
    RegisterCellCase(CL_MdlImgDisp_RotarySelStat, &ImageRotaryStatus);
    RegisterCellCase(CL_KDisp_MrCode, &PickSpreadCase<kMemoryRecall, &kMrCodeList>);
    RegisterCellCase(CL_KDisp_PwrSW, &PowerSwitch);
    RegisterCellCase(CL_KDisp_PwrSW_HH, &PowerSwitch);
    RegisterCellCase(CL_KDisp_RfPoBatt, &BatteryRfPower);
    RegisterCellCase(CL_KDisp_KeyAssign_CallA, &CallKey<106844>);
    RegisterCellCase(CL_KDisp_KeyAssign_CallB, &CallKey<106846>);
    RegisterCellCase(CL_KDisp_SigSelTbl_Set, &SigSelChannel);
    RegisterCellCase(CL_KDisp_SigSelTbl_Mode, &SigSelMode);
    RegisterCellCase(CL_KDisp_SigSelTbl_Ope, &SigSelFunction);
    RegisterCellCase(CL_Exp_DrainBuzzBeep, &DrainBeep);
}

}  // namespace cells
