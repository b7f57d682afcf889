// Set-mode cells: the values the radio's set mode holds (backlight, contrast, beeps, ringer,
// squelch, audio and microphone levels, VOX, horn, displays, lone worker, motion sensors) and
// the user set-mode switches that say which items the user may reach. Every cell is one row
// of the image-field table on the document image; none notifies or asks for a refresh.
#include "cells/cellvocab.h"
#include "cells/fieldtable.h"

namespace cells {

namespace {

// The user set-mode switches: a 3-byte bit list, bit 0 the most significant bit of the first.
constexpr int kUserSwitches = 106802;
constexpr FieldPlace UserSwitch(int bit) { return ListBit(kUserSwitches, 3, bit); }

constexpr const char* kOnOff_I = "GI_Sheet_Sel_Misc_OnOff_I";
constexpr const char* kSensLevel = "GI_Sheet_Sel_SetM_SensLev10";

const FieldRow kSetModeRows[] = {
    Row(CL_SetM_Backlight, Bits(72148, 7, 4)).Pick("GI_Sheet_Sel_SetM_Mob_Backlight"),
    Row(CL_SetM_Backlight_HH, Bits(72148, 7, 4)).Pick("GI_Sheet_Sel_SetM_Mob_Backlight"),
    Row(CL_SetM_LcdContrast, Byte(72141)).Int(0, 127),
    Row(CL_SetM_BeepOn, Bit(72142, 7)).OnOff(),
    Row(CL_SetM_BeepLev, LevelCode(72142)).Pick("GI_Sheet_Sel_SetM_BeepLev"),
    Row(CL_SetM_RingerLev, LevelCode(72143)).Pick("GI_Sheet_Sel_SetM_BeepLev"),
    Row(CL_SetM_SqlLev, Byte(72140)).LevelPick("GI_Sheet_Sel_SetM_SqlLev"),
    Row(CL_SetM_AFMinLev, Byte(72144)).Int(0, 255),
    Row(CL_SetM_MicGain, Byte(72145)).LevelPick("GI_Sheet_Sel_SetM_MicGain"),
    Row(CL_SetM_VoxOnOff, Bit(72148, 0)).Pick(kOnOff_I),
    Row(CL_SetM_VoxGain, Bits(72146, 3, 0)).Pick("GI_Sheet_Sel_Utility_VOXGainRange"),
    Row(CL_SetM_VoxDelay, Bits(72146, 7, 4)).Pick("GI_Sheet_Sel_SetM_VoxDelay"),
    Row(CL_SetM_HornOut, Bit(72148, 3)).Pick(kOnOff_I),
    Row(CL_SetM_BATVDisp, Bit(72148, 2)).OnOff(),
    Row(CL_SetM_BERDisp, FieldPlace{}).Dashes("----"),
    Row(CL_SetM_SigMoni, Bit(72148, 1)).Pick(kOnOff_I),
    Row(CL_SetM_LoneWorker, Bit(72168, 6)).OnOff(),
    Row(CL_SetM_StationarySens, Bits(72149, 1, 0)).Pick("GI_Sheet_Sel_SetM_SensLev"),
    Row(CL_SetM_MotionSens, Bits(72149, 3, 2)).Pick("GI_Sheet_Sel_SetM_SensLev"),
    // A new stationary level also becomes both levels with stationary detection.
    Row(CL_SetM_StationarySens_level, Bits(72150, 3, 0)).Pick(kSensLevel).Mirror(Bits(72151, 7, 4), Bits(72151, 3, 0)),
    Row(CL_SetM_MotionSens_level, Bits(72150, 7, 4)).Pick(kSensLevel),
    Row(CL_SetM_WithStationary_Sens_level, Bits(72151, 7, 4)).Pick(kSensLevel),
    Row(CL_SetM_LW_WithStationary_Sens_level, Bits(72151, 3, 0)).Pick(kSensLevel),

    Row(CL_USetM_Backlight, UserSwitch(0)).ImageBit(),
    Row(CL_USetM_LcdContrast, UserSwitch(1)).ImageBit(),
    Row(CL_USetM_BeepOn, UserSwitch(2)).ImageBit(),
    Row(CL_USetM_BeepLev, UserSwitch(3)).ImageBit(),
    Row(CL_USetM_RingerLev, UserSwitch(4)).ImageBit(),
    Row(CL_USetM_SqlLev, UserSwitch(5)).ImageBit(),
    Row(CL_USetM_AfMinLev, UserSwitch(6)).ImageBit(),
    Row(CL_USetM_MicGain, UserSwitch(7)).ImageBit(),
    Row(CL_USetM_VoxOnOff, UserSwitch(8)).ImageBit(),
    Row(CL_USetM_VoxGain, UserSwitch(9)).ImageBit(),
    Row(CL_USetM_VoxDelay, UserSwitch(10)).ImageBit(),
    Row(CL_USetM_HornOut, UserSwitch(11)).ImageBit(),
    Row(CL_USetM_BATVDisp, UserSwitch(12)).ImageBit(),
    Row(CL_USetM_BERDisp, UserSwitch(13)).ImageBit(),
    Row(CL_USetM_SigMoni, UserSwitch(14)).ImageBit(),
    Row(CL_USetM_StationarySens, UserSwitch(15)).ImageBit(),
    Row(CL_USetM_StationarySens2, UserSwitch(15)).ImageBit(),
    Row(CL_USetM_MotionSens, UserSwitch(16)).ImageBit(),
    Row(CL_USetM_MotionSens2, UserSwitch(16)).ImageBit(),
    Row(CL_USetM_LoneWorker, UserSwitch(17)).ImageBit(),
};

}  // namespace

void RegisterSetModeCases() { RegisterFieldRows(kSetModeRows); }

}  // namespace cells
