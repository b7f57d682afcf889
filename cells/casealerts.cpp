// The position-list, beep, ringer-program and vibration cells (record kinds 64, 33, 34, 35).
// None of these records has a place in this model's image: a decode gives the cleared record
// and a store keeps nothing, so every cell shows the cleared value again after a commit.
#include "cells/casealerts.h"

#include <string>

#include "cells/casekit.h"
#include "cells/cellhost.h"
#include "cells/cellvocab.h"
#include "cells/editdecimal.h"
#include "cells/editname.h"
#include "cells/editpick.h"
#include "cells/editposition.h"
#include "common/fontcolor.h"
#include "image/datCh.h"

namespace cells {

namespace {

constexpr const char* kOnOff = "GI_Sheet_Sel_Misc_OnOff";

// A switch picked from a list, written into bit 0 of the field on a change.
void SwitchCell(CellFrame& f, int32_t datChFields::*field, const char* key) {
    int32_t value = f.Rec.*field;
    if (EditListPickFlex0(f.Capsule, key, &value, &f.Result) == 1) {
        f.Rec.*field = value & 1;
        f.Rec.StoreAndReload();
    }
}

void PosOverwrite(CellFrame& f) { SwitchCell(f, &datChFields::PosOverwrite, "GI_Sheet_Sel_GPS_PosList_Overwrite"); }
void PosAlarm(CellFrame& f) { SwitchCell(f, &datChFields::PosAlarm, "GI_Sheet_Sel_GPS_PosList_Alarm"); }

void Position(CellFrame& f, int32_t datChFields::*field, bool is_longitude) {
    int32_t value = f.Rec.*field;
    if (EditPosition(f.Capsule, &value, is_longitude, &f.Result) == 1) {
        f.Rec.*field = value;
        f.Rec.StoreAndReload();
    }
}
void PosLatitude(CellFrame& f) { Position(f, &datChFields::PosLatitude, false); }
void PosLongitude(CellFrame& f) { Position(f, &datChFields::PosLongitude, true); }

// Beep levels: the cell id names the beep record (0..7), whatever index the cell carries.
void BeepLevel(CellFrame& f) {
    datCh beep(f.Image);
    beep.Decode(kKindBeepSetting, f.CellId - CL_Beep_Level01);
    int32_t value = beep.BeepLevel;
    if (EditListPickFlex0(f.Capsule, "GI_Sheet_Sel_Beep_Level", &value, &f.Result) == 1) {
        beep.BeepLevel = value;
        beep.StoreAndReload();
    }
}

void NameCell(CellFrame& f) {
    if (EditPrintableName(f.Capsule, f.Rec.Name.data(), static_cast<int>(f.Rec.Name.size()), &f.Result) == 1)
        f.Rec.StoreAndReload();
}

// A repeat switch: stored after every call.
void RepeatCell(CellFrame& f, int32_t datChFields::*field) {
    int32_t value = f.Rec.*field;
    if (EditListPickFlex0(f.Capsule, kOnOff, &value, &f.Result) == 1) f.Rec.*field = value;
    f.Rec.StoreAndReload();
}

// The ringer pattern: Enter asks for the ringer-program window; the cell shows nothing.
void RingerPattern(CellFrame& f) {
    if (f.Key() == kKeyEnter) {
        std::string name;
        for (uint8_t b : f.Rec.Name) {
            if (b == 0) break;
            name += static_cast<char>(b);
        }
        TheCellHost().ShowRingerWindow(f.Capsule, name);
    }
    f.Capsule.Text.clear();
}

void RingerFreqTotal(CellFrame& f) {
    f.Capsule.Text = "---";
    SetFontColour(f, clTeal);
}

void RingRepeat(CellFrame& f) { RepeatCell(f, &datChFields::RingRepeat); }
void RingInterval(CellFrame& f) { AlertIntervalCell(f, &datChFields::RingRepeat, &datChFields::RingInterval); }
void VibRepeat(CellFrame& f) { RepeatCell(f, &datChFields::VibRepeat); }
void VibInterval(CellFrame& f) { AlertIntervalCell(f, &datChFields::VibRepeat, &datChFields::VibInterval); }

}  // namespace

void AlertIntervalCell(CellFrame& f, int32_t datChFields::*repeat, int32_t datChFields::*interval) {
    if (f.Rec.*repeat != 0) {
        int32_t value = f.Rec.*interval;
        if (EditScaledDecimal(f.Capsule, &value, 2, 1, 120, false, 0, &f.Result) == 1) f.Rec.*interval = value;
    } else if (f.Drawing()) {
        f.Capsule.Text = "----";
        SetFontColour(f, clSilver);
    }
    f.Rec.StoreAndReload();
}

void RegisterAlertCases() {
    RegisterCellCase(CL_Gps_PosList_OverW, &PosOverwrite);
    RegisterCellCase(CL_Gps_PosList_Lat, &PosLatitude);
    RegisterCellCase(CL_Gps_PosList_Lon, &PosLongitude);
    RegisterCellCase(CL_Gps_PosList_Alm, &PosAlarm);
    for (int id = CL_Beep_Level01; id <= CL_Beep_Level08; ++id) RegisterCellCase(id, &BeepLevel);
    RegisterCellCase(CL_RingerProg_Text, &NameCell);
    RegisterCellCase(CL_RingerProg_Pattern, &RingerPattern);
    RegisterCellCase(CL_RingerProg_Repeat, &RingRepeat);
    RegisterCellCase(CL_RingerProg_Interval, &RingInterval);
    RegisterCellCase(CL_RingerProg_FreqTotal, &RingerFreqTotal);
    RegisterCellCase(CL_Vibration_Text, &NameCell);
    RegisterCellCase(CL_Vibration_Repeat, &VibRepeat);
    RegisterCellCase(CL_Vibration_Interval, &VibInterval);
}

}  // namespace cells
