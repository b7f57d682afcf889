// The profile cells: the rows of the digital profile lists (NXDN conventional, single-site and
// multi-site trunking), the dPMR common profile list and the five analog signalling profile
// lists. Every cell follows one row protocol (ProfileRow): a key on the row after the last
// entry appends one, a key on an entry not in use puts it into use, and an entry not in use
// shows nothing.
#include <string>

#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellops.h"
#include "cells/cellvocab.h"
#include "cells/channelcells.h"
#include "cells/editbitfield.h"
#include "cells/editname.h"
#include "cells/editpick.h"
#include "cells/editref.h"
#include "cells/editsupport.h"
#include "cells/edittwostage.h"
#include "cells/fcache.h"
#include "cells/optionfit.h"
#include "common/charclass.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "image/callrefs.h"
#include "image/datCh.h"
#include "image/document.h"
#include "image/imageops.h"

namespace cells {

namespace {

// ---- The row protocol ----

// The keys that may put a row into use.
enum class RowKeys {
    Name,       // a text character, Enter or Backspace
    Choice,     // Enter, Backspace, Space
    Reference,  // Space, Backspace, a digit, Enter
    Code,       // the reference keys and 'o', 'O'
};

bool Activates(int key, RowKeys keys) {
    if (keys == RowKeys::Name) return key != kKeyNone && IsCharOfClasses(key, kClassTextChar | kClassEnter | kClassBackspace);
    if (key == kKeyEnter || key == kKeyBack || key == kKeySpace) return true;
    if (keys == RowKeys::Choice) return false;
    const int c = KeyChar(key);
    if (IsDigitKey(c)) return true;
    return keys == RowKeys::Code && (c == 'o' || c == 'O');
}

bool IsAnalogProfile(int kind) { return kind >= static_cast<int>(kKindAnaProfSignaling); }

void PostRepaintAll() { TheEvMan().Post(ev::RepaintAll); }

// Steps 1 to 4 of the protocol, then `edit` when the entry may be edited (in use, or
// `always`), then step 5. `edit` is void(CellFrame&).
template <class Edit>
void ProfileRow(CellFrame& f, RowKeys keys, bool always, Edit edit) {
    if (f.Image == nullptr) {
        f.Capsule.Text.clear();
        return;
    }
    const bool activate = Activates(f.Key(), keys);
    int refused = 0;
    int blank = 1;
    GrowProfileListForRow(&refused, &blank, &f.Capsule, f.Rec, *f.Image, activate, f.RecKind, f.Index);
    if (refused != 0) {
        // A refused row (full list, or not the row right after the last entry) stays empty.
        if (f.RowOutOfRange) f.Capsule.Text.clear();
        return;
    }
    if (always || f.Rec.ProfOn != 0) {
        edit(f);
    } else if (activate) {
        if (IsAnalogProfile(f.RecKind))
            f.Rec.FitAnalogSignalingOptions();
        else
            f.Rec.ProfOn = 1;
        f.Rec.StoreAndReload();
        PostRepaintAll();
    } else {
        f.Capsule.Text.clear();
    }
    if (f.RowOutOfRange && blank != 0) f.Capsule.Text.clear();
}

// Whether the mark tests apply: the row holds an entry and the entry is in use.
bool CheckedEntry(const CellFrame& f) { return !f.RowOutOfRange && f.Rec.ProfOn != 0; }

// ---- Names ----

// Profile names are edited and stored as the record has them; no profile kind keeps a name in
// this model's image, so the store drops it and the redraw shows it blank.
void Name(CellFrame& f) {
    ProfileRow(f, RowKeys::Name, true, [](CellFrame& g) {
        if (EditPrintableName(g.Capsule, g.Rec.Name.data(), static_cast<int>(g.Rec.Name.size()), &g.Result) == 1) {
            g.Rec.StoreAndReload();
            PostRepaintAll();
        }
    });
}

// ---- Digital profiles ----

const char* NxdnListKind(int kind) {
    switch (kind) {
        case kKindDigiProfSst:
            return "NXDNSingle";
        case kKindDigiProfMst:
            return "NXDNMulti";
        default:
            return "NXDNConv";
    }
}

// The ID-off flag of the profile's system in a call-list entry.
bool NxdnIdOff(const datCh& entry, int kind) {
    switch (kind) {
        case kKindDigiProfSst:
            return entry.NxdnSingleOff != 0;
        case kKindDigiProfMst:
            return entry.NxdnMultiOff != 0;
        default:
            return entry.NxdnConvOff != 0;
    }
}

// A zero-based call-list reference that names no entry of the call list. The entry is
// decoded only after this test; "none" (0x7FFF) is never marked.
bool PastCallList(int32_t entry) {
    return entry != CallListRefOff && (entry < 0 || entry >= GetListCount(kKindCallList));
}

// An individual list must name an individual entry, a talk-group list a talk group, either
// with the profile system's ID on.
bool NxdnListFaulty(CellFrame& f, int32_t entry, bool individual) {
    if (entry == CallListRefOff) return false;
    if (PastCallList(entry)) return true;
    datCh e(f.Image);
    e.Decode(kKindCallList, entry);
    const bool is_individual = e.NxdnIdType != 0;
    return is_individual != individual || NxdnIdOff(e, f.RecKind);
}

void NxdnList(CellFrame& f, int32_t datChFields::*field, bool individual) {
    ProfileRow(f, RowKeys::Reference, false, [field](CellFrame& g) {
        int32_t value = g.Rec.*field;
        if (EditCallListRef(g.Capsule, *g.Image, NxdnListKind(g.RecKind), &value, true, &g.Result) == 1) {
            g.Rec.*field = value;
            g.Rec.StoreAndReload();
        }
    });
    if (f.Image != nullptr && CheckedEntry(f) && NxdnListFaulty(f, f.Rec.*field, individual)) f.Capsule.MarkError = 1;
}

void IndividualList(CellFrame& f) { NxdnList(f, &datChFields::IndList, true); }
void TalkGroupList(CellFrame& f) { NxdnList(f, &datChFields::TgList, false); }

void ChangeCallType(CellFrame& f) { ProfileRow(f, RowKeys::Choice, false, &EditChangeCallType); }

// ---- dPMR common profile (no image layout: nothing is kept) ----

// The count test and the ID-filter test of a dPMR call-list reference.
bool DpmrCallIdFaulty(CellFrame& f, int32_t entry) {
    if (entry == CallListRefOff) return false;
    if (PastCallList(entry)) return true;
    datCh e(f.Image);
    e.Decode(kKindCallList, entry);
    return e.DpmrConvOff != 0 && e.DpmrTrunkOff != 0 && IsCallListId1Filtered(entry, e, nullptr, nullptr, 3) &&
           IsCallListId2Filtered(entry, e, nullptr, nullptr, nullptr, 3);
}

void DpmrCallId(CellFrame& f) {
    ProfileRow(f, RowKeys::Reference, true, [](CellFrame& g) {
        int32_t value = g.Rec.DpmrCallId;
        if (EditCallListRef(g.Capsule, *g.Image, "dPMR", &value, true, &g.Result) == 1) {
            g.Rec.DpmrCallId = value;
            CommitRecord(g);
            PostRepaintAll();
        }
    });
    if (f.Image != nullptr && !f.RowOutOfRange && DpmrCallIdFaulty(f, f.Rec.DpmrCallId)) f.Capsule.MarkError = 1;
}

void DpmrSendStatus(CellFrame& f) {
    ProfileRow(f, RowKeys::Reference, true, [](CellFrame& g) {
        int32_t value = g.Rec.DigSendStatus;
        if (EditListPickMark(g.Capsule, "GI_Sheet_Sel_Mch_Dig_SendStatus", &value, &g.Result) == 1) {
            g.Rec.DigSendStatus = value & 1;
            CommitRecord(g);
            g.RefreshFlags |= RefreshAll;
        }
    });
}

// ---- Analog profiles: choices ----

enum class After {
    Store,         // store
    Notify,        // store, tell the memory-channel window
    RedrawAll,     // store, RefreshAll, tell the window, repaint every cell
};

struct ChoiceRow {
    int cell_id;
    int32_t datChFields::*field;
    const char* key;
    bool marked;  // FlexMark options, else Flex0
    After after;
};

const ChoiceRow kChoices[] = {
    {CL_AnaProf_Mch_CH_Mute_Lmr, &datChFields::ChMuteLmr, "GI_Sheet_Sel_Mch_ChMute", true, After::RedrawAll},
    {CL_AnaProf_Mch_Log, &datChFields::Log, "GI_Sheet_Sel_Mch_Log_Pmr", false, After::Store},
    {CL_AnaProf_Mch_Moni, &datChFields::Moni, "GI_Sheet_Sel_Mch_Moni", true, After::RedrawAll},
    {CL_AnaProf_Mch_Sel, &datChFields::Sel, "GI_Sheet_Sel_Mch_Sel", true, After::RedrawAll},
    {CL_AnaProf_Mch_Call, &datChFields::Call, "GI_Sheet_Sel_Mch_Call", true, After::RedrawAll},
    {CL_AnaProf_Mch_PTT, &datChFields::PTT, "GI_Sheet_Sel_Mch_Ptt", true, After::RedrawAll},
    {CL_AnaProf_Mch_Form, &datChFields::Form, "GI_Sheet_Sel_Mch_Form", false, After::Notify},
    {CL_AnaProf_Mch_Rpt_L, &datChFields::RptL, "GI_Sheet_Sel_Mch_LTone", false, After::Notify},
    {CL_AnaProf_Mch_Stn_L, &datChFields::StnL, "GI_Sheet_Sel_Mch_LTone", false, After::Notify},
    {CL_AnaProf_Mch_Id_L, &datChFields::IdL, "GI_Sheet_Sel_Mch_LTone", false, After::Notify},
    {CL_AnaProf_Mch_Pos, &datChFields::Pos, "GI_Sheet_Sel_Mch_Pos", false, After::Notify},
};

void Finish(CellFrame& f, After after) {
    switch (after) {
        case After::Store:
            f.Rec.StoreAndReload();
            break;
        case After::Notify:
            CommitRecord(f);
            break;
        case After::RedrawAll:
            CommitRecord(f);
            f.RefreshFlags |= RefreshAll;
            PostRepaintAll();
            break;
    }
}

const ChoiceRow* FindChoice(int cell_id) {
    for (const ChoiceRow& r : kChoices)
        if (r.cell_id == cell_id) return &r;
    return nullptr;
}

void Choice(CellFrame& f) {
    const ChoiceRow* row = FindChoice(f.CellId);
    if (row == nullptr) return;
    ProfileRow(f, RowKeys::Choice, false, [row](CellFrame& g) {
        int32_t value = g.Rec.*(row->field);
        const int changed = row->marked ? EditListPickMark(g.Capsule, row->key, &value, &g.Result)
                                        : EditListPickFlex0(g.Capsule, row->key, &value, &g.Result);
        if (changed == 1) {
            g.Rec.*(row->field) = value;
            Finish(g, row->after);
        }
    });
}

// ---- Analog profiles: signal types ----

// Two bits of SigTypeBits: `high` gives 2 x bit, `low` 1 x bit (-1: none).
struct SigTypePair {
    int high;
    int low;
    const char* key_2tone;
    const char* key_other;
    bool first_form;  // the 2-tone text in its first form (line 0), else line 1
};

int BitOf(int32_t bits, int n) { return n < 0 ? 0 : (bits >> n) & 1; }

void SignalType(CellFrame& f, const SigTypePair& pair) {
    int32_t shown = 0;
    ProfileRow(f, RowKeys::Choice, false, [&pair, &shown](CellFrame& g) {
        const ModelOptionFlags o = CurrentModelOptions();
        const int32_t read = 2 * BitOf(g.Rec.SigTypeBits, pair.high) + BitOf(g.Rec.SigTypeBits, pair.low);
        int32_t value = read;
        if (EditListPickFlex0(g.Capsule, o.Opt2Tone ? pair.key_2tone : pair.key_other, &value, &g.Result) == 1) {
            FitProfileSigSystem(g.Capsule, &value, pair.low >= 0);
            if (pair.low < 0 && value == 1) value = read;  // the decode type never takes TOLQ
            if (value != read) {
                int32_t bits = g.Rec.SigTypeBits & ~(1 << pair.high);
                bits |= ((value / 2) & 1) << pair.high;
                if (pair.low >= 0) bits = (bits & ~(1 << pair.low)) | ((value % 2) << pair.low);
                g.Rec.SigTypeBits = bits;
                CommitRecord(g);
                g.RefreshFlags |= RefreshAll;
                PostRepaintAll();
            }
        }
        shown = 2 * BitOf(g.Rec.SigTypeBits, pair.high) + BitOf(g.Rec.SigTypeBits, pair.low);
        g.Capsule.Text = AnalogProfileTypeText(shown, pair.first_form);
    });
    if (CheckedEntry(f) && IsAnalogProfileTypeUnavailable(f.Capsule, shown)) f.Capsule.MarkError = 1;
}

void SignalTypeLog(CellFrame& f) {
    SignalType(f, {0, 1, "GI_Sheet_Sel_Mch_SigType_Lmr", "GI_Sheet_Sel_Mch_SigType_Pmr", true});
}
void SignalTypeEmergency(CellFrame& f) {
    SignalType(f, {2, 3, "GI_Sheet_Sel_Mch_SigType_Emg_Lmr", "GI_Sheet_Sel_Mch_SigType_Emg_Pmr", true});
}
void SignalTypeDecode(CellFrame& f) {
    SignalType(f, {4, -1, "GI_Sheet_Sel_Mch_SigType_Dec_Lmr", "GI_Sheet_Sel_Mch_SigType_Dec_Pmr", false});
}

// The transmit signalling system, fitted to the model's options.
void TxSignal(CellFrame& f) {
    ProfileRow(f, RowKeys::Choice, false, [](CellFrame& g) {
        constexpr const char* kKey = "GI_Sheet_Sel_Mch_Tx_Signal_ListSel";
        int32_t value = g.Rec.AnaSig;
        const int picked = EditListPickFlex0(g.Capsule, kKey, &value, &g.Result);
        const bool fitted = FitAnalogSigType(g.Capsule, &value);
        if ((picked == 1 || fitted) && value != g.Rec.AnaSig) {
            g.Rec.AnaSig = value;
            g.RefreshFlags |= RefreshAll;
            g.Rec.StoreAndReload();
        }
        if (fitted) g.Capsule.Text = TheFCache().OptionText(kKey, Flex0, g.Rec.AnaSig);
    });
}

void MdcSystem(CellFrame& f) {
    ProfileRow(f, RowKeys::Choice, false, [](CellFrame& g) {
        int32_t value = g.Rec.MdcSystem;
        if (EditListTyped(g.Capsule, "GI_Sheet_Sel_Mch_Mdc_System_List", Flex0, &value, &g.Result) == 1) {
            g.Rec.MdcSystem = value & 0xFF;
            Finish(g, After::RedrawAll);
        }
    });
}

// ---- Analog profiles: code references and call numbers ----

struct CodeRow {
    int cell_id;
    int32_t datChFields::*field;
    const char* list_kind;
    bool always;
};

const CodeRow kCodes[] = {
    {CL_AnaProf_Mch_2Tone, &datChFields::TwoToneCode, "2T_OFF", false},
    {CL_AnaProf_Mch_Rpt_C, &datChFields::RptC, "5T", false},
    {CL_AnaProf_Mch_Stn_C, &datChFields::StnC, "5T", false},
    {CL_AnaProf_Mch_Id_C, &datChFields::IdC, "5T", false},
    {CL_AnaProf_Mch_Msk_Stn, &datChFields::StnC, "MSK", true},
};

void CodeReference(CellFrame& f) {
    const CodeRow* row = nullptr;
    for (const CodeRow& r : kCodes)
        if (r.cell_id == f.CellId) row = &r;
    if (row == nullptr) return;
    ProfileRow(f, RowKeys::Code, row->always, [row](CellFrame& g) {
        int32_t value = g.Rec.*(row->field);
        if (EditCallListRef(g.Capsule, *g.Image, row->list_kind, &value, true, &g.Result) == 1) {
            g.Rec.*(row->field) = value;
            g.Rec.StoreAndReload();
        }
    });
    if (!f.RowOutOfRange && PastCallList(f.Rec.*(row->field))) f.Capsule.MarkError = 1;
}

void CallNumbers(CellFrame& f, int last, int variant) {
    ProfileRow(f, RowKeys::Choice, false, [last, variant](CellFrame& g) {
        int32_t value = g.Rec.RxCNo;
        if (EditBitField(g.Capsule, &value, 1, last, variant, &g.Result) == 1) {
            g.Rec.RxCNo = value;
            g.Rec.StoreAndReload();
        }
    });
}
void TwoToneCallNumbers(CellFrame& f) { CallNumbers(f, 10, 2); }
void FiveToneCallNumbers(CellFrame& f) { CallNumbers(f, 8, 0); }

// ---- Analog profiles: MSK (edited whether or not the entry is in use) ----

void MskRepeat(CellFrame& f) {
    ProfileRow(f, RowKeys::Choice, true, [](CellFrame& g) {
        const ModelOptionFlags o = CurrentModelOptions();
        const char* key = o.Opt2T5T && o.Opt5Tone ? "GI_Sheet_Sel_Mch_Msk_Rpt_1st_Pmr"
                                                  : "GI_Sheet_Sel_Mch_Msk_Rpt_1st_Pmr_No_5T";
        int32_t mode = g.Rec.MskRpt;
        int32_t entry = g.Rec.RptC;
        const int changed = EditCallListChoice(g.Capsule, key, &mode, &entry, &g.RefreshFlags, &g.Result);
        g.Rec.MskRpt = mode;
        if (changed == 1) {
            g.Rec.RptC = entry;
            g.Rec.StoreAndReload();
        }
    });
    if (f.RowOutOfRange) return;
    const ModelOptionFlags o = CurrentModelOptions();
    if (PastCallList(f.Rec.RptC))
        f.Capsule.MarkError = 1;
    else if (f.Rec.MskRpt == 1 && !o.Opt5Tone)
        f.Capsule.MarkError = 1;
    else if (f.Rec.MskRpt == 1 && !o.Opt2T5T)
        f.Capsule.MarkWarning = 1;
}

// Seven call numbers in the low seven bits; the top bit of the byte survives every edit.
void MskCallNumbers(CellFrame& f) {
    ProfileRow(f, RowKeys::Choice, true, [](CellFrame& g) {
        const int32_t old = g.Rec.MskRxCNo;
        int32_t value = 2 * (old % 128);
        if (EditBitField(g.Capsule, &value, 1, 7, 0, &g.Result) == 1) {
            g.Rec.MskRxCNo = value / 2 + (old >= 128 ? 128 : 0);
            g.Rec.StoreAndReload();
        }
    });
}

void MskSendStatus(CellFrame& f) {
    ProfileRow(f, RowKeys::Choice, true, [](CellFrame& g) {
        int32_t value = g.Rec.MskSendStatus;
        if (EditListPickMark(g.Capsule, "GI_Sheet_Sel_Mch_SendStatus", &value, &g.Result) == 1) {
            g.Rec.MskSendStatus = value & 1;
            CommitRecord(g);
            g.RefreshFlags |= RefreshAll;
        }
    });
}

}  // namespace

void RegisterProfileCases() {
    for (int id : {CL_DigiConvProf_Name, CL_DigiSstProf_Name, CL_DigiMstProf_Name, CL_DpmrComProf_Name,
                   CL_AnaProf_Com_Name, CL_AnaProf_2Tone_Name, CL_AnaProf_5Tone_Name, CL_AnaProf_MSK_Name})
        RegisterCellCase(id, &Name);
    for (int id : {CL_DigiConvProf_Mch_Change_Call_Type, CL_DigiSstProf_Mch_VEXA_Change_Call_Type,
                   CL_DigiMstProf_Mch_VEXA_Change_Call_Type})
        RegisterCellCase(id, &ChangeCallType);
    for (int id : {CL_DigiConvProf_Mch_Ind_List, CL_DigiSstProf_Mch_VEXA_Ind_List, CL_DigiMstProf_Mch_Multisite_Ind_List})
        RegisterCellCase(id, &IndividualList);
    for (int id : {CL_DigiConvProf_Mch_TG_List, CL_DigiSstProf_Mch_VEXA_TG_List, CL_DigiMstProf_Mch_Multisite_TG_List})
        RegisterCellCase(id, &TalkGroupList);
    RegisterCellCase(CL_DpmrComProf_Mch_CallId_List, &DpmrCallId);
    RegisterCellCase(CL_DpmrComProf_Mch_PWRST, &DpmrSendStatus);
    for (const ChoiceRow& r : kChoices) RegisterCellCase(r.cell_id, &Choice);
    RegisterCellCase(CL_AnaProf_Mch_SigType_Log, &SignalTypeLog);
    RegisterCellCase(CL_AnaProf_Mch_SigType_Emg, &SignalTypeEmergency);
    RegisterCellCase(CL_AnaProf_Mch_SigType_Dec, &SignalTypeDecode);
    RegisterCellCase(CL_AnaProf_Mch_SigType_Type, &TxSignal);
    RegisterCellCase(CL_AnaProf_Mch_Mdc_System, &MdcSystem);
    for (const CodeRow& r : kCodes) RegisterCellCase(r.cell_id, &CodeReference);
    RegisterCellCase(CL_AnaProf_Mch_RxCNo2, &TwoToneCallNumbers);
    RegisterCellCase(CL_AnaProf_Mch_RxCNo, &FiveToneCallNumbers);
    RegisterCellCase(CL_AnaProf_Mch_RxCNoSel, &FiveToneCallNumbers);
    RegisterCellCase(CL_AnaProf_Mch_Msk_Rpt, &MskRepeat);
    RegisterCellCase(CL_AnaProf_Mch_Msk_RxCNo, &MskCallNumbers);
    RegisterCellCase(CL_AnaProf_Mch_Msk_SendStatus, &MskSendStatus);
}

}  // namespace cells
