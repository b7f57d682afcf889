// Scan cells: the scan lists (record kind 7, one row a list) and the settings common to all
// scans, the voting-scan timers and levels among them. The list fields are fields of the
// row's record; the common settings are bytes and bits of the document image. Plain values
// are rows of the image-field table; the priority and transmit channels, the two values
// spread over two bytes and the RSSI vote timer are small cases of their own.
#include <array>

#include "cells/cellvocab.h"
#include "cells/editint.h"
#include "cells/editrefs.h"
#include "cells/fieldtable.h"
#include "cells/spreadvalue.h"
#include "common/cmcEeprom.h"
#include "image/document.h"
#include "image/imageops.h"

namespace cells {

namespace {

constexpr const char* kOnOff2 = "GI_Sheet_Sel_Misc_OnOff2";
constexpr const char* kVoteCheck = "GI_Sheet_Sel_Vote_Check_BeforeRSSI";
constexpr int kChannelRef1 = 71338;  // channel reference words (channel indices)
constexpr int kChannelRef2 = 71340;
constexpr int kPriorityScan = 2;     // the scan mode with priority channels

// ---- Applicability of the list fields ----

bool ScanOff(const CellFrame& f) { return f.Rec.ScanMode == 0; }
bool NotPriorityScan(const CellFrame& f) { return f.Rec.ScanMode != kPriorityScan; }
bool NoTalkBack(const CellFrame& f) { return f.Rec.ScanMode == 0 || f.Rec.TxChType == 0; }

// "----" in silver while drawn, on every call; nothing is edited.
constexpr FieldNa NaWhen(bool (*test)(const CellFrame&)) {
    return FieldNa{When(test), NaText::Dashes4, false, false, true};
}

// ---- Priority and transmit channels ----

// The channel a channel type names: type 1 and 2 the reference words, 5 the list's own field;
// none for the other types and for a number that names no existing channel.
std::optional<int> NamedChannel(const CellFrame& f, int type, int32_t own) {
    int32_t channel = -1;
    if (type == 1 || type == 2) {
        const std::optional<uint32_t> word = ImageBe16(f, type == 1 ? kChannelRef1 : kChannelRef2);
        if (!word) return std::nullopt;
        channel = static_cast<int32_t>(*word);
    } else if (type == 5) {
        channel = own;
    } else {
        return std::nullopt;
    }
    if (channel < 0 || channel >= TotalBankChannels()) return std::nullopt;
    return channel;
}

void ScanChannel(CellFrame& f, int which) {
    if (EditScanPriorityChannel(f.Capsule, f.Rec, which, &f.Result) == 1) f.Rec.StoreAndReload();
    const int type = which == 0 ? f.Rec.Prio1Type : which == 1 ? f.Rec.Prio2Type : f.Rec.TxChType;
    const int32_t own = which == 0 ? f.Rec.Prio1Ch : which == 1 ? f.Rec.Prio2Ch : f.Rec.TxCh;
    const std::optional<int> channel = NamedChannel(f, type, own);
    if (!channel) return;
    const int bank = BankOfChannelNumber(*channel + 1);
    if (IsBankTypeB(bank)) f.Capsule.MarkError = 1;
    if (IsBankTypeF(bank)) f.Capsule.MarkWarning = 1;
}

template <int Which, bool (*NotApplicableTest)(const CellFrame&)>
void ScanChannelCase(CellFrame& f) {
    if (NotApplicableTest(f)) {
        NotApplicable(f, NaForm{NaText::Dashes4, false, true});
        return;
    }
    ScanChannel(f, Which);
}

void ScanText(CellFrame& f) {
    if (EditDocumentSegText(f, std::span<uint8_t>(f.Rec.Text)) == 1) f.Rec.StoreAndReload();
}

// ---- Common values spread over two bytes ----

constexpr std::array<BitSpot, 2> kPowerOnScan = {{{106739, 5}, {106644, 7}}};
constexpr std::array<BitSpot, 2> kVoteCheckBits = {{{106733, 6}, {106648, 0}}};

void PowerOnScan(CellFrame& f) {
    int32_t value = 0;
    PickSpread(f, "GI_Sheet_Sel_PwrOnScan", kPowerOnScan, &value);
}

// Without the digital option the RSSI check (2) is no choice for stepping: a step that lands
// on it goes on to the next value in the key's direction. A pick keeps it.
void SkipRssiCheckStep(CellFrame& f, int32_t* value) {
    if (*value != 2 || CurrentModelOptions().OptDigital) return;
    if (f.Key() == kKeySpace) *value = 0;
    else if (f.Key() == kKeyBack) *value = 1;
}

void VoteCheck(CellFrame& f) {
    int32_t value = 0;
    PickSpread(f, kVoteCheck, kVoteCheckBits, &value, &SkipRssiCheckStep);
    if (value == 2 && !CurrentModelOptions().OptDigital) f.Capsule.MarkWarning = 1;
}

// The RSSI vote timer: the byte counts tens, shown and edited as 0..2550 in steps of 10.
int RssiTimer(CellFrame& f, const FieldRow&, int32_t* value) {
    int32_t shown = *value * 10;
    if (EditWrappedInt(f.Capsule, &shown, 0, 2550, 0, 10, std::nullopt, true, false, &f.Result) != 1) return 0;
    *value = shown / 10;
    return 1;
}

const FieldRow kScanRows[] = {
    // Scan lists (record fields).
    Row(CL_ScanList_ScanMode, RecordField(&datChFields::ScanMode)).Pick("GI_Sheet_Sel_ScanMode"),
    Row(CL_ScanList_TalkBack, RecordField(&datChFields::TalkBack)).OnOff().NotApplicableWhen(NaWhen(&NoTalkBack)),
    Row(CL_ScanList_TX_Action, RecordField(&datChFields::TxAction))
        .Pick("GI_Sheet_Sel_ScanTXAct")
        .NotApplicableWhen(NaWhen(&ScanOff)),
    Row(CL_ScanList_Cancel_CH, RecordField(&datChFields::CancelCh))
        .Pick("GI_Sheet_Sel_ScanCancelCH")
        .NotApplicableWhen(NaWhen(&ScanOff)),
    Row(CL_ScanList_DispText, RecordField(&datChFields::DispText))
        .Pick("GI_Sheet_Sel_ScanList_Text")
        .NotApplicableWhen(NaWhen(&ScanOff)),
    Row(CL_ScanList_PwrSave, RecordField(&datChFields::ScanPwrSave)).Pick(kOnOff2),

    // Scan timers.
    Row(CL_ScanComm_StopTimer, Byte(106662)).Timer(10),
    Row(CL_ScanComm_ResumeTimer, Byte(106663)).Timer(10),
    Row(CL_ScanComm_StopTimerB, Byte(106716)).Timer(10),
    Row(CL_ScanComm_TalkBackTimer, Byte(106717)).Timer(10),
    Row(CL_ScanComm_ScanTimer_Fast, Byte(106649)).Timer(1000),
    Row(CL_ScanComm_ScanTimer_Slow, Byte(106650)).Timer(100),

    // Scan switches.
    Row(CL_ScanComm_NuisanceDelete, Bit(106642, 3)).OnOff(),
    Row(CL_ScanComm_AutoChCall_PmrOnly, Bit(106643, 1)).OnOff(),
    Row(CL_ScanComm_ModeSlaveScan, Bit(106643, 6)).OnOff().Notify(),
    Row(CL_ScanComm_BacklitatStopScan, Bit(106721, 4)).OnOff(),
    Row(CL_ScanComm_MonitorKeyAction, Bit(106739, 7)).Pick("GI_Sheet_Sel_MonitorKey_Action"),
    Row(CL_ScanComm_TalkBackTimerBeep, Bit(106739, 6)).OnOff(),

    // Voting scan.
    Row(CL_ScanComm_VoteAfterTalk, Bit(106739, 1)).OnOff(),
    Row(CL_ScanComm_VotePTTSideTone, Bit(106739, 0)).OnOff(),
    Row(CL_ScanComm_VoteOnFast, Bit(106733, 5)).OnOff(),
    Row(CL_ScanComm_VoteDisplayGroup, Bit(106745, 7)).OnOff(),
    Row(CL_ScanComm_VoteDisplayCH, Bit(106745, 6)).OnOff(),
    Row(CL_ScanComm_VoteStopHookOff, Bit(106745, 5)).OnOff(),
    Row(CL_ScanComm_VoteTimer_PTTSideTone, Byte(106744)).Timer(100),
    Row(CL_ScanComm_VoteTimer_ReVoteDwell, Byte(106746)).Timer(10),
    Row(CL_ScanComm_VoteTimer_LeadIn, Byte(106770)).Timer(100),
    Row(CL_ScanComm_VoteTimer_Dwell, Byte(106771)).Timer(1000),
    Row(CL_ScanComm_VoteTimer_Rssi, Byte(106772)).Custom(&RssiTimer),
    Row(CL_ScanComm_VoteLevel_Fast, SignedByte(106773)).Int(-120, -80),
    Row(CL_ScanComm_VoteLevel_L2, SignedByte(106774)).Int(-120, -80),
    Row(CL_ScanComm_VoteLevel_L0, SignedByte(106775)).Int(-120, -80),
};

}  // namespace

void RegisterScanCases() {
    RegisterFieldRows(kScanRows);
    RegisterCellCase(CL_ScanList_Prio1_CH, &ScanChannelCase<0, &NotPriorityScan>);
    RegisterCellCase(CL_ScanList_Prio2_CH, &ScanChannelCase<1, &NotPriorityScan>);
    RegisterCellCase(CL_ScanList_TX_CH, &ScanChannelCase<2, &ScanOff>);
    RegisterCellCase(CL_ScanList_Text, &ScanText);
    RegisterCellCase(CL_ScanComm_PwrOnScan, &PowerOnScan);
    RegisterCellCase(CL_ScanComm_VoteCheckCONT, &VoteCheck);
}

}  // namespace cells
