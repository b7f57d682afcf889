// Set-mode, common-function, tone and DTMF cells, and the sheets that place them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "cells/fieldtable.h"
#include "common/cmcGTex.h"
#include "common/fontcolor.h"
#include "image/datCh.h"
#include "tests/support/cellbench.h"

using namespace cells;

namespace {

// Drives cells through a CellBench and checks what they show and store. A test usually pokes bytes
// into the document image with At or a record edit, parses a cell, then draws it, sends it a key,
// picks an option or types text, and compares the returned CellCall and the image afterwards. The
// image in the bench is the state shared by these steps, so their order within a test matters.
// Googletest builds a new fixture for each test, so nothing carries over from one test to the
// next.
class CommonCells : public ::testing::Test {
protected:
    // The default category and index suit cells whose data sits at one set image offset. Cells
    // backed by a record or a per-index byte need both arguments, as in the tone and DTMF tests.
    cmcCellObj& Cell(int cell_id, int index = 0, const char* category = "CT_Null") {
        return bench.ParseCell(cell_id, index, category);
    }
    cmcCellObj& Option(int index) { return bench.ParseOption(index); }
    // Returns a reference, so the same call plants a byte and reads it back. The offset is
    // absolute within the image and goes unchecked, and a write here bypasses the limits and side
    // effects of the cells.
    uint8_t& At(int offset) { return bench.document.DocumentImage().Bytes()[offset]; }
    std::string Off() { return LookupText("GI_AppInd_TimerOff"); }

    CellBench bench;
};

// ---- Set mode ----

TEST_F(CommonCells, LevelCodesShowAndStoreBitSixAndTheLowNibble) {
    // 0x4F is 0100 1111: the low nibble gives level 15 and bit 6 adds the link to volume.
    At(72142) = 0x4F;  // bit 6, level 15
    EXPECT_EQ(bench.Draw(Cell(CL_SetM_BeepLev)).text, "Level 15, linked to volume");
    At(72143) = 0x87;  // bit 7 set (not the level's), level 7
    EXPECT_EQ(bench.Draw(Cell(CL_SetM_RingerLev)).text, "Level 7");
    // Options from 100 up stand for a linked level: 107 is level 7 with bit 6. 0x87 becomes 0xC7,
    // with bit 7 carried over because it belongs to something else.
    bench.Pick(Cell(CL_SetM_RingerLev), Option(107));
    EXPECT_EQ(At(72143), 0xC7);
    // An option below 100 must also clear the link, or the old bit 6 would survive: 0xC7 becomes
    // 0x82, not 0xC2.
    bench.Pick(Cell(CL_SetM_RingerLev), Option(2));
    EXPECT_EQ(At(72143), 0x82);
}

TEST_F(CommonCells, StationaryLevelSetsBothLevelsWithStationaryDetection) {
    At(72150) = 0xA1;
    At(72151) = 0x34;
    // One pick writes three nibbles. The low nibble of 72150 goes from 1 to 9 with its high nibble
    // A kept, and both nibbles of 72151 go from 3 and 4 to 9.
    bench.Pick(Cell(CL_SetM_StationarySens_level), Option(9));
    EXPECT_EQ(At(72150), 0xA9);
    EXPECT_EQ(At(72151), 0x99);
    // The two levels with stationary detection change on their own afterwards.
    bench.Pick(Cell(CL_SetM_LW_WithStationary_Sens_level), Option(2));
    // This level is the low nibble of 72151 alone, so 0x99 becomes 0x92, and the main level in
    // 72150 does not follow back.
    EXPECT_EQ(At(72151), 0x92);
    EXPECT_EQ(At(72150), 0xA9);
}

TEST_F(CommonCells, UserSwitchesAreBitsOfAnMsbFirstList) {
    // Switch n of the list lies in byte 106802 + n / 8 under mask 0x80 >> (n % 8). Switch 7 is
    // therefore mask 0x01 of the first byte, and switch 8 is mask 0x80 of the next one.
    struct Case {
        int cell_id;
        int offset;
        uint8_t mask;
    } cases[] = {
        {CL_USetM_Backlight, 106802, 0x80},        {CL_USetM_BeepOn, 106802, 0x20},
        {CL_USetM_MicGain, 106802, 0x01},          {CL_USetM_VoxOnOff, 106803, 0x80},
        {CL_USetM_StationarySens, 106803, 0x01},   {CL_USetM_StationarySens2, 106803, 0x01},
        {CL_USetM_MotionSens, 106804, 0x80},       {CL_USetM_MotionSens2, 106804, 0x80},
        {CL_USetM_LoneWorker, 106804, 0x40},
    };
    for (const Case& c : cases) {
        // All three bytes are cleared before each pick, so the exact comparison below also catches
        // a bit that lands in a neighbouring byte or a second bit set by mistake.
        At(106802) = At(106803) = At(106804) = 0;
        bench.Pick(Cell(c.cell_id), Option(1));
        for (int o = 106802; o <= 106804; ++o)
            EXPECT_EQ(At(o), o == c.offset ? c.mask : 0) << CellIdName(c.cell_id) << " byte " << o;
    }
    // The paired cells show the same bit.
    At(106803) = 0x01;
    // Byte 106804 still holds 0x40 from the last case of the loop. Its bit 7 is clear, which is
    // why the motion cell reads Off here.
    EXPECT_EQ(bench.Draw(Cell(CL_USetM_StationarySens2)).text, "On");
    EXPECT_EQ(bench.Draw(Cell(CL_USetM_MotionSens2)).text, "Off");
}

TEST_F(CommonCells, BerDisplayIsAlwaysDashesAndEvaluationsWriteNothing) {
    cmcCellObj& ber = Cell(CL_SetM_BERDisp);
    // The snapshot is taken before the BER calls, so the comparison at the end covers both those
    // calls and the runs without a grid.
    const std::vector<uint8_t> before(bench.document.DocumentImage().Bytes(),
                                      bench.document.DocumentImage().Bytes() + 154380);
    // The braced list makes all three calls, in order, before the loop body checks the first
    // result.
    for (const CellCall& call : {bench.Draw(ber), bench.Key(ber, kKeySpace), bench.Key(ber, kKeyEnter)}) {
        EXPECT_EQ(call.text, "----");
        EXPECT_EQ(call.font_color, clWindowText);
        EXPECT_EQ(call.h_align, 0);
    }
    // Without a grid nothing steps or opens, so nothing is written.
    for (int id : {CL_SetM_SqlLev, CL_SetM_BeepLev, CL_SetM_LcdContrast, CL_USetM_SigMoni}) {
        // The second argument leaves the grid out. The key is then set on the capsule by hand, so
        // that a space, which would otherwise step the value, is really present during the run.
        auto capsule = bench.MakeCapsule(Cell(id), false);
        capsule->Key = kKeySpace;
        bench.Run(*capsule, 0);
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bench.document.DocumentImage().Bytes()));
}

TEST_F(CommonCells, SetModeCellsAskNoRefreshAndSendNoNotice) {
    // With the window marked open, the missing notice below says something about the cell and is
    // not just the result of having no window to tell.
    bench.View().MchWinOpen = true;
    const CellCall call = bench.Key(Cell(CL_SetM_BeepOn), kKeySpace);
    // Comparing the whole vector checks two things: the hook ran exactly once, and no flag besides
    // RefreshSelf was set.
    EXPECT_EQ(call.hook_flags, std::vector<int>{RefreshSelf});
    EXPECT_TRUE(call.EventsOf(99).empty());  // no change notice to the memory-channel window
    EXPECT_TRUE(call.EventsOf(16).empty());
}

// ---- Common functions ----

TEST_F(CommonCells, TimeOutTimerInMinutesAndSeconds) {
    // The byte counts steps of 5 seconds: 12 * 5 = 60 seconds, shown as 1:00.
    At(106669) = 12;
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_Tot_Timer)).text, " 1:00");
    At(106669) = 1;
    // Stepping back from the lowest value, 1, wraps to the highest, 240, which is 240 * 5 = 1200
    // seconds or 20:00. Stepping skips 0.
    bench.Key(Cell(CL_Comm_Tot_Timer), kKeyBack);
    EXPECT_EQ(At(106669), 240);
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_Tot_Timer)).text, "20:00");
    At(106669) = 0;  // 0 is no Off value here
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_Tot_Timer)).text, " 0:00");
}

TEST_F(CommonCells, TimeOutResetShowsOffOnlyWithoutAKey) {
    At(106718) = 0;
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_Tot_Reset)).text, Off());
    // The Enter key starts from the value and not from the Off text, so the two calls on the same
    // stored 0 must differ.
    EXPECT_NE(bench.Key(Cell(CL_Comm_Tot_Reset), kKeyEnter).text, Off());
    At(106718) = 3;
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_Tot_Reset)).text, "  3.000");
    // This timer counts whole seconds and ends at 15, so a typed 20 is pulled down to the limit
    // and not refused.
    bench.Typed(Cell(CL_Comm_Tot_Reset), "20");
    EXPECT_EQ(At(106718), 15);
}

TEST_F(CommonCells, ManDownGreysItsSixCellsAndRefreshesAll) {
    const int dependents[] = {CL_Comm_ManDown_Timer, CL_Comm_ManDown_TS1, CL_Comm_ManDown_TS2,
                              CL_Comm_ManDown_TS3,   CL_Comm_ManDown_Sairen, CL_Comm_ManDown_ReCycle};
    // 0xFB is 1111 1011, so the switch is bit 2. With the other bits set, a write that touches
    // more than bit 2 shows up in the later comparison with 0xFF.
    At(106642) = 0xFB;  // man down off, every other bit set
    for (int id : dependents) EXPECT_EQ(bench.Draw(Cell(id)).font_color, clSilver) << CellIdName(id);
    // Still editable while grey.
    At(110596) = 8;
    // The step goes from the top value 8 round to 1, which also shows that the grey colour does
    // not block a key.
    bench.Key(Cell(CL_Comm_ManDown_ReCycle), kKeySpace);
    EXPECT_EQ(At(110596), 1);

    EXPECT_EQ(bench.Key(Cell(CL_Comm_ManDown_ON), kKeyNone).hook_flags, std::vector<int>{RefreshSelf});
    // Only a call that changes the switch asks for RefreshAll; the six dependent cells would
    // otherwise keep their old colour on screen. The call without a key just before asks for
    // itself alone.
    const CellCall on = bench.Key(Cell(CL_Comm_ManDown_ON), kKeySpace);
    EXPECT_EQ(on.hook_flags, std::vector<int>{RefreshSelf | RefreshAll});
    EXPECT_EQ(At(106642), 0xFF);
    for (int id : dependents) EXPECT_EQ(bench.Draw(Cell(id)).font_color, clWindowText) << CellIdName(id);
}

TEST_F(CommonCells, RefreshesSharedBitsAndSpeedNibble) {
    // The display-off switch asks for a full refresh on every call.
    EXPECT_EQ(bench.Key(Cell(CL_Comm_Strv_LCD_OFF), kKeyNone).hook_flags, std::vector<int>{RefreshSelf | RefreshAll});
    // The two ID-out cells share one bit.
    At(106644) = 0x00;
    // The step through one cell sets bit 5, 0x20, and the other cell is then drawn from that same
    // bit.
    bench.Key(Cell(CL_Comm_Tot_ID_Out), kKeySpace);
    EXPECT_EQ(At(106644), 0x20);
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_Tot_Dtmf_ID_Out)).text, "On");
    // A speed change writes only bits 7..4.
    At(106799) = 0x3A;
    // Option 7 goes into the high nibble, so 0x3A becomes 0x7A. The low nibble A belongs to other
    // settings and must survive.
    bench.Pick(Cell(CL_Comm_RS232C_CLN_Speed), Option(7));
    EXPECT_EQ(At(106799), 0x7A);
    // The scrambler type greys the other three while bit 3 is set.
    At(106618) = 0x08;
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_Scrm_GroupCode)).font_color, clSilver);
    At(106618) = 0x00;
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_Scrm_GroupCode)).font_color, clWindowText);
    // A timer with Off: 0 shows the Off text; 10 units a second.
    At(106671) = 0;
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_LockoutPenaltyTimer)).text, Off());
    // At ten units a second, 25 is 2.5 seconds. Compare the CTCSS and DTMF timers that divide by
    // 100, where the same 25 is 0.25.
    At(109953) = 25;
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_Strv_LCD_OFF_Timer)).text, "  2.500");
}

// ---- Tones ----

TEST_F(CommonCells, EncodeFrequencySetsTheDecodeWindow) {
    // Frequencies are stored in tenths, and the window is 3 percent to either side: 400 is stored
    // as 4000, and 3 percent of that is 120, giving 3880 and 4120.
    struct Case {
        const char* typed;
        int encode, low, high;
    } cases[] = {{"1000", 10000, 9700, 10300}, {"400", 4000, 3880, 4120}, {"3000", 30000, 29100, 30900}};
    for (const Case& c : cases) {
        const CellCall call = bench.Typed(Cell(CL_UTone_Encode, 2, "CT_UserTone"), c.typed);
        const datCh r = bench.Record(kKindUserTone, 2);
        EXPECT_EQ(r.UToneEncode, c.encode);
        EXPECT_EQ(r.UToneDecLow, c.low) << c.typed;
        EXPECT_EQ(r.UToneDecHigh, c.high) << c.typed;
        // An assertion that stops the test is needed here, since the next line indexes the first
        // hook flag. RefreshIndex is tested as a single bit because other flags may accompany it.
        ASSERT_EQ(call.hook_flags.size(), 1u);
        EXPECT_NE(call.hook_flags[0] & RefreshIndex, 0);
    }
}

TEST_F(CommonCells, InvertedDecodeWindowWarnsInBothCells) {
    // Typing the encode value first gives a proper window of 9700 to 10300, so the warnings below
    // come from the low limit alone.
    bench.Typed(Cell(CL_UTone_Encode, 1, "CT_UserTone"), "1000");
    EXPECT_FALSE(bench.Draw(Cell(CL_UTone_Dec_Low, 1, "CT_UserTone")).warning);
    // 1100 is stored as 11000, above the high limit of 10300. The high cell was not edited, yet it
    // warns as well, because the check compares the pair.
    bench.Typed(Cell(CL_UTone_Dec_Low, 1, "CT_UserTone"), "1100");
    EXPECT_EQ(bench.Record(kKindUserTone, 1).UToneDecLow, 11000);  // taken, not refused
    EXPECT_TRUE(bench.Draw(Cell(CL_UTone_Dec_Low, 1, "CT_UserTone")).warning);
    EXPECT_TRUE(bench.Draw(Cell(CL_UTone_Dec_High, 1, "CT_UserTone")).warning);
}

TEST_F(CommonCells, UserToneBytesAndTheExtraToneFifteen) {
    // Tone 15 keeps its period in a byte of its own, 107093, while the lower tones use 107066 plus
    // the index. Applying that sum to 15 would read 107081.
    At(107093) = 40;
    At(107066 + 3) = 7;
    EXPECT_EQ(bench.Draw(Cell(CL_UTone_TonePeriod, 15, "CT_UserTone")).text, "  0.040");
    EXPECT_EQ(bench.Draw(Cell(CL_UTone_TonePeriod, 3, "CT_UserTone")).text, "  0.007");
    bench.Key(Cell(CL_UTone_TonePeriod, 15, "CT_UserTone"), kKeySpace);
    EXPECT_EQ(At(107093), 41);
    // Tone 15 has a period but neither of these two values, so both cells show dashes and a step
    // must leave the image untouched.
    for (int id : {CL_UTone_NotoneTimer, CL_UTone_Length}) {
        const std::vector<uint8_t> before(bench.document.DocumentImage().Bytes(),
                                          bench.document.DocumentImage().Bytes() + 154380);
        const CellCall drawn = bench.Draw(Cell(id, 15, "CT_UserTone"));
        EXPECT_EQ(drawn.text, "----");
        EXPECT_EQ(drawn.font_color, clWindowText);
        EXPECT_EQ(bench.Key(Cell(id, 15, "CT_UserTone"), kKeySpace).text, "----");
        EXPECT_TRUE(std::equal(before.begin(), before.end(), bench.document.DocumentImage().Bytes()));
    }
    // Index 8 is the last length byte, 107092. The next byte is the period of tone 15, which is
    // why index 9 has to show nothing and not read on.
    At(107084 + 8) = 255;
    EXPECT_EQ(bench.Draw(Cell(CL_UTone_Length, 8, "CT_UserTone")).text, "  2.550");
    // Indices without user-tone bytes show nothing.
    EXPECT_EQ(bench.Draw(Cell(CL_UTone_Length, 9, "CT_UserTone")).text, "");
}

TEST_F(CommonCells, CtcssOptions) {
    At(106651) = 0;
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_Ctcss_ReverseBurst)).text, Off());
    At(106651) = 25;
    EXPECT_EQ(bench.Draw(Cell(CL_Comm_Ctcss_ReverseBurst)).text, "  0.250");
    At(106735) = 0xC3;
    // Option 2 is binary 10 in bits 5 and 4, so 1100 0011 becomes 1110 0011 and the bits on both
    // sides stay.
    bench.Pick(Cell(CL_Comm_Ctcss_ToneBurst), Option(2));
    EXPECT_EQ(At(106735), 0xE3);
}

TEST_F(CommonCells, TonePairsAndSelection) {
    bench.Typed(Cell(CL_CTone_RX, 4, "CT_CTone"), "023N");
    // This copy is taken before the cell is drawn. Comparing it with a second read afterwards
    // shows that drawing leaves the stored tone unchanged.
    const datCh r = bench.Record(kKindCTone, 4);
    EXPECT_EQ(bench.Draw(Cell(CL_CTone_RX, 4, "CT_CTone")).text, "023N");
    EXPECT_EQ(r.RxTone, bench.Record(kKindCTone, 4).RxTone);
    bench.Pick(Cell(CL_CTone_Sel, 4, "CT_CTone"), Option(1));
    EXPECT_EQ(bench.Record(kKindCTone, 4).CToneSel, 1);
}

// ---- DTMF ----

TEST_F(CommonCells, DtmfCodesTypedAndShown) {
    cmcCellObj& code = Cell(CL_Dtmf_Code, 2, "CT_DTMF");
    // Each digit takes a nibble, high one first: * is stored as E, # as F and a as A, whichever
    // case was typed. Five digits fill 0x12, 0xEF and the high half of the third byte.
    bench.Typed(code, "12*#a");
    datCh r = bench.Record(kKindDtmf, 2);
    EXPECT_EQ(r.DigitCount, 5);
    EXPECT_EQ(r.Digits[0], 0x12);
    EXPECT_EQ(r.Digits[1], 0xEF);
    // With an odd count the low nibble of the last byte holds no digit, so only the high one is
    // checked.
    EXPECT_EQ(r.Digits[2] >> 4, 0xA);
    EXPECT_EQ(bench.Draw(code).text, "12*#A");

    // Twenty-four digits is the limit; the surplus six are dropped and the entry is still taken.
    bench.Typed(code, std::string(30, '7'));
    EXPECT_EQ(bench.Record(kKindDtmf, 2).DigitCount, 24);
    EXPECT_EQ(bench.Draw(code).text, std::string(24, '7'));

    bench.Typed(code, "");
    EXPECT_EQ(bench.Record(kKindDtmf, 2).DigitCount, 0);
    EXPECT_EQ(bench.Draw(code).text, "");

    // A stored count above 24 shows 24 digits.
    bench.EditRecord(kKindDtmfRx, 5, [](datCh& d) {
        // The record is edited directly because typing cannot store a count above 24. The filled
        // digits make any of the shown positions a 5.
        d.Digits.fill(0x55);
        d.DigitCount = 200;
    });
    EXPECT_EQ(bench.Draw(Cell(CL_Dtmf_Decode_Code, 5, "CT_DTMF_Rx")).text, std::string(24, '5'));
}

TEST_F(CommonCells, DtmfLabelsTimersAndDecodeFields) {
    // Only the first and the last two memories have names; those between show index + 1.
    const char* labels[] = {"Autodial", "2", "3", "4", "5", "6", "Emergency", "Log/ID"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bench.Draw(Cell(CL_Dtmf_ChNo, i, "CT_DTMF")).text, labels[i]);
    At(106736) = 25;
    EXPECT_EQ(bench.Draw(Cell(CL_Dtmf_PttDelayTimer)).text, "  0.250");
    // Zero is an ordinary delay here and is shown as a number, unlike the timers that turn it into
    // the Off text.
    At(106736) = 0;
    EXPECT_EQ(bench.Draw(Cell(CL_Dtmf_PttDelayTimer)).text, "  0.000");
    At(106740) = 25;
    EXPECT_EQ(bench.Draw(Cell(CL_Dtmf_ANI_Disp_Timer)).text, "  2.500");

    // The decode ringer stores the option number whole, so 107 stays 107. The set-mode levels
    // split the same option into bit 6 and a nibble.
    bench.Pick(Cell(CL_Dtmf_Decode_Beep, 3, "CT_DTMF_Rx"), Option(107));
    EXPECT_EQ(bench.Record(kKindDtmfRx, 3).Beep, 107);
    bench.Pick(Cell(CL_Dtmf_Decode_Stun, 3, "CT_DTMF_Rx"), Option(3));
    EXPECT_EQ(bench.Record(kKindDtmfRx, 3).Stun, 3);
    EXPECT_EQ(bench.Draw(Cell(CL_Dtmf_Decode_Vibration, 3, "CT_DTMF_Rx")).text, "");
}

// The option list of the decode ringer holds ringer programs 0..99 only.
TEST_F(CommonCells, RingerListStopsAtProgramNinetyNine) {
    std::set<int> values;
    const std::string block = LookupTextBlock("GI_Sheet_Sel_RxC_Beep2_Cells");
    // The search position is moved past each bracket before the number is parsed, so the next
    // search finds the following entry. std::stoi throws if no number follows a bracket, which
    // fails the test.
    size_t at = 0;
    while ((at = block.find("[", at)) != std::string::npos) values.insert(std::stoi(block.substr(++at)));
    // The count fits 0..15, 100..115, 200..299 and 300..399: 16 + 16 + 100 + 100 = 232. The set
    // counts a repeated value once.
    EXPECT_EQ(values.size(), 232u);
    EXPECT_EQ(*values.rbegin(), 399);
    EXPECT_TRUE(values.count(299));
    EXPECT_FALSE(values.count(116));
    EXPECT_TRUE(values.count(300));
}

// ---- Sheets ----

// Every cell line of the sheets of these families parses and names only cells with a case of
// these families (or the row numbers).
TEST_F(CommonCells, SheetDescriptionsNameOnlyTheseFamilies) {
    const char* sheets[] = {"GI_Sheet_SetMode",     "GI_Sheet_Common_Port", "GI_Sheet_Common_StunRevive",
                            "GI_Sheet_Common_Timer", "GI_Sheet_Common_Function", "GI_Sheet_CTone",
                            "GI_Sheet_UserTone",    "GI_Sheet_Common_Ctcss", "GI_Sheet_DTMF",
                            "GI_Sheet_DTMF_Decode", "GI_Sheet_DTMF_Timer"};
    // These cells have no row in the field table, so FieldRowOf alone would reject them.
    const std::set<int> own_cases = {CL_Comm_Strv_Text, CL_CTone_RX,      CL_CTone_TX, CL_Dtmf_ChNo,
                                     CL_Dtmf_Text,      CL_Dtmf_Decode_Text, CL_Dtmf_Decode_Vibration,
                                     CL_Misc_ChNo_1Base};
    const std::string widths = LookupTextBlock("GI_CellWidthRegList");
    for (const char* key : sheets) {
        // The colon is part of the search because one key can begin another: without it
        // GI_Sheet_DTMF would be satisfied by the entry for GI_Sheet_DTMF_Decode.
        EXPECT_NE(widths.find(std::string(key) + ":"), std::string::npos) << key << " has no width group";
        LookupText(std::string(key) + "_Style");
        cmcCellObj basic;
        ParseCellDefinition(basic, LookupText(std::string(key) + "_BasicCell"), nullptr, nullptr);
        int cells = 0;
        const std::string block = LookupTextBlock(std::string(key) + "_Cells");
        size_t start = 0;
        // The last line may lack a newline; end is then the block size and start moves one past
        // it, which ends the loop. A closing newline only adds an empty line, which holds no
        // cells.
        while (start <= block.size()) {
            size_t end = block.find('\n', start);
            if (end == std::string::npos) end = block.size();
            const std::string line = block.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line[0] == ':') continue;
            // The view points into line, which lives for the whole pass. Each parse returns what
            // is left after one cell, and the loop ends when nothing is.
            std::string_view rest = line;
            while (!rest.empty()) {
                cmcCellObj cell;
                CellLoopCounters counters{};
                rest = ParseCellDefinition(cell, rest, &counters, &basic);
                if (cell.CellId == kNoCellId) continue;
                ++cells;
                EXPECT_TRUE(FieldRowOf(cell.CellId) != nullptr || own_cases.count(cell.CellId))
                    << key << ": " << CellIdName(cell.CellId);
            }
        }
        // Guards against an empty pass: a sheet without any identified cell would meet every check
        // above without testing anything.
        EXPECT_GT(cells, 0) << key;
    }
}

}  // namespace
