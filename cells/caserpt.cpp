// The repeater window's cells: the LTR and VEXA repeater lists of the bank on show (growing on
// their new-entry row, home repeaters, frequencies and options), the zone's receive talk-group
// slots, and the multi-site repeater and site lists, which this model does not hold.
#include <cstdio>
#include <span>
#include <string>

#include "cells/bankcells.h"
#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellhost.h"
#include "cells/cellvocab.h"
#include "cells/channelcells.h"
#include "cells/editfreq.h"
#include "cells/editpick.h"
#include "cells/editref.h"
#include "common/cmcEvMan.h"
#include "common/cmcGTex.h"
#include "common/eventcodes.h"
#include "image/datCh.h"
#include "image/imageops.h"

namespace cells {

namespace {

constexpr int kWideNarrowByte = 106734;  // bit 7: wide/narrow switch mode
constexpr int kBankNames = 107246;       // 54 bytes a bank, the name first
constexpr int kNewEntryOffset = 5'000'000;

// What differs between the LTR and the VEXA list.
struct RptList {
    ChKind kind;
    int insert_event;
    int bank_capacity;
    int total_capacity;
};
constexpr RptList kLtrList{kKindRpt, ev::InsertLtrRepeater, 20, 160};
constexpr RptList kVexaList{kKindVexaRpt, ev::InsertVexaRepeater, 30, 240};

const RptList& ListOf(const CellFrame& f) { return f.Category == CT_VEXA_Rpt ? kVexaList : kLtrList; }
ListRange& RangeOf(CellFrame& f) {
    if (f.Category == CT_VEXA_Rpt) return f.VexaRptRange;
    if (f.Category == CT_Multisite_Rpt) return f.MultisiteRptRange;
    return f.RptRange;
}

// The bank of the open list sheet; -1 when no list sheet answers with a bank.
int AnsweredBank() {
    const cmcEvAns* answer = TheEvMan().Ask(ev::AskCurrentBank);
    if (answer == nullptr || answer->value < 0 || answer->value > 7) return -1;
    return static_cast<int>(answer->value);
}

bool IsNewEntryKey(const CellFrame& f) { return IsNewChannelKey(f); }

// The new-entry row: a key that adds an entry inserts it at this row, reads the record again
// and packs the image. A full list shows the overflow box; nothing changes then.
bool AddEntryForRow(CellFrame& f) {
    f.Capsule.Text.clear();
    if (!IsNewEntryKey(f)) return false;
    const RptList& list = ListOf(f);
    const int bank = AnsweredBank();
    if (bank < 0) return false;
    if (BankListTotal(list.kind) >= list.total_capacity || BankListCount(bank, list.kind) >= list.bank_capacity ||
        !IsCountAllowed(f.Category, BankListCount(bank, list.kind) + 1, bank)) {
        ShowListOverflow(false);
        return false;
    }
    const int before = BankListCount(bank, list.kind);
    TheEvMan().Send(list.insert_event, bank, f.Index);
    if (BankListCount(bank, list.kind) <= before) return false;
    RangeOf(f) = GetBankListRange(bank, list.kind);
    f.RowOutOfRange = false;
    f.Rec.Reload();
    PackDocument(f);
    return true;
}

void ReceiveFrequency(CellFrame& f) {
    if (f.RowOutOfRange && !AddEntryForRow(f)) return;
    if (EditFrequency(f.Capsule, RepeaterFrequencies(f.Rec), true, kNewEntryOffset, &f.Result) == 1) {
        f.Rec.StoreAndReload();
        TheEvMan().Post(ev::RepaintAll);
    }
    if (!f.Capsule.Text.empty() && FilterByFrequencyLimits(f.Rec.RptRxFreq) == -1) f.Capsule.MarkError = 1;
}

void TransmitFrequency(CellFrame& f) {
    if (f.RowOutOfRange) {
        f.Capsule.Text.clear();
        return;
    }
    if (EditFrequency(f.Capsule, RepeaterFrequencies(f.Rec), false, 0, &f.Result) == 1) f.Rec.StoreAndReload();
    if (FilterByFrequencyLimits(f.Rec.RptTxFreq) == -1) f.Capsule.MarkError = 1;
}

void EntryNumber(CellFrame& f) {
    if (f.RowOutOfRange) {
        f.Capsule.Text = LookupText("GI_NewChTitle");
        return;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", f.Index - RangeOf(f).First + 1);
    f.Capsule.Text = buf;
}

// The bank's name, written in place; only while a list sheet names the bank.
void BankText(CellFrame& f) {
    const int bank = AnsweredBank();
    if (bank < 0) {
        f.Capsule.Text.clear();
        return;
    }
    const int place = kBankNames + 54 * bank;
    if (f.Image == nullptr || f.Image->Size() < place + 8) return;
    EditDocumentSegText(f, std::span<uint8_t>(f.Image->Bytes() + place, 8));
}

void AreaBit(CellFrame& f) {
    int bit = 0;
    if (f.CellId == CL_Rpt_AreaBit) bit = f.Rec.LtrFlag7;
    if (f.CellId == CL_Rpt_VEXA_AreaBit) bit = f.Rec.VexaBit;
    f.Capsule.Text = LookupText("GI_AreaSetBit_Bar", bit != 0 ? 1 : 0);
}

void HomeAttribute(CellFrame& f) {
    if (f.RowOutOfRange) {
        f.Capsule.Text.clear();
        return;
    }
    const bool vexa = f.Category == CT_VEXA_Rpt;
    if (f.Rec.RptRxFreq != 0) {
        int32_t value = 0;
        const char* key = vexa ? "GI_Sheet_Sel_Rpt_Atr_VEXA" : "GI_Sheet_Sel_Rpt_Atr";
        if (EditListPickShownFlex0(f.Capsule, key, &value, &f.Result) == 1 && value != 0 && (vexa || value == 1)) {
            if ((value & 1) != 0) f.Rec.Attr |= kAttrIsHomeRpt;
            if (vexa && (value & 2) != 0) f.Rec.Attr |= kAttrIsHomeRpt2;
            f.Rec.StoreAndReload();
            TheEvMan().Post(ev::RepaintAll);
        }
    }
    if ((f.Rec.Attr & kAttrIsHomeRpt) != 0) {
        f.Capsule.Text = vexa ? "H1" : "H";
    } else if (vexa && (f.Rec.Attr & kAttrIsHomeRpt2) != 0) {
        f.Capsule.Text = "H2";
    } else {
        f.Capsule.Text.clear();
    }
    const int home = vexa ? f.Rec.VexaHome1 : f.Rec.HomeRptNo;
    if (home < 1 || home > (vexa ? 30 : 20)) f.Capsule.MarkError = 1;
}

// A pick of the entry record that edits only existing entries.
void EntryPick(CellFrame& f, const char* key, int32_t& field) {
    if (f.RowOutOfRange) {
        f.Capsule.Text.clear();
        return;
    }
    int32_t value = field;
    if (EditListPickShownFlex0(f.Capsule, key, &value, &f.Result) == 1) {
        field = value;
        f.Rec.StoreAndReload();
    }
}

void DataOption(CellFrame& f) {
    int32_t& field = f.CellId == CL_Rpt_RxDat ? f.Rec.RptRxDat : f.CellId == CL_Rpt_TxDat ? f.Rec.RptTxDat : f.Rec.RptPhone;
    EntryPick(f, "GI_Sheet_Sel_Misc_OnOff2", field);
}

// The VEXA phone option is not held by this model's image.
void VexaPhone(CellFrame& f) {
    int32_t value = 0;
    EntryPick(f, "GI_Sheet_Sel_Misc_OnOff2", value);
}

void Narrow(CellFrame& f) {
    if (f.RowOutOfRange) {
        f.Capsule.Text.clear();
        return;
    }
    const bool switch_mode = ImageBit(f, kWideNarrowByte, 7).value_or(0) != 0;
    const bool switch_form = f.Rec.RptNar == 2 || f.Rec.RptNar == 3;
    int32_t value = f.Rec.RptNar;
    int changed;
    if (!switch_mode && !switch_form) {
        changed = EditListPickShownFlex0(f.Capsule, "GI_Sheet_Sel_Mch_Nar", &value, &f.Result);
    } else {
        changed = EditListPickShownMark(f.Capsule, "GI_Sheet_Sel_Mch_WNM", &value, &f.Result);
        if (changed == 1) f.RefreshFlags |= RefreshAll;
    }
    if (changed == 1) {
        f.Rec.RptNar = value;
        f.Rec.StoreAndReload();
    }
    if ((f.Rec.RptNar == 2 || f.Rec.RptNar == 3) && !switch_mode) f.Capsule.MarkWarning = 1;
}

// Power 0 is shown as the lowest power (3); it is written only by a commit.
void RfPower(CellFrame& f) {
    if (f.Rec.RptRfPo == 0) f.Rec.RptRfPo = 3;
    EntryPick(f, "GI_Sheet_Sel_Mch_RfPwr", f.Rec.RptRfPo);
}

// ---- Zone receive talk groups (the bank on show) ----

bool ShownBankIsVexa() {
    const int bank = QueryCurrentBank();
    return bank >= 0 && bank < 8 && IsVEXABank(bank);
}

void TalkGroupOn(CellFrame& f) {
    const int bit = ShownBankIsVexa() ? 1 : 0;
    int32_t value = (f.Rec.RxTgOn >> bit) & 1;
    if (EditListPickShownFlex0(f.Capsule, "GI_Sheet_Sel_Misc_OnOff", &value, &f.Result) == 1) {
        f.Rec.RxTgOn = (f.Rec.RxTgOn & ~(1 << bit)) | ((value & 1) << bit);
        f.Rec.StoreAndReload();
    }
}

void TalkGroupEntry(CellFrame& f) {
    const bool vexa = ShownBankIsVexa();
    const bool on = ((f.Rec.RxTgOn >> (vexa ? 1 : 0)) & 1) != 0;
    if (!on) Greyed(f);
    int32_t& field = vexa ? f.Rec.RxTgTrunk : f.Rec.RxTgConv;
    int32_t value = field;
    if (f.Image != nullptr &&
        EditCallListRef(f.Capsule, *f.Image, vexa ? "NXDNSingle" : "NXDNConv", &value, true, &f.Result) == 1) {
        field = value;
        f.Rec.StoreAndReload();
    }
    if (on && !IsCallListTalkGroupUsable(vexa ? f.Rec.RxTgTrunk : f.Rec.RxTgConv, vexa)) f.Capsule.MarkError = 1;
}

// dPMR zone talk groups are not held by this model's image.
void DpmrTalkGroupOn(CellFrame& f) {
    int32_t value = 0;
    if (EditListPickShownFlex0(f.Capsule, "GI_Sheet_Sel_Misc_OnOff", &value, &f.Result) == 1) f.Rec.StoreAndReload();
    f.RefreshFlags |= RefreshAll;
}

// ---- Multi-site lists (empty in this model) ----

void MultisiteAreaBit(CellFrame& f) { f.Capsule.Text = LookupText("GI_AreaSetBit_Bar", 0); }

void MultisiteCollect(CellFrame& f) {
    if (f.Rec.RptRxFreq != 0) {
        int32_t value = 0;
        if (EditListPickShownFlex0(f.Capsule, "GI_Sheet_Sel_Rpt_AtrC_Multisite", &value, &f.Result) == 1 &&
            value != 0) {
            f.Rec.StoreAndReload();
            TheEvMan().Post(ev::RepaintAll);
        }
    }
    f.Capsule.Text.clear();
    // The collect-site number (record byte 1177) is not held in this model's image, so no row
    // is marked for it: a mark the user could never clear would only hide real errors.
}

void SiteListNumber(CellFrame& f) {
    if (f.Index >= MultisiteListCount()) {
        f.Capsule.Text = LookupText("GI_NewChTitle");
        return;
    }
    f.Capsule.Text = std::to_string(f.Index + 1);
}

// The site list's options show "---" while the site has no ID (always in this model).
void SiteListOption(CellFrame& f) {
    f.Capsule.Text = "---";
    SetFontColour(f, clSilver);
}

void RoamExpert(CellFrame& f) {
    int32_t value = TheCellHost().RoamEditOn() ? 1 : 0;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Misc_OnOff", &value, &f.Result) == 1)
        TheCellHost().SetRoamEdit(value != 0);
}

}  // namespace

void RegisterRepeaterCases() {
    RegisterCellCase(CL_Rpt_FreqR, &ReceiveFrequency);
    RegisterCellCase(CL_Rpt_VEXA_FreqR, &ReceiveFrequency);
    RegisterCellCase(CL_Rpt_FreqT, &TransmitFrequency);
    RegisterCellCase(CL_Rpt_VEXA_FreqT, &TransmitFrequency);
    RegisterCellCase(CL_Rpt_Multisite_FreqT, &TransmitFrequency);
    RegisterCellCase(CL_Rpt_No, &EntryNumber);
    RegisterCellCase(CL_Rpt_VEXA_No, &EntryNumber);
    RegisterCellCase(CL_Rpt_Multisite_No, &EntryNumber);
    RegisterCellCase(CL_Rpt_Text, &BankText);
    RegisterCellCase(CL_Rpt_AreaBit, &AreaBit);
    RegisterCellCase(CL_Rpt_VEXA_AreaBit, &AreaBit);
    RegisterCellCase(CL_Rpt_Multisite_AreaBit, &MultisiteAreaBit);
    RegisterCellCase(CL_Rpt_Atr, &HomeAttribute);
    RegisterCellCase(CL_Rpt_VEXA_Atr, &HomeAttribute);
    RegisterCellCase(CL_Rpt_RxDat, &DataOption);
    RegisterCellCase(CL_Rpt_TxDat, &DataOption);
    RegisterCellCase(CL_Rpt_Phone, &DataOption);
    RegisterCellCase(CL_Rpt_VEXA_Phone, &VexaPhone);
    RegisterCellCase(CL_Rpt_Nar, &Narrow);
    RegisterCellCase(CL_Rpt_RfPo, &RfPower);
    RegisterCellCase(CL_Rpt_VEXA_RfPo, &RfPower);
    RegisterCellCase(CL_Multisite_RfPo, &RfPower);
    RegisterCellCase(CL_Zone_Dig_RXTG_ONOFF, &TalkGroupOn);
    RegisterCellCase(CL_Zone_Dig_RXTG_TGListNo, &TalkGroupEntry);
    RegisterCellCase(CL_Zone_Dpmr_RXTG_ONOFF, &DpmrTalkGroupOn);
    RegisterCellCase(CL_Multisite_Atr_Collect, &MultisiteCollect);
    RegisterCellCase(CL_Multisite_List_No, &SiteListNumber);
    RegisterCellCase(CL_Multisite_SiteList_Areabit, &SiteListOption);
    RegisterCellCase(CL_Multisite_SiteList_OTAU, &SiteListOption);
    RegisterCellCase(CL_MultiSite_RoamExpert, &RoamExpert);
}

}  // namespace cells
