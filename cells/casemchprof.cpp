// The profile references of a memory channel: digital conventional, single-site and
// multi-site trunking, dPMR and analog signalling profiles. A used channel without a
// reference gets the first enabled profile of its list (profile 0 is enabled when none is); a
// reference to a switched-off profile is marked.
#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/channelcells.h"
#include "cells/editrefs.h"
#include "image/datCh.h"
#include "image/imageops.h"

namespace cells {

namespace {

constexpr int32_t kNoDigitalProfile = 128;
constexpr int32_t kNoAnalogProfile = 32;

// The first enabled profile of the kind (profile 0 enabled and taken when none is).
int32_t DefaultProfile(CellFrame& f, ChKind kind, int last) {
    datCh profile(f.Image);
    for (int i = 0; i <= last; ++i) {
        profile.Decode(kind, i);
        if (profile.ProfOn != 0) return i;
    }
    profile.Decode(kind, 0);
    profile.ProfOn = 1;
    profile.Store();
    return 0;
}

// Whether the referenced profile is switched off. A reference outside the list reads the
// cleared record, which is off.
bool ProfileOff(CellFrame& f, ChKind kind, int32_t index) {
    datCh profile(f.Image);
    profile.Decode(kind, index);
    return profile.ProfOn == 0;
}

// Single-site and multi-site trunking: the cell that adds a channel on the new-channel row of
// a trunking bank. A pick turns the channel's VEXA trunking use on.
void TrunkProfile(CellFrame& f, int32_t datChFields::*field, ChKind kind, bool vexa_checks) {
    if (f.RowOutOfRange && !AddChannelForRow(f, false)) return;
    const bool vexa_bank = ChannelInVexaBank(f);
    if (vexa_checks && f.Rec.*field == kNoDigitalProfile && f.Rec.VexaTrkUse != 0 && vexa_bank) {
        f.Rec.*field = DefaultProfile(f, kind, 127);
        f.Rec.StoreAndReload();
    }
    int32_t value = f.Rec.*field;
    if (EditProfileNumber(f.Capsule, &value, &f.Result, static_cast<int>(kind)) == 1) {
        const bool was_in_use = f.Rec.InUse != 0;
        f.Rec.*field = value;
        f.Rec.VexaTrkUse = 1;
        f.Rec.StoreAndReload();
        if (!was_in_use) UseReferencedProfiles(f.Rec);
        f.RefreshFlags |= RefreshAll;
    }
    if (f.Key() == kKeyNone && f.Rec.VexaTrkUse == 0) f.Capsule.Text.clear();
    if (vexa_checks && f.Rec.VexaTrkUse != 0 && vexa_bank && ProfileOff(f, kind, f.Rec.*field))
        f.Capsule.MarkError = 1;
    FocusChannelProfile(f);
}

void SingleSite(CellFrame& f) { TrunkProfile(f, &datChFields::DigiProfSst, kKindDigiProfSst, true); }
void MultiSite(CellFrame& f) { TrunkProfile(f, &datChFields::DigiProfMst, kKindDigiProfMst, false); }

bool UsedConventional(const CellFrame& f) { return f.Rec.InUse != 0 && f.Rec.ChMode == 0; }

void Conventional(CellFrame& f) {
    const bool digital_check = UsedConventional(f) && f.Rec.UsesDigSignal();
    Align(f, 1, 2);
    FocusChannelProfile(f, AnalogOnly(f) ? 0 : CL_DigiProConv_ProfListSel);
    if (AnalogOnly(f)) {
        DashedStyle(f);
        return;
    }
    if (f.Rec.DigiProfConv == kNoDigitalProfile && digital_check) {
        f.Rec.DigiProfConv = DefaultProfile(f, kKindDigiProfConv, 127);
        f.Rec.StoreAndReload();
    }
    int32_t value = f.Rec.DigiProfConv;
    if (EditProfileNumber(f.Capsule, &value, &f.Result, static_cast<int>(kKindDigiProfConv)) == 1) {
        f.Rec.DigiProfConv = value;
        f.Rec.StoreAndReload();
    }
    if (digital_check && ProfileOff(f, kKindDigiProfConv, f.Rec.DigiProfConv)) f.Capsule.MarkError = 1;
}

// The dPMR profile list is not held in this model's image: the reference is kept in the record
// until its next decode.
void Dpmr(CellFrame& f) {
    Align(f, 1, 2);
    FocusChannelProfile(f, AnalogOnly(f) ? 0 : CL_DpmrProCom_ProfListSel);
    if (AnalogOnly(f)) {
        DashedStyle(f);
        return;
    }
    int32_t value = f.Rec.DpmrProf;
    if (EditProfileNumber(f.Capsule, &value, &f.Result, static_cast<int>(kKindDpmrProfConv)) == 1) {
        f.Rec.DpmrProf = value;
        f.Rec.StoreAndReload();
        f.RefreshFlags |= RefreshAll;
    }
}

void AnalogSignalling(CellFrame& f) {
    if (DigitalOnly(f) && !ChannelInRptBank(f)) {
        NotApplicableStyle(f);
        return;
    }
    const bool analog_check = UsedConventional(f) && f.Rec.UsesAnalogSignal();
    if (f.Rec.AnaProf == kNoAnalogProfile && analog_check) {
        f.Rec.AnaProf = DefaultProfile(f, kKindAnaProfSignaling, 31);
        f.Rec.StoreAndReload();
    }
    int32_t value = f.Rec.AnaProf;
    if (EditAnalogProfileNumber(f.Capsule, &value, &f.Result) == 1) {
        f.Rec.AnaProf = value;
        f.Rec.StoreAndReload();
    }
    if (analog_check && ProfileOff(f, kKindAnaProfSignaling, f.Rec.AnaProf)) f.Capsule.MarkError = 1;
    if (!DigitalOnly(f)) FocusChannelProfile(f, CL_AnaPro_SigListSel);
}

}  // namespace

void RegisterMchProfileCases() {
    RegisterCellCase(CL_DigiProSst_ProfListSel, &SingleSite);
    RegisterCellCase(CL_DigiProMst_ProfListSel, &MultiSite);
    RegisterCellCase(CL_DigiProConv_ProfListSel, &Conventional);
    RegisterCellCase(CL_DpmrProCom_ProfListSel, &Dpmr);
    RegisterCellCase(CL_AnaPro_SigListSel, &AnalogSignalling);
}

}  // namespace cells
