// Cells whose value points at something else of the image: a channel (shown "bank-channel"
// and the text of "GI_AddCH"), a bank used as a zone, a profile of a profile list, a call-list
// entry or an AUX port with its action. Enter opens the first chooser; the pick of a zone
// opens the channels of that bank (the chooser bank, which the channel chooser's sheet reads);
// Space and Backspace step through the candidates where the kind allows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class cmcCellCapsule;
class datCh;

// The bank whose channels the channel chooser lists (0 without a settings store).
int GetChooserBank();

// "%d-%d%s" of a 0-based channel number over all banks: bank + 1, channel in the bank + 1 and
// line 0 of "GI_AddCH"; a number outside the existing channels shows its number + 1 alone.
std::string FormatChannelNumber(int channel);

// which 0: priority channel 1 (Prio1Type, Prio1Ch), 1: priority channel 2 (Prio2Type,
// Prio2Ch, and Prio2On follows the mode), 2: transmit channel (TxChType, TxCh). Mode 5 is a
// channel of choice, picked through the zone and channel choosers.
int EditScanPriorityChannel(cmcCellCapsule& capsule, datCh& scan, int which, int* out);
// GPS transmit channel: mode 0 automatic, 1 the channel.
int EditGpsTxChannel(cmcCellCapsule& capsule, int32_t* channel, int32_t* mode, int* out);
// A channel outside type-B banks; 128 and above is none.
int EditGroupChannel(cmcCellCapsule& capsule, int32_t* channel, int* out);
// A type-B bank with channels; 8 and above is none.
int EditGroupZone(cmcCellCapsule& capsule, int32_t* bank, int* out);
// Profile index of a profile list of kind 53..58 (57 and 58 step through the dPMR common
// profiles their picks map to).
int EditProfileNumber(cmcCellCapsule& capsule, int32_t* index, int* out, int kind);
// Profile index of the analog signalling profiles (kind 59).
int EditAnalogProfileNumber(cmcCellCapsule& capsule, int32_t* index, int* out);
// An option of "GI_Sheet_Sel_RxC_AbcSel" or a call-list entry number 1..500; option 1 stands
// for "an entry of the call list" and opens the call-list chooser.
int EditToneCallChoice(cmcCellCapsule& capsule, int32_t* value, int* out);
// An AUX port of the port list `list_key` and, for a port above 0, its action; a picked action
// asks for every visible cell to be repainted (RefreshAll in *refresh_flags).
int EditAuxAction(cmcCellCapsule& capsule, int32_t* port, int32_t* action, int* refresh_flags,
                  std::string_view list_key, int* out);

// A field that is not used while flag is 0: "---", silver while drawn. Changes nothing.
int ShowNotUsedDashes(cmcCellCapsule& capsule, int32_t* value, int group_type, int flag, int* out);

// Editors of features this model lacks: they show nothing, change nothing and answer 0.
int EditVibrationPattern(cmcCellCapsule& capsule, int32_t* value, int flag, int* out);
int EditVibrationType(cmcCellCapsule& capsule, int32_t* value, int* out);
void EditRingerPattern(cmcCellCapsule& capsule, datCh& program);
void EditVibrationProgramPattern(cmcCellCapsule& capsule, datCh& program);
