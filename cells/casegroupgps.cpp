// Channel-group, GPS, clone-comment, password and security-edit cells of the common-function
// sheets. The channel groups (record kind 36, one row a group) name a channel, a scan list or
// a zone by their type; the GPS transmit channel is checked against what a channel needs to
// send position data; the passwords are never shown in clear.
#include <algorithm>
#include <array>
#include <cstring>

#include "cells/cellhost.h"
#include "cells/cellvocab.h"
#include "cells/editname.h"
#include "cells/editpick.h"
#include "cells/editpicture.h"
#include "cells/editrefs.h"
#include "cells/editsupport.h"
#include "cells/fcache.h"
#include "cells/fieldtable.h"
#include "cells/spreadvalue.h"
#include "common/bitutil.h"
#include "common/charclass.h"
#include "common/cmcEeprom.h"
#include "common/cmcGTex.h"
#include "common/fontcolor.h"
#include "image/document.h"
#include "image/imageops.h"

namespace cells {

namespace {

constexpr const char* kGroupTypeList = "GI_Sheet_CL_Comm_ChGrp_Type_Mark";
constexpr int kGroupGreyByte = 106735;  // bit 1: the channel-group cells are greyed
constexpr int kGpsAutoByte = 106734;    // bit 2: automatic GPS
constexpr int kGpsChannel = 106812;     // the fixed GPS transmit channel (a channel index)
constexpr int kGpsFlags = 116396;       // bit 3 fixed channel, bit 1 priority, bit 2 its copy
constexpr int kBanks = 8;

// The text a set secret shows instead of its value, on screen and in print.
constexpr const char* kSecretMask = "******";

bool GroupsGreyed(const CellFrame& f) { return ImageBit(f, kGroupGreyByte, 1).value_or(0) != 0; }
bool GpsAutoOff(const CellFrame& f) { return ImageBit(f, kGpsAutoByte, 2).value_or(0) == 0; }

// ---- Channel groups ----

// The first bank with channels for which `accept` holds; none past bank 7.
template <class Accept>
std::optional<int> FirstBankWithChannels(Accept accept) {
    for (int b = 0; b < kBanks; ++b)
        if (BankChannelCount(b) > 0 && accept(b)) return b;
    return std::nullopt;
}

bool IsZoneBank(int b) { return IsBankTypeB(b) || IsBankTypeE(b); }

// Fits the group's number to a new type; a type that has nothing to name is stepped over
// (Space and Backspace) or taken back.
void FitGroupType(CellFrame& f, int32_t previous) {
    datCh& r = f.Rec;
    if (r.ChGrpType == 3) {
        if (const std::optional<int> b = FirstBankWithChannels(&IsZoneBank)) {
            r.ChGrpNumber = *b;
        } else {
            r.ChGrpType = f.Key() == kKeySpace ? 0 : f.Key() == kKeyBack ? 2 : previous;
            r.ChGrpNumber = 0;
        }
    } else if (r.ChGrpType == 1) {
        if (const std::optional<int> b = FirstBankWithChannels([](int b) { return !IsZoneBank(b); })) {
            r.ChGrpNumber = BankFirstChannel(*b);
        } else {
            r.ChGrpType = f.Key() == kKeySpace ? 2 : f.Key() == kKeyBack ? 0 : previous;
            r.ChGrpNumber = BankFirstChannel(0);
        }
    } else {
        r.ChGrpNumber = 0;
    }
}

void GroupType(CellFrame& f) {
    const int32_t previous = f.Rec.ChGrpType;
    int32_t type = previous;
    if (EditListPickMark(f.Capsule, kGroupTypeList, &type, &f.Result) == 1) {
        f.Rec.ChGrpType = type;
        FitGroupType(f, previous);
        if (f.Rec.ChGrpType != type) f.Capsule.Text = TheFCache().OptionText(kGroupTypeList, FlexMark, f.Rec.ChGrpType);
        f.Rec.StoreAndReload();
        f.RefreshFlags |= RefreshAll;
    }
    if (GroupsGreyed(f)) Greyed(f);
}

void GroupNumber(CellFrame& f) {
    int32_t number = f.Rec.ChGrpNumber;
    int changed = 0;
    switch (f.Rec.ChGrpType) {
        case 0:
            f.Capsule.Text = "---";
            Greyed(f);
            break;
        case 1: changed = EditGroupChannel(f.Capsule, &number, &f.Result); break;
        case 2: changed = EditListPickFlex0(f.Capsule, "GI_Sheet_CL_Comm_ChGrp_ScanList", &number, &f.Result); break;
        case 3: changed = EditGroupZone(f.Capsule, &number, &f.Result); break;
        default: f.Capsule.Text.clear(); break;
    }
    if (changed == 1) {
        f.Rec.ChGrpNumber = number;
        f.Rec.StoreAndReload();
    }
    if (GroupsGreyed(f)) Greyed(f);
}

// ---- GPS ----

// Whether the fixed GPS transmit channel cannot send position data: it names no channel, lies
// in a bank that does not transmit on its own (repeater, VEXA, zone banks), is inhibited, has
// no receive frequency, or is an analog channel without MSK signalling.
bool GpsChannelUnfit(CellFrame& f, int32_t channel) {
    if (channel < 0 || channel >= TotalBankChannels()) return true;
    const int bank = BankOfChannelNumber(channel + 1);
    if (IsRptBank(bank) || IsVEXABank(bank) || IsBankTypeF(bank) || IsBankTypeB(bank) || IsBankTypeE(bank))
        return true;
    datCh record(f.Image);
    record.Decode(GetChannelKind(), channel);
    return record.TxInhibit != 0 || record.RxFreq == 0 ||
           ((record.SigType == 0 || record.SigType == 1) && record.AnaSig != 3);
}

void GpsChannel(CellFrame& f) {
    const std::optional<uint32_t> word = ImageBe16(f, kGpsChannel);
    const std::optional<int> fixed = ImageBit(f, kGpsFlags, 3);
    if (!word || !fixed) return;
    int32_t channel = static_cast<int32_t>(*word);
    int32_t mode = *fixed;
    if (EditGpsTxChannel(f.Capsule, &channel, &mode, &f.Result) == 1) {
        SetImageBe16(f, kGpsChannel, static_cast<uint32_t>(channel) & 0xFFFF);
        SetImageBit(f, kGpsFlags, 3, mode != 0);
        f.RefreshFlags |= RefreshAll;
    }
    if (mode == 1 && CurrentModelOptions().OptDigital && GpsChannelUnfit(f, channel)) f.Capsule.MarkWarning = 1;
    if (GpsAutoOff(f)) Greyed(f);
}

// The priority switch; its copy beside it follows it after every call.
void GpsPriority(CellFrame& f) {
    std::optional<int> on = ImageBit(f, kGpsFlags, 1);
    if (!on) return;
    int32_t value = *on;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Misc_OnOff", &value, &f.Result) == 1)
        SetImageBit(f, kGpsFlags, 1, value != 0);
    SetImageBit(f, kGpsFlags, 2, ImageBit(f, kGpsFlags, 1).value_or(0) != 0);
    f.RefreshFlags |= RefreshAll;
    if (GpsAutoOff(f)) Greyed(f);
}

// ---- Clone comments ----

template <int Offset>
void CloneComment(CellFrame& f) {
    constexpr int kLength = 16;
    if (f.Image == nullptr || f.Image->Size() < Offset + kLength) return;
    std::array<uint8_t, kLength> text{};
    std::memcpy(text.data(), f.Image->Bytes() + Offset, kLength);
    EditPrintableName(f.Capsule, text.data(), kLength, &f.Result);
    for (uint8_t& c : text)
        if (!IsPrintableAscii(c)) c = ' ';
    std::memcpy(f.Image->Bytes() + Offset, text.data(), kLength);
}

// ---- Passwords ----

// Six 4-bit digits from `Offset` (digit k is nibble k). A set value (any digit not 0) shows
// the mask; editing begun with Enter, Space or Backspace starts from an empty text.
template <int Offset>
void DigitPassword(CellFrame& f) {
    constexpr int kDigits = 6;
    if (f.Image == nullptr || f.Image->Size() < Offset + kDigits / 2) return;
    uint8_t* bytes = f.Image->Bytes() + Offset;
    std::array<int32_t, kDigits> digits{};
    for (int k = 0; k < kDigits; ++k) digits[k] = GetNibble(bytes, k);
    EditDigitString(f.Capsule, digits.data(), kDigits, false, &f.Result);
    for (int k = 0; k < kDigits; ++k) SetNibble(bytes, k, digits[k] & 0xF);
    if (f.Result == 2 && !IsDigitKey(f.Key())) {
        f.Capsule.Text.clear();
        f.Capsule.SelStart = 0;
        f.Capsule.SelLength = 0;
    } else if (f.Result != 2) {
        const bool set = std::any_of(digits.begin(), digits.end(), [](int32_t d) { return d != 0; });
        f.Capsule.Text = set ? kSecretMask : "";
    }
}

void ClonePassword(CellFrame& f) {
    constexpr int kOffset = 106782;
    constexpr int kLength = 16;
    if (f.Image == nullptr || f.Image->Size() < kOffset + kLength) return;
    uint8_t* stored = f.Image->Bytes() + kOffset;
    std::array<uint8_t, kLength> fresh{};
    if (EditClonePassword(f.Capsule, std::span<const uint8_t>(stored, kLength), fresh, &f.Result) == 1) {
        for (int i = 0; i < kLength; ++i) stored[i] = IsPrintableAsciiChar(fresh[i]) ? fresh[i] : 0;
    }
    const bool blank = std::all_of(stored, stored + kLength, [](uint8_t c) { return c == 0; });
    if (!blank) {
        f.Capsule.Text = kSecretMask;
    } else if (f.Drawing()) {
        f.Capsule.Text = LookupText("GI_AppInd_Opt_RdWrPwd_BlankMessage");
        Greyed(f);
    } else {
        f.Capsule.Text.clear();
    }
}

// ---- Security-setting edit ----

void SecurityEdit(CellFrame& f) {
    constexpr const char* kList = "GI_Sheet_Sel_Misc_OnOff";
    CellHost& host = TheCellHost();
    int32_t value = host.SecurityEdit() != 0 ? 1 : 0;
    if (EditListPickFlex0(f.Capsule, kList, &value, &f.Result) == 1) {
        host.SetSecurityEdit(value);
        // The controller may have refused: show the switch as it stands.
        f.Capsule.Text = TheFCache().OptionText(kList, Flex0, host.SecurityEdit() != 0 ? 1 : 0);
    }
}

const FieldRow kGroupGpsRows[] = {
    Row(CL_Comm_ChGrp_ON, Bit(110088, 7)).OnOff().RefreshAlways(),
    Row(CL_Comm_Gps_Auto, Bit(kGpsAutoByte, 2)).Pick("GI_Sheet_Sel_Misc_Enable3").RefreshAlways(),
    Row(CL_Comm_Gps_TimeMarker, Be16(106748)).MinSec(0, 3599, 1).Grey(When(&GpsAutoOff)),
    Row(CL_Comm_Gps_IntervalTimer, Be16(106750)).MinSec(1, 3599, 1).Grey(When(&GpsAutoOff)),
    Row(CL_Comm_Gps_GpsIndcator, Bit(106735, 7)).OnOff(),
    Row(CL_Comm_Gps_PositionFormat, Bit(106735, 6)).Pick("GI_Sheet_Sel_GPS_Position_Format"),
};

}  // namespace

void RegisterGroupGpsCases() {
    RegisterFieldRows(kGroupGpsRows);
    RegisterCellCase(CL_Comm_ChGrp_Type, &GroupType);
    RegisterCellCase(CL_Comm_ChGrp_Number, &GroupNumber);
    RegisterCellCase(CL_Comm_Gps_MoveGps, &GpsChannel);
    RegisterCellCase(CL_Comm_Gps_Prio, &GpsPriority);
    RegisterCellCase(CL_Comm_CloneComment1, &CloneComment<106912>);
    RegisterCellCase(CL_Comm_CloneComment2, &CloneComment<106928>);
    RegisterCellCase(CL_Comm_UserPassword, &DigitPassword<106612>);
    RegisterCellCase(CL_Comm_DealerPasscode, &DigitPassword<106615>);
    RegisterCellCase(CL_Comm_ClonePasswordStr, &ClonePassword);
    RegisterCellCase(CL_Comm_SecurityExpert, &SecurityEdit);
}

}  // namespace cells
