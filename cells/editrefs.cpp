/*
 * Grid-cell editors for values that point at something else: channels, zones, profiles and
 * call-list entries. An editor is called again for each stage of an edit, and the capsule's mode,
 * key and answered cell tell it whether to step the value, open a chooser or take a pick. Picking
 * a channel takes several calls: a zone pick stores its bank in the environment's view, and the
 * later channel pick adds its row to that bank's first channel. Editors with a value to show
 * refresh the cell text before they return. An answer of 1 can also mean that only a further
 * chooser was opened.
 */
#include "cells/editrefs.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "cells/cellcanvas.h"
#include "cells/cellcapsule.h"
#include "cells/cellobj.h"
#include "cells/celluiport.h"
#include "cells/cellvocab.h"
#include "cells/editint.h"
#include "cells/editpick.h"
#include "cells/editsupport.h"
#include "cells/fcache.h"
#include "common/cmcGTex.h"
#include "common/fontcolor.h"
#include "common/indEnviron.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/listops.h"

namespace {

constexpr int kBanks = 8;
constexpr int kNoneRow = 32767;  // the "none" row of the call-list chooser
// The largest value the tone-call editor reads as an entry number rather than as an option of its
// list.
constexpr int kMaxCallListEntry = 500;

constexpr const char* kChannelSheet = "GI_Sheet_Sel_ScanCHSel";

// The zone pick and the channel pick arrive in separate calls, so the bank has to outlive the
// first one. Without an environment nothing is stored, and GetChooserBank answers 0.
void SetChooserBank(int bank) {
    if (indEnviron* env = Environ()) env->View.ChooserBank = bank;
}

// The picked cell's id and index of a pick that came back (mode 2); false for any other call.
bool PickOf(const cmcCellCapsule& capsule, int* cell_id, int* index) {
    // On false the two outputs are left unwritten, so callers set them to 0 beforehand.
    if (capsule.Mode != kModePick || capsule.Answer == nullptr || capsule.Answer->Cell == nullptr) return false;
    *cell_id = static_cast<int>(capsule.Answer->Cell->CellId);
    *index = capsule.Answer->Cell->Index;
    return true;
}

bool IsStepKey(int key) { return key == kKeySpace || key == kKeyBack; }

// Enter or a typed character: the keys that open a zone chooser.
bool IsOpeningKey(int key) { return key == kKeyEnter || (key >= 32 && key <= 126); }

// Opens a row chooser (out flag 1).
void OpenRows(const cmcCellCapsule& capsule, int start_cell_id, int start, const char* sheet, const char* letter,
              int* out) {
    TheCellUiPort().OpenRowChooser(capsule, start_cell_id, start, sheet, letter);
    SetOutFlag(out, 1);
}

void OpenChannelChooser(const cmcCellCapsule& capsule, int start_cell_id, int* out) {
    OpenRows(capsule, start_cell_id, 0, kChannelSheet, "C", out);
}

// Row k counts from the first channel of the bank chosen last, so SetChooserBank must have run
// before the channel chooser opened. With a bank that starts at channel 100, row 2 gives channel
// 102.
int PickedChannel(int k) { return BankFirstChannel(GetChooserBank()) + k; }

// Valid channels are 0 up to kNoChannel - 1; a negative value or one from kNoChannel up shows the
// null text.
std::string ChannelOrNone(int channel) {
    return channel >= 0 && channel < kNoChannel ? FormatChannelNumber(channel) : LookupText("GI_AppInd_Text_NULL", 0);
}

// The next candidate from `start` in direction `step` over 0..last, wrapping; a second wrap
// ends the search (none). A start outside the range begins at the near end.
template <class Accept>
std::optional<int> StepWrapped(int start, int step, int last, Accept accept) {
    // An empty range has no candidate; the loop below relies on at least one position to stand on.
    if (last < 0) return std::nullopt;
    int n = start;
    // Placing n one step outside the range makes the first step land on the near end without
    // counting as a wrap. With last = 7 and start = 32767, stepping back sets n to 8 and tries 7
    // first.
    if (n < 0 || n > last) n = step > 0 ? -1 : last + 1;
    int wraps = 0;
    for (;;) {
        n += step;
        if (n > last || n < 0) {
            // One wrap is needed to reach the candidates behind the start; by the second, every
            // position has been tried, the start included. So when the start is the sole accepted
            // candidate, it is returned again. With last = 7 and start = 6, stepping forward tries
            // 7, wraps to 0 and goes on through 6 and 7 before giving up.
            if (++wraps == 2) return std::nullopt;
            n = n > last ? 0 : last;
        }
        if (accept(n)) return n;
    }
}

// The grid keys of the group cells: Space and Backspace step to the next or previous
// candidate (none: no change, 0); Enter or a typed character opens the zone chooser.
template <class Accept>
int StepOrOpenZones(cmcCellCapsule& capsule, int32_t* value, int last, Accept accept, int zone_cell_id,
                    const char* zone_sheet, const char* letter, int* out) {
    // Picks and typed text are not handled here; the callers deal with their picks before they
    // come to this point.
    if (capsule.Mode != kModeDisplay || !HasGrid(capsule)) return 0;
    if (IsStepKey(capsule.Key)) {
        const std::optional<int> next = StepWrapped(*value, capsule.Key == kKeySpace ? 1 : -1, last, accept);
        if (!next) return 0;
        *value = *next;
        return 1;
    }
    if (!IsOpeningKey(capsule.Key)) return 0;
    OpenRows(capsule, zone_cell_id, 0, zone_sheet, letter, out);
    // The value is still unchanged here; 1 reports that the chooser was opened.
    return 1;
}

}  // namespace

// Bank 0 stands in when there is no environment.
int GetChooserBank() {
    const indEnviron* env = Environ();
    return env != nullptr ? env->View.ChooserBank : 0;
}

std::string FormatChannelNumber(int channel) {
    // A channel outside the banks has no bank to name, so it shows as its plain one-based number.
    // The sum is made in 64 bits because adding 1 to the largest int would overflow.
    if (channel < 0 || channel >= TotalBankChannels()) return std::to_string(static_cast<int64_t>(channel) + 1);
    // The lookup takes a one-based channel number, while BankFirstChannel answers a zero-based
    // one. If bank index 2 starts at channel 100, channel 102 is shown as "3-3" followed by the
    // GI_AddCH text.
    const int bank = BankOfChannelNumber(channel + 1);
    return std::to_string(bank + 1) + "-" + std::to_string(channel - BankFirstChannel(bank) + 1) +
           LookupText("GI_AddCH", 0);
}

// ---- Scan lists ----

int EditScanPriorityChannel(cmcCellCapsule& capsule, datCh& scan, int which, int* out) {
    // Edits one of three mode and channel pairs of a scan list, selected by `which`: 0 first
    // priority, 1 second priority, 2 transmit. Choosing mode 5 leads through a zone chooser to a
    // channel chooser, each answered in a later call; the other modes need no channel.
    static constexpr const char* kModeLists[] = {"GI_Sheet_Sel_ScanPrio1CH", "GI_Sheet_Sel_ScanPrio2CH",
                                                 "GI_Sheet_Sel_ScanTXCH"};
    constexpr int kChannelOfChoice = 5;
    // Keeps the index inside kModeLists; a value above 2 edits the transmit pair.
    which = std::clamp(which, 0, 2);
    int32_t& mode = which == 0 ? scan.Prio1Type : which == 1 ? scan.Prio2Type : scan.TxChType;
    int32_t& channel = which == 0 ? scan.Prio1Ch : which == 1 ? scan.Prio2Ch : scan.TxCh;
    const char* list = kModeLists[which];
    auto set_mode = [&](int32_t m) {
        mode = m;
        // Prio2On has to follow the mode of the second priority, so mode changes go through this
        // lambda and not straight to the field.
        if (which == 1) scan.Prio2On = m != 0 ? 1 : 0;
    };

    int result = 0;
    int id = 0;
    int index = 0;
    if (PickOf(capsule, &id, &index)) {
        if (id == cells::FlexMark) {
            // The mode is stored before a channel is picked, so until the last chooser answers,
            // mode 5 goes with the channel held before.
            set_mode(index);
            result = 1;
            // With no bank outside type B the zone chooser would have nothing to offer, so it is
            // not opened.
            if (index == kChannelOfChoice && CountBanksNotTypeB() > 0) {
                OpenRows(capsule, cells::FlexZoneSel, 0, "GI_Sheet_Sel_ScanZoneSel", "B", out);
            }
        } else if (id == cells::FlexZoneSel) {
            const int bank = FindBankNotTypeB(index);
            if (bank >= kBanks) {
                // The row names no bank, so the zone chooser opens again on the same row.
                OpenRows(capsule, cells::FlexZoneSel, index, "GI_Sheet_Sel_ScanZoneSel", "B", out);
            } else {
                SetChooserBank(bank);
                OpenChannelChooser(capsule, cells::FlexCHSel, out);
            }
        } else if (id == cells::FlexCHSel) {
            // The mode needs no change here, as the first pick of the chain already set it to 5.
            channel = PickedChannel(index);
            result = 1;
        }
    } else {
        // The list editor works on a copy so that a change passes through set_mode and keeps
        // Prio2On in step.
        int32_t copy = mode;
        if (EditListPickMark(capsule, list, &copy, out) == 1) {
            set_mode(copy);
            result = 1;
        }
    }
    ShowValueText(capsule, mode == kChannelOfChoice ? FormatChannelNumber(channel)
                                                    : TheFCache().OptionText(list, cells::FlexMark, mode));
    return result;
}

// ---- GPS transmit channel ----

int EditGpsTxChannel(cmcCellCapsule& capsule, int32_t* channel, int32_t* mode, int* out) {
    // A mode of 1 means the transmit channel is the one in `channel`; any other mode shows the
    // automatic text. A zone pick that finds no bank therefore selects automatic by setting the
    // mode to 0.
    int result = 0;
    int id = 0;
    int index = 0;
    if (PickOf(capsule, &id, &index) && id == cells::FlexZoneSel_GPS_Zonefunc && !IsStepKey(capsule.Key)) {
        const int bank = FindNonEmptyBank(index);
        if (bank < kBanks) {
            SetChooserBank(bank);
            OpenChannelChooser(capsule, cells::FlexZoneSel_GPS_Num, out);
        } else {
            *mode = 0;
        }
        SetOutFlag(out, 1);
        result = 1;
    } else if (PickOf(capsule, &id, &index) && id == cells::FlexCHSel) {
        *channel = PickedChannel(index);
        *mode = 1;
        result = 1;
    } else if (capsule.Mode == kModeDisplay && HasGrid(capsule)) {
        if (IsStepKey(capsule.Key)) {
            // With no valid channel to switch to, a step key starts at channel 0 in mode 1.
            // Otherwise both step keys just toggle the mode and keep the channel, so toggling
            // twice restores the earlier display.
            if (*channel >= kNoChannel || *channel < 0) {
                *channel = 0;
                *mode = 1;
            } else {
                *mode = *mode == 1 ? 0 : 1;
            }
            result = 1;
        } else if (IsOpeningKey(capsule.Key)) {
            OpenRows(capsule, cells::FlexZoneSel_GPS_Zonefunc, 0, "GI_Sheet_Sel_GPSZoneSel", "O", out);
            result = 1;
        }
    }
    ShowValueText(capsule, *mode == 1 ? FormatChannelNumber(*channel) : LookupText("GI_Sheet_Sel_GPS_AutoTXCH", 0));
    return result;
}

// ---- Channel groups ----

int EditGroupChannel(cmcCellCapsule& capsule, int32_t* channel, int* out) {
    constexpr const char* kZoneSheet = "GI_Sheet_Sel_ChGrpChfuncSel";
    int result = 0;
    int id = 0;
    int index = 0;
    if (PickOf(capsule, &id, &index) && id == cells::FlexZoneSel_ChGrp_Chfunc) {
        // A zone beyond the listed ones finds no bank (FindBankInGroup answers bank 0 then).
        const bool listed = index >= 0 && index < CountBankGroup(0);
        // kBanks serves as "no bank", which sends an unlisted row to the branch that reopens the
        // chooser.
        const int bank = listed ? FindBankInGroup(index, 0) : kBanks;
        if (bank < kBanks && BankChannelCount(bank) > 0) {
            SetChooserBank(bank);
            OpenChannelChooser(capsule, cells::FlexCHSel, out);
        } else {
            // A bank without channels would give an empty channel chooser, so the zone chooser
            // comes back on the same row.
            OpenRows(capsule, cells::FlexZoneSel_ChGrp_Chfunc, index, kZoneSheet, "g", out);
        }
        result = 1;
    } else if (PickOf(capsule, &id, &index) && id == cells::FlexCHSel) {
        *channel = PickedChannel(index);
        result = 1;
    } else {
        // Space and Backspace stop on channels whose bank is not type B, skipping whole type B
        // banks and wrapping at the ends.
        result = StepOrOpenZones(capsule, channel, TotalBankChannels() - 1, [](int n) {
            const int bank = BankOfChannel(n);
            return bank < kBanks && !IsBankTypeB(bank);
        }, cells::FlexZoneSel_ChGrp_Chfunc, kZoneSheet, "g", out);
    }
    ShowValueText(capsule, ChannelOrNone(*channel));
    return result;
}

// Stores a zero-based bank after a single pick, with no channel stage. Just type B banks that hold
// channels can be reached by stepping, and a picked bank without channels leaves the value as it
// was and answers 0.
int EditGroupZone(cmcCellCapsule& capsule, int32_t* bank, int* out) {
    constexpr const char* kZoneSheet = "GI_Sheet_Sel_ChGrpZonefuncSel";
    int result = 0;
    int id = 0;
    int index = 0;
    if (PickOf(capsule, &id, &index) && id == cells::FlexZoneSel_ChGrp_Zonefunc) {
        if (index >= 0 && index < CountBankGroup(1)) {
            const int b = FindBankInGroup(index, 1);
            SetChooserBank(b);
            if (BankChannelCount(b) > 0) {
                *bank = b;
                result = 1;
            }
        } else {
            OpenRows(capsule, cells::FlexZoneSel_ChGrp_Zonefunc, index, kZoneSheet, "G", out);
        }
    } else {
        result = StepOrOpenZones(capsule, bank, kBanks - 1, [](int b) {
            return IsBankTypeB(b) && BankChannelCount(b) > 0;
        }, cells::FlexZoneSel_ChGrp_Zonefunc, kZoneSheet, "G", out);
    }
    if (*bank >= 0 && *bank < kBanks)
        ShowValueText(capsule, LookupText("GI_Sheet_Sel_ChGrpZoneText", 0) + " " + std::to_string(*bank + 1));
    else
        ShowValueText(capsule, LookupText("GI_AppInd_Text_NULL", 0));
    return result;
}

// ---- Profiles ----

namespace {

// Kinds without a chooser list answer null, and Enter then does nothing in EditProfileIndex.
const char* ProfileListOf(int kind) {
    switch (kind) {
        case kKindDigiProfConv: return "GI_Sheet_Sel_ProfDigiConvNoSel";
        case kKindDigiProfSst: return "GI_Sheet_Sel_ProfDigiSstNoSel";
        case kKindDigiProfMst: return "GI_Sheet_Sel_ProfDigiMstNoSel";
        case kKindDpmrProfCommon: return "GI_Sheet_Sel_ProfDpmrComNoSel";
        case kKindDpmrProfConv: return "GI_Sheet_Sel_ProfDpmrConvNoSel";
        case kKindDpmrProfTrunk: return "GI_Sheet_Sel_ProfDpmrTrunkNoSel";
        case kKindAnaProfSignaling: return "GI_Sheet_Sel_ProfAnaSigNoSel";
        default: return nullptr;
    }
}

// Entries of a profile list, never more than it can hold.
int ProfileEntries(int kind) {
    // The clamp also turns a negative count into 0, so callers can use the result as a loop bound.
    return std::clamp(GetProfileCount(kind), 0, ProfileCapacity(kind));
}

int EditProfileIndex(cmcCellCapsule& capsule, int32_t* index, int* out, int kind) {
    const char* list = ProfileListOf(kind);
    const bool dpmr = kind == kKindDpmrProfConv || kind == kKindDpmrProfTrunk;
    int result = 0;
    int id = 0;
    int picked = 0;
    if (PickOf(capsule, &id, &picked) && !IsStepKey(capsule.Key)) {
        // The chooser rows of these two kinds count only matching profiles, so the finder turns
        // the row into a profile index; for other kinds the row is the index.
        if (kind == kKindDpmrProfConv) *index = FindDpmrConvProfile(picked);
        else if (kind == kKindDpmrProfTrunk) *index = FindDpmrTrunkProfile(picked);
        else *index = picked;
        result = 1;
    } else if (capsule.Mode == kModeDisplay && HasGrid(capsule)) {
        if (IsStepKey(capsule.Key)) {
            const int step = capsule.Key == kKeySpace ? 1 : -1;
            if (dpmr) {
                // Through the common profiles whose call-list entries this use may take.
                const int count = ProfileEntries(kKindDpmrProfCommon);
                // Brings a stale index into the list before stepping; the inner max keeps the
                // upper bound at 0 when the list is empty.
                const int start = std::clamp<int32_t>(*index, 0, std::max(count - 1, 0));
                for (int i = 1; i <= count; ++i) {
                    // In C++ the remainder of a negative number is negative or zero, hence the
                    // added count. With 4 profiles, start 0 and step -1, the first try is (-1 % 4
                    // + 4) % 4 = 3.
                    const int n = ((start + step * i) % count + count) % count;
                    // A full round without a usable profile leaves the index unchanged and the
                    // answer 0.
                    if (n == start) break;
                    if (IsDpmrProfileUsable(n, kind)) {
                        *index = n;
                        result = 1;
                        break;
                    }
                }
            } else if (const int count = ProfileEntries(kind); count > 0) {
                result = EditWrappedInt(capsule, index, 0, count - 1, 1, 1, std::nullopt, false, false, out);
            }
        } else if (capsule.Key == kKeyEnter && list != nullptr) {
            TheCellUiPort().OpenOptionChooser(capsule, cells::CL_Misc_ChNo_1Base, *index, list);
            SetOutFlag(out, 1);
            result = 1;
        }
    }
    // The index is zero-based and the display one-based, so index 0 reads "1".
    ShowValueText(capsule, std::to_string(static_cast<int64_t>(*index) + 1));
    return result;
}

}  // namespace

int EditProfileNumber(cmcCellCapsule& capsule, int32_t* index, int* out, int kind) {
    return EditProfileIndex(capsule, index, out, kind);
}

int EditAnalogProfileNumber(cmcCellCapsule& capsule, int32_t* index, int* out) {
    return EditProfileIndex(capsule, index, out, kKindAnaProfSignaling);
}

// ---- Tone-call targets ----

int EditToneCallChoice(cmcCellCapsule& capsule, int32_t* value, int* out) {
    // One number holds two kinds of value: 1 to 500 is a call-list entry number, and anything else
    // is an option of the list, with 0 for off. Option 1, the call list itself, is never stored
    // from a pick; it leads to the entry chooser, whose row becomes the value.
    constexpr const char* kList = "GI_Sheet_Sel_RxC_AbcSel";
    constexpr int kCallListOption = 1;
    auto is_entry = [](int32_t v) { return v >= 1 && v <= kMaxCallListEntry; };
    int result = 0;

    if (capsule.Mode == kModeTyped) {
        const std::string& typed = capsule.InputText;
        // Two letters are enough, in either case: "of" and "OFF" both count.
        const bool off = typed.size() >= 2 && (typed[0] == 'o' || typed[0] == 'O') && (typed[1] == 'f' || typed[1] == 'F');
        const std::string digits = FilterDigitsText(typed, "");
        if (off) {
            *value = 0;
            result = 1;
        } else if (!digits.empty()) {
            int64_t n = 0;
            // Capping after each digit keeps a long run of digits from overflowing.
            for (char c : digits) n = std::min<int64_t>(n * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
            // A number past the end of the call list becomes its last entry: 12 typed with 8
            // entries gives 8. With an empty list it becomes 0.
            n = std::min<int64_t>(n, GetListCount(kKindCallList));
            *value = static_cast<int32_t>(std::max<int64_t>(n, 0));
            result = 1;
        }
    }

    int id = 0;
    int index = 0;
    if (PickOf(capsule, &id, &index)) {
        if (id == cells::Flex0 && index == kCallListOption) {
            // Entry numbers are one-based and chooser rows zero-based, so entry 7 opens on row 6;
            // a value that is no entry opens on row 0.
            TheCellUiPort().OpenRowChooser(capsule, cells::Flex_CallList_ChNo, is_entry(*value) ? *value - 1 : 0,
                                           "GI_Sheet_Sel_CallList_5T", "x");
            SetOutFlag(out, 1);
        } else if (id == cells::Flex0) {
            *value = index;
            result = 1;
        } else if (id == cells::Flex_CallList_ChNo) {
            *value = index == kNoneRow ? 0 : index + 1;
            result = 1;
        }
    } else if (HasGrid(capsule) && (IsDigitKey(capsule.Key) || capsule.Key == '.' || capsule.Key == 'o' ||
                                    capsule.Key == 'O')) {
        // Returns before the display update at the end, which would put the old value over the
        // text just begun.
        BeginEditWithChar(capsule, capsule.Key, out);
        return result;
    } else {
        // The list knows a single row for all entries, so entry 7 is stepped from option 1.
        // Working on a copy keeps the entry number intact unless a step succeeds.
        int32_t copy = is_entry(*value) ? kCallListOption : *value;
        int stepped = EditListPickFlex0(capsule, kList, &copy, out);
        // Stepping never stops on the call-list option.
        if (stepped == 1 && copy == kCallListOption && HasGrid(capsule) && IsStepKey(capsule.Key))
            stepped = EditListPickFlex0(capsule, kList, &copy, out);
        if (stepped == 1 && IsStepKey(capsule.Key)) {
            *value = copy;
            result = 1;
        }
    }
    ShowValueText(capsule, is_entry(*value) ? std::to_string(*value) : TheFCache().OptionText(kList, cells::Flex0, *value));
    return result;
}

// ---- AUX ports ----

int EditAuxAction(cmcCellCapsule& capsule, int32_t* port, int32_t* action, int* refresh_flags,
                  std::string_view list_key, int* out) {
    // Must run before the pick is examined below, since the test on `port` has to see the value
    // this call may have stored.
    int result = EditListPickFlex0(capsule, list_key, port, out);
    int id = 0;
    int index = 0;
    if (PickOf(capsule, &id, &index)) {
        if (id == cells::Flex0 && *port > 0) {
            // A port above 0 also needs an action, so its pick leads on to a second chooser; port
            // 0 has none.
            TheCellUiPort().OpenOptionChooser(capsule, cells::FlexRxCodeAUX, *action, "GI_Sheet_Sel_RxC_Aux_Act");
            SetOutFlag(out, 1);
        } else if (id == cells::FlexRxCodeAUX) {
            *action = index;
            // Added with OR, so flags the caller has already gathered stay set.
            if (refresh_flags != nullptr) *refresh_flags |= RefreshAll;
            result = 1;
        }
    }
    std::string text = TheFCache().OptionText(list_key, cells::Flex0, *port);
    // The clamp limits the text index to the three actions 0 to 2; the stored action is not
    // altered.
    if (*port > 0) text += LookupText("GI_Text_AUX_Action", std::clamp<int32_t>(*action, 0, 2));
    capsule.Text = std::move(text);
    return result;
}

// ---- Fields that are not used, features this model lacks ----

int ShowNotUsedDashes(cmcCellCapsule& capsule, int32_t* /*value*/, int /*group_type*/, int flag, int* /*out*/) {
    // With any other flag the capsule keeps its text and colour. The answer is 0 either way, as no
    // value is edited.
    if (flag == 0) {
        capsule.Text = "---";
        if (capsule.Canvas != nullptr) capsule.Canvas->SetFontColor(clSilver);
    }
    return 0;
}

// Answers 0 and leaves both capsule and value untouched, so the caller sees no change.
int EditVibrationPattern(cmcCellCapsule& /*capsule*/, int32_t* /*value*/, int /*flag*/, int* /*out*/) { return 0; }

int EditVibrationType(cmcCellCapsule& /*capsule*/, int32_t* /*value*/, int* /*out*/) { return 0; }

void EditRingerPattern(cmcCellCapsule& /*capsule*/, datCh& /*program*/) {}

void EditVibrationProgramPattern(cmcCellCapsule& /*capsule*/, datCh& /*program*/) {}
