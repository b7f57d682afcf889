// Digital option, unit-ID and emergency cells: the values that sit in two places (talk-back
// and ring-back switches, call type, ranged beeps, sensitivity copies, bank beeps), the scaled
// values (pre-length, shake timer, resync counter), the never-zero timers, the unit-ID pairs,
// the blank alias text, the 5-tone emergency codes and the repeat-cycle text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/cmcGLang.h"
#include "common/cmcGTex.h"
#include "common/fontcolor.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "tests/support/cellbenchtest.h"

using namespace cells;

namespace {

// Each helper asks the bench to parse the cell at the moment of use, so the tests keep no parsed
// cell and compare only texts, colours, hook flags and the bytes of the image.
class DigitalOptionCells : public CellBenchTest {
protected:
    cmcCellObj& Cell(int cell_id, int index = 0) { return bench.ParseCell(cell_id, index, "CT_Null"); }
    cmcCellObj& Option(int index) { return bench.ParseOption(index); }
    // Greying is read from a real draw, so a cell that writes to the image while it is drawn would
    // do so here too.
    bool Greyed(int cell_id) { return bench.Draw(Cell(cell_id)).font_color == clSilver; }
    // The refresh bits a key call hands to the sheet.
    int KeyRefresh(int cell_id, int key) {
        // With kKeyNone this asks for a cell's refresh bits without pressing an editing key. The
        // last hook call counts, and a call without a hook gives 0.
        const CellCall call = bench.Key(Cell(cell_id), key);
        return call.hook_flags.empty() ? 0 : call.hook_flags.back();
    }

};

// ---- Talk-back and ring-back ----

TEST_F(DigitalOptionCells, TalkBackFollowsItsTimerAndGreysItsCells) {
    // These cells depend on the talk-back timer. The analog text has a second condition, bit 3 of
    // 116398, which is set below so that at first only the timer decides.
    const int talk_back_cells[] = {CL_Digi_Option_TalkBackRXType, CL_Digi_Option_TalkBackLockPTT,
                                   CL_Digi_Option_TalkBackBeep, CL_Digi_Option_TalkBackIdDisplay,
                                   CL_Digi_Option_AnalogTalkBackText};
    At(116409) = 30;
    SetBit(116408, 6, true);
    SetBit(116398, 3, true);
    for (int id : talk_back_cells) EXPECT_FALSE(Greyed(id)) << CellIdName(id);

    // Typing 0 must clear both places, the timer byte and the switch bit 6 of 116408. Otherwise
    // the two would disagree about whether talk-back is on.
    bench.Typed(Cell(CL_Digi_Option_TalkBackTimer), "0");
    EXPECT_EQ(At(116409), 0);
    EXPECT_FALSE(BitOf(116408, 6));
    for (int id : talk_back_cells) EXPECT_TRUE(Greyed(id)) << CellIdName(id);
    // Greyed cells stay editable.
    SetBit(116398, 4, false);
    // Bit 4 starts cleared, so the set bit afterwards proves that Space got through although the
    // cell is drawn grey.
    bench.Key(Cell(CL_Digi_Option_TalkBackBeep), kKeySpace);
    EXPECT_TRUE(BitOf(116398, 4));

    // The byte counts tenths: a typed 3 is stored as 30. The same edit sets the switch bit again.
    bench.Typed(Cell(CL_Digi_Option_TalkBackTimer), "3");
    EXPECT_EQ(At(116409), 30);
    EXPECT_TRUE(BitOf(116408, 6));
    // The timer decides how other cells are drawn, so the whole mask is compared: a partial
    // refresh would leave their old colours on the sheet.
    EXPECT_EQ(KeyRefresh(CL_Digi_Option_TalkBackTimer, kKeyNone) & RefreshAll, RefreshAll);
    // The analog text also greys without the ID display.
    SetBit(116398, 3, false);
    // The timer is 30 again at this point, so the grey comes from the cleared bit 3 alone.
    EXPECT_TRUE(Greyed(CL_Digi_Option_AnalogTalkBackText));
}

// Ring-back keeps its timer in byte 116370 and its switch in bit 7 of 121481. Each edit has to
// move both, whether the value is typed or stepped with a key.
TEST_F(DigitalOptionCells, RingBackFollowsItsTimer) {
    At(116370) = 5;
    SetBit(121481, 7, true);
    EXPECT_FALSE(Greyed(CL_VEXA_Op_AtbRingBackTxWaitTimer));
    bench.Typed(Cell(CL_VEXA_Op_AtbRingBack), "0");
    EXPECT_EQ(At(116370), 0);
    EXPECT_FALSE(BitOf(121481, 7));
    EXPECT_TRUE(Greyed(CL_VEXA_Op_AtbRingBackTxWaitTimer));
    EXPECT_EQ(bench.Draw(Cell(CL_VEXA_Op_AtbRingBack)).text, LookupText("GI_AppInd_TimerOff"));
    // Stepping up from 0 stores 1 and must also switch the function on, just as typing 0 switched
    // it off.
    bench.Key(Cell(CL_VEXA_Op_AtbRingBack), kKeySpace);
    EXPECT_EQ(At(116370), 1);
    EXPECT_TRUE(BitOf(121481, 7));
}

// ---- Scaled values ----

TEST_F(DigitalOptionCells, BusyWaitTimersAreNeverZeroEvenWhenOnlyDrawn) {
    // All three bytes start at the forbidden 0. A draw alone replaces it with 1, so the text
    // already shows the repaired value: 1.000 for the first timer, and 0.100 for the second, which
    // counts tenths.
    for (int offset : {116390, 116391, 116392}) At(offset) = 0;
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Trunk_SU_Busy_Wait)).text, "  1.000");
    EXPECT_EQ(At(116390), 1);
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Trunk_SU_Grp_Wait)).text, "  0.100");
    EXPECT_EQ(At(116391), 1);
    bench.Draw(Cell(CL_Digi_Trunk_SU_RAccess_Timer));
    EXPECT_EQ(At(116392), 1);
    // A value that is not 0 is left alone.
    At(116390) = 7;
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Trunk_SU_Busy_Wait)).text, "  7.000");
    EXPECT_EQ(At(116390), 7);
}

// The byte holds tens, so a typed 125 has no exact form. It is stored as 13, rounded up from 12.5,
// and is then shown as 130 and not as the number typed.
TEST_F(DigitalOptionCells, GroupPreLengthIsTheByteTimesTen) {
    At(116371) = 25;
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Grp_Op_Pre_Len)).text, "250");
    bench.Typed(Cell(CL_Digi_Grp_Op_Pre_Len), "125");
    EXPECT_EQ(At(116371), 13);
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Grp_Op_Pre_Len)).text, "130");
    At(116371) = 255;
    // The keys step the byte, not the shown number, and wrap at both ends: 255 goes to 0 with
    // Space, and 0 goes back to 255.
    bench.Key(Cell(CL_Digi_Grp_Op_Pre_Len), kKeySpace);
    EXPECT_EQ(At(116371), 0);
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Grp_Op_Pre_Len)).text, "0");
    bench.Key(Cell(CL_Digi_Grp_Op_Pre_Len), kKeyBack);
    EXPECT_EQ(At(116371), 255);
}

// The byte is in two's complement: -96 is stored as 256 - 96 = 160, or 0xA0, and must be read back
// with its sign.
TEST_F(DigitalOptionCells, ResyncCounterIsASignedByte) {
    bench.Typed(Cell(CL_Digi_Expert_Resync_Counter), "-96");
    EXPECT_EQ(At(121447), 0xA0);
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Expert_Resync_Counter)).text, "-96");
    // -120 lies below the lowest value of -96. The byte is still 0xA0 afterwards, not 0x88, which
    // would be 256 - 120.
    bench.Typed(Cell(CL_Digi_Expert_Resync_Counter), "-120");
    EXPECT_EQ(At(121447), 0xA0);
}

// ---- Values in two places ----

TEST_F(DigitalOptionCells, CallTypeIsSplitOverTwoBytes) {
    // The bits 0x40 and 0x80 belong to neither half of the call type. They are set so that a write
    // of a whole byte would show up.
    At(116398) = 0x40;
    At(116408) = 0x80 | 0x20;
    // Choice 2 sets bit 0 of 116398 and clears bit 5 of 116408; choice 1 does the reverse. Both
    // bytes must change together, or the two places would name different call types.
    bench.Pick(Cell(CL_Digi_Config_CallTypeMode), Option(2));
    EXPECT_EQ(At(116398), 0x41);
    EXPECT_EQ(At(116408), 0x80);
    bench.Pick(Cell(CL_Digi_Config_CallTypeMode), Option(1));
    EXPECT_EQ(At(116398), 0x40);
    EXPECT_EQ(At(116408), 0xA0);
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Config_CallTypeMode)).text, "Individual call");
}

TEST_F(DigitalOptionCells, BeepsWithARangeBitAndTheGroupRinger) {
    At(116389) = 0x3A;  // receive beep 3, group beep 10
    At(116382) = 0x20;
    // Choices from 100 on lie in the upper range: 105 stores 5 in the high nibble and sets range
    // bit 0 of 116382, which reads as beep 5 + 16 = 21. The group beep in the low nibble stays 10.
    bench.Pick(Cell(CL_Digi_Trunk_SU_ReceiveBeep), Option(105));
    EXPECT_EQ(At(116389), 0x5A);
    EXPECT_EQ(At(116382), 0x21);
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Trunk_SU_ReceiveBeep)).text, "Beep 21");

    At(116384) = 0xF0;
    // This beep uses the low nibble of 116384 and range bit 1 of 116382. Choice 112 gives 0xC and
    // turns 0x21 into 0x23; bit 0 still belongs to the receive beep.
    bench.Pick(Cell(CL_Digi_Config_Beep), Option(112));
    EXPECT_EQ(At(116384), 0xFC);
    EXPECT_EQ(At(116382), 0x23);
    // A pick from the lower range has to clear the range bit again, or beep 4 would be read as
    // beep 20.
    bench.Pick(Cell(CL_Digi_Config_Beep), Option(4));
    EXPECT_EQ(At(116384), 0xF4);
    EXPECT_EQ(At(116382), 0x21);

    // The group ringer: range bit 116383 bit 2, the low nibble of 116389, program 116428.
    At(116383) = 0;
    // Choices from 200 on name a ringer program: 207 puts 7 into 116428 and the marker 0xE into
    // the nibble. The high nibble keeps the receive beep 5 picked above.
    bench.Pick(Cell(CL_Digi_Config_BeepG), Option(207));
    EXPECT_EQ(At(116389), 0x5E);
    EXPECT_EQ(At(116428), 7);
    EXPECT_EQ(At(116383), 0);

    // The emergency beep has no range bit: an upper-range pick keeps its beep number.
    At(106722) = 0xF0;
    // The 100 of the choice is dropped and 5 goes into the low nibble. The high nibble 0xF must
    // survive.
    bench.Pick(Cell(CL_Digi_Config_Emer_Beep), Option(105));
    EXPECT_EQ(At(106722), 0xF5);
}

TEST_F(DigitalOptionCells, BankBeepsGoIntoEveryBank) {
    // The checks below compare whole values of VexaBits, so every bank has to start from zero.
    for (int bank = 0; bank < 8; ++bank)
        bench.EditRecord(kKindBankOp, bank, [](datCh& r) {
            r.VexaBits = 0;
            r.LtrBeepHandShake = 0;
            r.LtrBeepOnRx = 0;
        });
    EXPECT_EQ(bench.Draw(Cell(CL_VEXA_Op_BeepHandShake)).text, "Off");
    // Handshake is bit 0 and beep on receive is bit 2 of VexaBits, giving 0x5. Each of the two
    // also has a field of its own in the record, which must follow the bit.
    bench.Pick(Cell(CL_VEXA_Op_BeepHandShake), Option(1));
    bench.Pick(Cell(CL_VEXA_Op_BeepOnRx), Option(1));
    for (int bank = 0; bank < 8; ++bank) {
        const datCh r = bench.Record(kKindBankOp, bank);
        EXPECT_EQ(r.VexaBits, 0x5) << bank;
        EXPECT_EQ(r.LtrBeepHandShake, 1) << bank;
        EXPECT_EQ(r.LtrBeepOnRx, 1) << bank;
    }
    // The error beep adds bit 1, turning 0x5 into 0x7. Switching the handshake off then removes
    // bit 0 and leaves 0x6, in every bank and without touching the other beeps.
    bench.Pick(Cell(CL_VEXA_Op_TxErrBeep), Option(1));
    bench.Pick(Cell(CL_VEXA_Op_BeepHandShake), Option(0));
    for (int bank = 0; bank < 8; ++bank) {
        const datCh r = bench.Record(kKindBankOp, bank);
        EXPECT_EQ(r.VexaBits, 0x6) << bank;
        EXPECT_EQ(r.LtrBeepHandShake, 0) << bank;
    }
    EXPECT_EQ(bench.Draw(Cell(CL_VEXA_Op_TxErrBeep)).text, "On");
}

// ---- Unit IDs ----

TEST_F(DigitalOptionCells, UnitIdPairsShowWhatTheModeUses) {
    // Bit 7 of 2060 selects the automatic mode of this pair. The range follows from the block
    // times 10000: block 3 covers 30001 to 40000. The global ID has no meaning in this mode and is
    // shown as dashes.
    SetBit(2060, 7, true);
    At(2056) = 3;
    EXPECT_EQ(bench.Draw(Cell(CL_Digi_Config_Global_ID_Auto_Range)).text, "30001 - 40000");
    const CellCall global = bench.Draw(Cell(CL_Digi_Config_Global_Edit));
    EXPECT_EQ(global.text, "---");
    EXPECT_EQ(global.font_color, clSilver);
    // An ID that does not apply must not be edited either, so 77 survives the key. Such cells
    // differ from the greyed talk-back cells, which still take input.
    SetBe16(2050, 77);
    bench.Key(Cell(CL_Digi_Config_Global_Edit), kKeySpace);
    EXPECT_EQ(Be16(2050), 77);

    // The second pair has its own mode bit, 6, in the same byte, and its blocks are 1000 wide:
    // block 1 covers 1001 to 2000.
    SetBit(2060, 6, true);
    At(2057) = 1;
    EXPECT_EQ(bench.Draw(Cell(CL_VEXA_Op_Global_ID_Auto_Range)).text, "1001 - 2000");
    EXPECT_EQ(bench.Draw(Cell(CL_VEXA_Op_Global_Edit)).text, "---");

    // The fixed mode: the block and range do not apply, the global ID does.
    bench.Pick(Cell(CL_VEXA_Op_Unit_ID), Option(0));
    EXPECT_FALSE(BitOf(2060, 6));
    EXPECT_TRUE(BitOf(2060, 7));
    EXPECT_EQ(bench.Draw(Cell(CL_VEXA_Op_Global_ID_Auto_Range)).text, "---");
    EXPECT_EQ(bench.Draw(Cell(CL_VEXA_Op_Global_Auto)).text, "---");
    // The typed 2500 is above the limit and ends up as 2000.
    bench.Typed(Cell(CL_VEXA_Op_Global_Edit), "2500");
    EXPECT_EQ(Be16(2052), 2000);

    // Every cell of a pair but the range asks for a full refresh, applicable or not.
    for (int id : {CL_Digi_Config_Unit_ID, CL_Digi_Config_Global_Edit, CL_Digi_Config_Global_Auto, CL_VEXA_Op_Unit_ID,
                   CL_VEXA_Op_Global_Edit, CL_VEXA_Op_Global_Auto})
        EXPECT_EQ(KeyRefresh(id, kKeyNone) & RefreshAll, RefreshAll) << CellIdName(id);
    // Nothing else is drawn from the range text, so a key call there does not ask for the full
    // refresh.
    for (int id : {CL_Digi_Config_Global_ID_Auto_Range, CL_VEXA_Op_Global_ID_Auto_Range})
        EXPECT_EQ(KeyRefresh(id, kKeyNone) & RefreshAll, 0) << CellIdName(id);

    // The NXDN block stays within 0..5.
    bench.Typed(Cell(CL_Digi_Config_Global_Auto), "9");
    EXPECT_EQ(At(2056), 5);
}

// ---- Texts ----

TEST_F(DigitalOptionCells, BlankAliasTextDrawsTheBlankMessage) {
    // Spaces and zero bytes are mixed on purpose: the eight bytes count as blank with either
    // filler.
    for (int i = 0; i < 8; ++i) At(2118 + i) = i % 2 == 0 ? ' ' : 0;
    // With bit 7 of 134958 set, the grey below can only come from the blank text. The end of the
    // test clears the bit to show that it greys a filled text as well.
    SetBit(134958, 7, true);
    CellCall drawn = bench.Draw(Cell(CL_Digi_Opt_OAA_TX_Text));
    EXPECT_EQ(drawn.text, LookupText("GI_Mess_OAA_TxText_Blank"));
    EXPECT_EQ(drawn.font_color, clSilver);
    // Off the canvas the text is the segment text.
    auto capsule = bench.MakeCapsule(Cell(CL_Digi_Opt_OAA_TX_Text), false);
    EXPECT_NE(bench.Run(*capsule, 0).text, LookupText("GI_Mess_OAA_TxText_Blank"));

    // A single letter among the fillers is enough for the text to count as filled.
    At(2118) = 'A';
    drawn = bench.Draw(Cell(CL_Digi_Opt_OAA_TX_Text));
    EXPECT_NE(drawn.text, LookupText("GI_Mess_OAA_TxText_Blank"));
    EXPECT_NE(drawn.font_color, clSilver);
    SetBit(134958, 7, false);
    EXPECT_TRUE(Greyed(CL_Digi_Opt_OAA_TX_Text));
}

// ---- Emergency ----

TEST_F(DigitalOptionCells, MaximumAlertLevelKeepsTheOtherBits) {
    At(109914) = 0xB0;  // bits 7, 5, 4
    // Choice 105 is level 5 of the upper range: bit 6 marks the range and the low nibble takes 5.
    // Choice 3 clears bit 6 again, while bits 7, 5 and 4 stay throughout.
    bench.Pick(Cell(CL_Emer_Setting_MaxAlert), Option(105));
    EXPECT_EQ(At(109914), 0xB0 | 0x40 | 0x05);
    bench.Pick(Cell(CL_Emer_Setting_MaxAlert), Option(3));
    EXPECT_EQ(At(109914), 0xB3);
}

TEST_F(DigitalOptionCells, StationaryLevelIsCopiedAndMotionLevelKept) {
    // The low nibble of 72150 holds the stationary level and the high nibble the motion level.
    // Both nibbles of 72151 are copies of the stationary level, set apart here to 1 and 2 so that
    // a copy left behind would be seen.
    At(72150) = 0x71;
    At(72151) = 0x12;
    At(109932) = 10;
    bench.Pick(Cell(CL_Emer_StationaryDetection_level), Option(3));
    EXPECT_EQ(At(72150), 0x73);
    EXPECT_EQ(At(72151), 0x33);
    // The motion level has no copy: only the high nibble of 72150 changes, and 72151 keeps 0x33.
    bench.Pick(Cell(CL_Emer_MotionDetect_level), Option(2));
    EXPECT_EQ(At(72150), 0x23);
    EXPECT_EQ(At(72151), 0x33);
    At(109932) = 0;
    EXPECT_TRUE(Greyed(CL_Emer_StationaryDetection_level));
    EXPECT_TRUE(Greyed(CL_Emer_StationaryDetection_PreAlarm));
}

TEST_F(DigitalOptionCells, ShakeTimerCountsHalfSeconds) {
    // The byte counts tenths of a second, so 25 reads as 2.500. Zero means off and greys the
    // motion cells.
    At(109908) = 25;
    EXPECT_EQ(bench.Draw(Cell(CL_Emer_ShakeFunction_Timer)).text, "  2.500");
    At(109908) = 0;
    EXPECT_EQ(bench.Draw(Cell(CL_Emer_ShakeFunction_Timer)).text, LookupText("GI_AppInd_TimerOff"));
    EXPECT_TRUE(Greyed(CL_Emer_MotionDetect_PreAlarm));
    EXPECT_TRUE(Greyed(CL_Emer_MotionDetect_level));
    bench.Typed(Cell(CL_Emer_ShakeFunction_Timer), "2.5");
    EXPECT_EQ(At(109908), 25);
    EXPECT_FALSE(Greyed(CL_Emer_MotionDetect_PreAlarm));
    // 30 seconds would need 300, which does not fit in a byte. The stored value is the upper limit
    // of 100, or 10 seconds.
    bench.Typed(Cell(CL_Emer_ShakeFunction_Timer), "30");
    EXPECT_EQ(At(109908), 100);
}

TEST_F(DigitalOptionCells, LoneWorkerTimeoutZeroGreysItsCells) {
    At(109898) = 30;
    const int cells[] = {CL_Emer_LoneWorker_PreAlarm, CL_Emer_LoneWorker_Pttdelay, CL_Emer_LoneWorker_WithStationary};
    for (int id : cells) EXPECT_FALSE(Greyed(id)) << CellIdName(id);
    // The word off is accepted as input and stored as 0, the value that greys the dependent cells.
    bench.Typed(Cell(CL_Emer_LoneWorker_Timeout), "off");
    EXPECT_EQ(At(109898), 0);
    for (int id : cells) EXPECT_TRUE(Greyed(id)) << CellIdName(id);
    // As with talk-back, grey does not lock the cell: Space still steps the value from 4 to 5.
    At(109899) = 4;
    bench.Key(Cell(CL_Emer_LoneWorker_PreAlarm), kKeySpace);
    EXPECT_EQ(At(109899), 5);
    // The repeat alarm greys with the function switch instead.
    SetBit(72168, 6, false);
    EXPECT_TRUE(Greyed(CL_Emer_LoneWorker_RepeatAlarm));
}

// Each code is a two-byte word: the top bit marks a long code and the rest is the number of a
// call-list entry counted from 1, with 0 for off. Edits may change only the number.
TEST_F(DigitalOptionCells, FiveToneCodesKeepTheLongCodeBitAndMarkMissingEntries) {
    SetListCount(4, kKindCallList);
    SetBit(109921, 7, true);
    const struct {
        int cell_id;
        int offset;
    } codes[] = {{CL_Emer_5T_Code_Mandown, 109936},      {CL_Emer_5T_Code_LoneWorker, 109938},
                 {CL_Emer_5T_Code_EmerKey, 109918},      {CL_Emer_5T_Code_MotionDetection, 109940},
                 {CL_Emer_5T_Code_StationaryDetection, 109942}};
    for (const auto& c : codes) {
        SetBe16(c.offset, 0x8000 | 2);
        EXPECT_EQ(bench.Draw(Cell(c.cell_id)).text, "2") << CellIdName(c.cell_id);
        bench.Typed(Cell(c.cell_id), "3");
        EXPECT_EQ(Be16(c.offset), 0x8003) << CellIdName(c.cell_id);
        // The list has four entries, so Space goes from 3 to 4 and then round to 0. The word is
        // then 0x8000, which must read as off and not as a missing entry.
        bench.Key(Cell(c.cell_id), kKeySpace);
        EXPECT_EQ(Be16(c.offset), 0x8004) << CellIdName(c.cell_id);
        bench.Key(Cell(c.cell_id), kKeySpace);
        EXPECT_EQ(Be16(c.offset), 0x8000) << CellIdName(c.cell_id);
        EXPECT_EQ(bench.Draw(Cell(c.cell_id)).text, TheGLang().LookupLgKey("LG_OFF")) << CellIdName(c.cell_id);
        EXPECT_FALSE(bench.Draw(Cell(c.cell_id)).error);

        // Entry 9 does not exist in a list of four, so the draw reports an error. Entry 4 is the
        // last valid one and passes, here without the long-code bit.
        SetBe16(c.offset, 0x8000 | 9);
        EXPECT_TRUE(bench.Draw(Cell(c.cell_id)).error) << CellIdName(c.cell_id);
        SetBe16(c.offset, 4);
        EXPECT_FALSE(bench.Draw(Cell(c.cell_id)).error) << CellIdName(c.cell_id);
    }
    // The long-code switch is bit 7 of the emergency key's code.
    SetBe16(109918, 3);
    bench.Pick(Cell(CL_Emer_Signal_CodeLong), Option(1));
    EXPECT_EQ(Be16(109918), 0x8003);
    SetBit(109921, 7, false);
    EXPECT_TRUE(Greyed(CL_Emer_5T_Code_EmerKey));
    EXPECT_TRUE(Greyed(CL_Emer_Signal_CodeLong));
}

// The infinite text replaces the 0 only when the cell is displayed. A key call returns the plain
// number, so that an editor opened with Enter starts from a value that can be typed.
TEST_F(DigitalOptionCells, RepeatCycleZeroIsInfiniteOnlyWithoutAGrid) {
    At(109917) = 0;
    const std::string infinite = LookupText("GI_AppInd_CounterInfinite");
    EXPECT_EQ(bench.Draw(Cell(CL_Emer_Setting_RptCycle)).text, infinite);
    auto capsule = bench.MakeCapsule(Cell(CL_Emer_Setting_RptCycle), false);
    EXPECT_EQ(bench.Run(*capsule, 0).text, infinite);
    EXPECT_EQ(bench.Key(Cell(CL_Emer_Setting_RptCycle), kKeyNone).text, "0");
    const CellCall enter = bench.Key(Cell(CL_Emer_Setting_RptCycle), kKeyEnter);
    EXPECT_EQ(enter.result, 2);
    EXPECT_EQ(enter.text, "0");
    At(109917) = 7;
    EXPECT_EQ(bench.Draw(Cell(CL_Emer_Setting_RptCycle)).text, "7");
}

TEST_F(DigitalOptionCells, TolqDestinationAndCodes) {
    SetBe16(109926, 7);
    EXPECT_EQ(bench.Draw(Cell(CL_Emer_TOLQ_Dest_Id)).text, "0007");
    // 5000 is brought down to 4095, the largest number that fits in 12 bits.
    bench.Typed(Cell(CL_Emer_TOLQ_Dest_Id), "5000");
    EXPECT_EQ(Be16(109926), 4095);
    At(109923) = 0;
    EXPECT_EQ(bench.Draw(Cell(CL_Emer_TOLQ_Code_Mandown)).text, "Off");
    bench.Typed(Cell(CL_Emer_TOLQ_Code_Mandown), "12");
    EXPECT_EQ(At(109923), 12);
}

// Every list these cells name is shipped with its chooser lines, as is the chooser of the
// call-list type key of the 5-tone emergency codes.
TEST_F(DigitalOptionCells, EveryNamedListAndChooserIsShipped) {
    const char* keys[] = {
        "GI_Sheet_Sel_RxC_Beep",           "GI_Sheet_Sel_RxC_Beep2",
        "GI_Sheet_Sel_Dig_Option_CallType", "GI_Sheet_Sel_Dig_Option_UnitID",
        "GI_Sheet_Sel_Dig_CallLog_LogActType", "GI_Sheet_Sel_Dig_Talk_Back_RX_Type",
        "GI_Sheet_Sel_OAA_RX_TxtPrio",     "GI_Sheet_Sel_LoneWorkerType",
        "GI_Sheet_Sel_Comm_Silent",        "GI_Sheet_Sel_Dig_Status_CallType",
        "GI_Sheet_Emergency_ManDownAngle", "GI_Sheet_Emergency_ScanCacnel",
        "GI_Sheet_Sel_TOLQ_EmgCode",       "GI_Sheet_Sel_SetM_SensLev10",
        "GI_Sheet_Sel_SetM_BeepLev",       "GI_Sheet_Sel_SetM_SqlLev",
        "GI_Sheet_Sel_SetM_MicGain",       "GI_Sheet_Sel_Misc_Enable3",
        "GI_Sheet_Sel_Misc_Enable4",       "GI_Sheet_Sel_Misc_OnOff_I",
        "GI_Sheet_Sel_CallList_5T_1BaseOFF",
    };
    // A list needs two texts under its key: the lines it offers and the style of its chooser. A
    // key with only one of them fails here by name.
    for (const char* key : keys) {
        EXPECT_FALSE(LookupText(std::string(key) + "_Cells").empty()) << key;
        EXPECT_EQ(LookupText(std::string(key) + "_Style"), "(ColorSelectLine)") << key;
    }
    // The chooser a 5-tone code opens on Enter.
    SetListCount(3, kKindCallList);
    // Enter must ask for exactly one sheet, and its key has to be the last one checked in the
    // table above.
    const CellCall enter = bench.Key(Cell(CL_Emer_5T_Code_Mandown), kKeyEnter);
    ASSERT_EQ(enter.port_requests.size(), 1u);
    EXPECT_EQ(enter.port_requests[0].sheet_key, "GI_Sheet_Sel_CallList_5T_1BaseOFF");
}

}  // namespace
