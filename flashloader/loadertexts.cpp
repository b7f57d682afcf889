/*
 * Builds one flat array of C strings for each loader variant, in which a line starting with "#"
 * names a key and the lines after it are its values. BuildCurrent and BuildOlder put the arrays
 * together from shared runs and from lines of their own, and LoaderTextLines hands out the
 * finished array. Order carries meaning: a tip is found by its state number and an error text by
 * its error number, so a line added to or removed from a shared run shifts what follows in both
 * variants.
 */
#include "flashloader/loadertexts.h"

#include <initializer_list>
#include <vector>

namespace {

using Lines = std::vector<const char*>;

// Copies the pointers, not the characters. The arrays last until the program ends, so pass string
// literals or other text that lives as long.
void Append(Lines& lines, std::initializer_list<const char*> more) {
    lines.insert(lines.end(), more);
}

// The keys both variants share, up to the banner.
void AppendWindowTexts(Lines& lines, const char* title) {
    Append(lines, {"#Sys_Ovl", "OVL", "#Sys_AppTitle", title, "#Sys_Form_Size", "560", "400",
                   "#Sys_Font_Name", "Arial", "#Sys_Font_Size", "10", "#Sys_Font_CharSet", "1"});
    Append(lines, {"#App_MenuList", "+&File", " +&Open", " +E&xit", "+&COM Port", " +COM &1", " +COM &2",
                   " +COM &3", " +COM &4", " +&More...", ""});
    Append(lines, {"#App_ButtonCaption", "OK", "Cancel", "Exit"});
    Append(lines, {"#GI_AppInd_Opt_ComSel_Caption", "COM Port", "#GI_AppInd_Opt_ComSel_Notice",
                   "Enter COM Port number. (1 - 256)", "#GI_AppInd_Opt_ComSel_Buttons", "OK", "Cancel",
                   "#GI_AppInd_Opt_ComSel_SizeOfButtons", "Cancel+++", "#GI_AppInd_Opt_ComSel_OutofRange",
                   "Invalid COM Port number."});
}

// Only the first line differs between the variants. The lone "#" is the same end mark that closes
// the state lists.
void AppendBanner(Lines& lines, const char* first_line) {
    Append(lines, {"#Seq_Message_00", first_line, "Flash Loader for RT-Q5520H/Q6520H Series Only.",
                   "Keep the transceiver powered and connected until the writing has completed.", "#"});
}

// Tip lines shared by both variants' state lists.
constexpr const char* kTipStandby = "Standby          @%R";
// In these tips the state name is padded to 17 characters before the first "@". States listed by
// name alone have no text of their own.
constexpr const char* kTipRomFileOpen = "RomFile_Open     @$@Loading ROM Image File.....";
// The "[OK]" opening a tip answers the dotted text of an earlier state, here "Loading ROM Image
// File.....". Tips therefore depend on the order in which the states run.
constexpr const char* kTipRomFileOk = "RomFile_Ok       @[OK]@%R@$";
constexpr const char* kTipReady =
    "Ready            @$@=========================@$@Connect Transceiver (No.@%C@).@$@Then Push [OK] to "
    "Start "
    "Writing.@$";
constexpr const char* kTipCommOpen = "CommOpen         @$@COM Open.....";
constexpr const char* kTipFirmSendAdr = "Firm_SendAdr     @[OK]@$@Pre Processing.....";
constexpr const char* kTipRomWData = "RomW_Data        @[OK]@$@Writing ROM Data.....";
constexpr const char* kTipWakeResetReq = "Wake_Reset_Req   @[OK]@$@Disconnecting.....";
constexpr const char* kTipCompleted = "Completed        @[OK]@$@$@Completed @(No.@%C@).@$";

// Runs of tip lines that both variants' state lists share.
void AppendTipsUpToCommOpen(Lines& lines) {
    Append(lines, {"Opening", "Reset", kTipStandby, kTipRomFileOpen, "RomFile_Load", kTipRomFileOk, kTipReady,
                   "Start", kTipCommOpen});
}

// These 14 lines stand at 19 to 32 in both lists: 9 shared and 10 own lines precede them in the
// current one, and 1 + 9 + 9 in the older one.
void AppendTipsFromBitRateToChkRig(Lines& lines) {
    Append(lines, {"BitRate_00_First", "BitRate_00_Next", "Bitrate_Send55", "Bitrate_WaitAA",
                   "FlachChk_Setup", "FlachChk", kTipFirmSendAdr, "Firm_ReplyAdr_U", "Firm_ReplyAdr_L",
                   "Firm_SendData", "Firm_WaitAA", "RomW_Setup", "RomW_Setup_Wait", "RomW_ChkRig"});
}

// Five lines, at 38 to 42 in the current list and 35 to 39 in the older one, which has three lines
// fewer between the ROM setup and this run.
void AppendTipsFromWakeResetReq(Lines& lines) {
    Append(lines, {kTipWakeResetReq, "Wake_Reset_On", "Wake_Mode_Off", "Wake_Reset_Off", kTipCompleted});
}

void AppendTail(Lines& lines) {
    // The blank at the end of "Error " belongs to the text: error lines such as "in writing ROM
    // data." are worded to read on from it.
    Append(lines, {"#Seq_Mess_Cancel", "* Cancel *", "#Seq_Mess_Error_Top", "Error "});
}

// Error lines 0..10, equal in both variants except for the battery hint of the older one.
void AppendErrorsUpToMisMatch(Lines& lines, bool older) {
    Append(lines, {"None             @$@", "RomImage_Open    @$@Cannot open ROM image file.",
                   "RomImage_Format  @$@Illegal ROM image file format.",
                   "ComOpen          @$@Cannot open COM port.@$@$@Check the following:@$@$@- The COM port "
                   "settings."});
    if (older) {
        Append(
            lines,
            {"Boot             @$@Cannot make boot mode.@$@$@Check the following:@$@$@- The COM port "
             "settings.@$@- Cable connections.@$@- Transceiver power is ON.@$@- Fully charged battery is "
             "used.",
             "Bitrate          @in bitrate setting.@$@$@Check the following:@$@$@- The COM port "
             "settings.@$@- "
             "Cable connections.@$@- Transceiver power is ON.@$@- Fully charged battery is used.",
             "FirmUpload       @in pre processing.@$@$@Check the following:@$@$@- The COM port settings.@$@- "
             "Cable connections.@$@- Transceiver power is ON.@$@- Fully charged battery is used.",
             "Product          @!@$@@$@Illegal ESN.@$@Firmware update was cancelled.",
             "RomData          @in writing ROM data.@$@$@Check the following:@$@$@- The COM port "
             "settings.@$@- Cable connections.@$@- Transceiver power is ON.@$@- Fully charged battery is "
             "used.",
             "WakeAgain        @$@Cannot disconnect.@$@$@Check the following:@$@$@- The COM port "
             "settings.@$@- Cable connections.@$@- Transceiver power is ON.@$@- Fully charged battery is "
             "used."});
    } else {
        Append(
            lines,
            {"Boot             @$@Cannot make boot mode.@$@$@Check the following:@$@$@- The COM port "
             "settings.@$@- Cable connections.@$@- Transceiver power is ON.",
             "Bitrate          @in bitrate setting.@$@$@Check the following:@$@$@- The COM port "
             "settings.@$@- "
             "Cable connections.@$@- Transceiver power is ON.",
             "FirmUpload       @in pre processing.@$@$@Check the following:@$@$@- The COM port settings.@$@- "
             "Cable connections.@$@- Transceiver power is ON.",
             "Product          @!@$@@$@Illegal ESN.@$@Firmware update was cancelled.",
             "RomData          @in writing ROM data.@$@$@Check the following:@$@$@- The COM port "
             "settings.@$@- Cable connections.@$@- Transceiver power is ON.",
             "WakeAgain        @$@Cannot disconnect.@$@$@Check the following:@$@$@- The COM port "
             "settings.@$@- Cable connections.@$@- Transceiver power is ON."});
    }
    Append(lines, {"MisMatch         @$@Cannot write into this product."});
}

Lines BuildCurrent() {
    Lines lines;
    AppendWindowTexts(lines, "PQ-7720L");
    AppendBanner(lines, "PQ-7720L Rev.1.7");
    // One line per state number of the current sequence, then the end mark.
    Append(lines, {"#Seq_Mess_SequenceTips"});
    AppendTipsUpToCommOpen(lines);
    // The current sequence has a state of its own for the opened port, and that state's tip
    // reports it. The older list has no such line, so its "Boot_Reset_On" carries the same text.
    Append(lines, {"CommOpen_Ok      @[OK]@$@Connecting.....", "Boot_Reset_On", "Boot_Mode_ON",
                   "Boot_Reset_Off", "Boot_Check_Setup", "Boot_BaudChange_Cmd", "Boot_BaudChange",
                   "Boot_FirmUp_Cmd", "Boot_StartDigital_Cmd", "Boot_Check_Loop"});
    AppendTipsFromBitRateToChkRig(lines);
    Append(lines, {"RomW_ChkRev", kTipRomWData, "RomW_Sum", "RomW_WrtRev", "RomW_WrtMat"});
    AppendTipsFromWakeResetReq(lines);
    Append(lines, {"WaitEcho", "#"});
    AppendTail(lines);
    Append(lines, {"#Seq_Mess_Error_Main"});
    AppendErrorsUpToMisMatch(lines, false);
    // These follow "MisMatch" as errors 11, 12 and 13. The older variant has neither "MatWrite"
    // nor "RevCheck", so "Unknown" is 13 here and 11 there.
    Append(lines,
           {"MatWrite         @in pre processing.@$@Firmware update was cancelled.",
            "RevCheck         @!@$@@$@Illegal revision number.@$@Firmware update was cancelled.",
            "Unknown          @from COM Port.@$@$@Check the following:@$@$@- The COM port settings.@$@- "
            "Cable connections.@$@- Transceiver power is ON.",
            ""});
    // The null pointer must stay the last entry: LoaderTextLines returns a bare pointer without a
    // count, so this is the only sign of where the array ends.
    Append(lines, {"#End_Of_Ovl", "", nullptr});
    return lines;
}

Lines BuildOlder() {
    Lines lines;
    AppendWindowTexts(lines, "PQ-7720M");
    AppendBanner(lines, "PQ-7720M Rev.1.2");
    // One line per state number of the older sequence, then the end mark.
    Append(lines, {"#Seq_Mess_SequenceTips", "WaitEcho"});
    AppendTipsUpToCommOpen(lines);
    Append(lines, {"Boot_Reset_On    @[OK]@$@Connecting.....", "Boot_Mode_ON", "Boot_Reset_Off",
                   "Boot_Check_Setup", "Boot_Baud_Cmd\t", "Boot_BaudChange\t", "Boot_FirmUp_Cmd\t",
                   "Boot_Check_Loop", "Boot_Start_Cmd\t"});
    AppendTipsFromBitRateToChkRig(lines);
    Append(lines, {kTipRomWData, "RomW_Sum"});
    AppendTipsFromWakeResetReq(lines);
    Append(lines, {"#"});
    AppendTail(lines);
    Append(lines, {"#Seq_Mess_Error_Main"});
    AppendErrorsUpToMisMatch(lines, true);
    Append(lines,
           {"Unknown          @from COM Port.@$@$@Check the following:@$@$@- The COM port settings.@$@- "
            "Cable connections.@$@- Transceiver power is ON.@$@- Fully charged battery is used.",
            ""});
    Append(lines, {"#End_Of_Ovl", "", nullptr});
    return lines;
}

}  // namespace

// The first call builds both tables, whichever variant is asked for, and later calls return the
// same arrays. The pointers stay valid because the vectors are static and const, so they neither
// move nor grow after that. A variant other than Older gets the current table.
const char* const* LoaderTextLines(LoaderVariant variant) {
    static const Lines current = BuildCurrent();
    static const Lines older = BuildOlder();
    return variant == LoaderVariant::Older ? older.data() : current.data();
}
