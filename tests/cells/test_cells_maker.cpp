// Maker cells, adjustment sheet cells and the adjustment window's readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/caseadjust.h"
#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/fontcolor.h"
#include "common/indEnviron.h"
#include "image/datCh.h"
#include "tests/support/cellbench.h"
#include "tests/support/commalocale.h"

using namespace cells;

namespace {

using AdjustCall = FakeCellHost::AdjustCall;

// The bench is a member, so each test begins with its own image, host and active cell. Image
// helpers use byte offsets, while the adjustment state is split between the host's sheet state and
// the document's run state.
class MakerAdjustCells : public ::testing::Test {
protected:
    cmcCellObj& Cell(int cell_id, int index = 0) { return bench.ParseCell(cell_id, index, "CT_Null"); }
    uint8_t& At(int offset) { return bench.document.DocumentImage().Bytes()[offset]; }
    // Words are stored with the high byte first. Negative values go in as two's complement, but
    // Word gives them back as 0 to 65535, so a signed check has to convert.
    void SetWord(int offset, int value) {
        At(offset) = static_cast<uint8_t>(value >> 8);
        At(offset + 1) = static_cast<uint8_t>(value);
    }
    int Word(int offset) { return At(offset) << 8 | At(offset + 1); }
    void SetLong(int offset, uint32_t value) {
        SetWord(offset, static_cast<int>(value >> 16));
        SetWord(offset + 2, static_cast<int>(value & 0xFFFF));
    }
    AdjustSheetState& Sheet() { return bench.host.AdjustSheet(); }
    AdjustState& Run() { return bench.document.adjust; }
    // The commands the fake host accepted, in order. Tests clear the list before a step to see
    // only what that step sent.
    std::vector<AdjustCall>& Calls() { return bench.host.adjust_calls; }
    // Every memory channel without a receive frequency.
    void NoChannels() {
        // A receive frequency of 0 marks a channel as unused. Emptying all 128 first means that a
        // search can only stop where the test put a channel.
        for (int ch = 0; ch < 128; ++ch) bench.EditRecord(kKindMch, ch, [](datCh& r) { r.RxFreq = 0; });
    }
    void Channel(int number, int32_t rx, int sig_type = 0, int32_t tx = 0) {
        // Channel numbers count from 1 and records from 0. Fields not named here keep what the
        // record held before.
        bench.EditRecord(kKindMch, number - 1, [&](datCh& r) {
            r.RxFreq = rx;
            r.TxFreq = tx;
            r.SigType = sig_type;
        });
    }

    CellBench bench;
};

// ---- Maker cells ----

TEST_F(MakerAdjustCells, OutsideMakerModeOnlyTheMixedTimersAct) {
    bench.host.maker_mode = false;
    // The copy covers bytes 128 to 879. It is compared after all cells have been tried, so a
    // single write into that range by any of them fails the test.
    const std::vector<uint8_t> before(&At(128), &At(880));
    for (int id = CL_Maker_SqlDelay_Op; id <= CL_Maker_Password; ++id) {
        // Ids in this range that are not handled by a case of their own are left out.
        if (CellCaseClassOf(id) != CellCaseClass::Own) continue;
        const bool timer = id >= CL_Maker_MixedTimerA && id <= CL_Maker_MixedTimerB;
        const CellCall drawn = bench.Draw(Cell(id));
        if (id == CL_Maker_Password) {
            EXPECT_EQ(drawn.text, "----------------");
            EXPECT_EQ(drawn.font_color, clSilver);
            EXPECT_EQ(drawn.h_align, 1);
        } else if (timer) {
            EXPECT_FALSE(drawn.text.empty()) << CellIdName(id);
            // The mixed timers work in every mode, so they skip the key and typing attempts below,
            // which would otherwise change the copied range.
            continue;
        } else {
            EXPECT_EQ(drawn.text, "") << CellIdName(id);
        }
        for (int key : {kKeySpace, kKeyBack, kKeyEnter}) EXPECT_EQ(bench.Key(Cell(id), key).result, 0) << CellIdName(id);
        bench.Typed(Cell(id), "5");
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), &At(128)));
    // The mixed timers edit in every mode.
    At(226) = 10;
    // Byte 226 lies inside the copied range, so this edit has to come after the comparison.
    bench.Key(Cell(CL_Maker_MixedTimerA), kKeySpace);
    EXPECT_EQ(At(226), 11);
}

TEST_F(MakerAdjustCells, BatteryThresholdsFollowTheirNeighbours) {
    bench.host.maker_mode = true;
    At(186) = 200;
    At(187) = 150;
    At(188) = 100;
    struct Case {
        int id;
        const char* typed;
        int offset, stored;
    };
    // Each threshold is held between its neighbours. Low 1 and low 2 stay 7 apart and low 2 and
    // low 3 stay 1 apart: with 200, 150 and 100, low 2 can run from 101 to 193, low 1 from 157 to
    // 245, and low 3 up to 149.
    const Case cases[] = {
        {CL_Maker_Liion_Normal_Low2, "0", 187, 101},   {CL_Maker_Liion_Normal_Low2, "255", 187, 193},
        {CL_Maker_Liion_Normal_Low1, "0", 186, 157},   {CL_Maker_Liion_Normal_Low1, "255", 186, 245},
        {CL_Maker_Liion_Normal_Low3, "255", 188, 149},
    };
    for (const Case& c : cases) {
        // Each edit moves the limits of the other thresholds, so every case starts again from the
        // same three values.
        At(186) = 200, At(187) = 150, At(188) = 100;
        const CellCall call = bench.Typed(Cell(c.id), c.typed);
        EXPECT_EQ(At(c.offset), c.stored) << CellIdName(c.id) << " " << c.typed;
        ASSERT_FALSE(call.hook_flags.empty());
        // The voltage texts of other cells are built from these bytes, so a change has to redraw
        // more than the edited cell.
        EXPECT_NE(call.hook_flags.back() & RefreshAll, 0);
    }
    At(186) = 200, At(187) = 150, At(188) = 100;
    // A byte stands for byte * 10 / 255 volts: 201 gives 7.88 and 100 gives 3.92. The normal range
    // thus ends one step above the threshold of 200, while the low 1 range begins at 204, or 8.00
    // V, and overlaps it.
    EXPECT_EQ(bench.Draw(Cell(CL_Maker_Liion_Normal_DispNormal)).text, "[9.84V] - [7.88V]");
    EXPECT_EQ(bench.Draw(Cell(CL_Maker_Liion_Normal_DispLow1)).text, "[8.00V] - [5.92V]");
    EXPECT_EQ(bench.Draw(Cell(CL_Maker_Liion_Normal_DispLow3)).text, "[3.92V] - [0.00V]");

    // Crossed bounds from a loaded image: the whole byte range, so the order can be repaired.
    At(186) = 10;
    bench.Typed(Cell(CL_Maker_Liion_Normal_Low2), "120");
    EXPECT_EQ(At(187), 120);
    // Low 2 is now 120, so the usual limits hold again, 127 to 245, and 230 puts the three back in
    // order.
    bench.Typed(Cell(CL_Maker_Liion_Normal_Low1), "230");
    EXPECT_EQ(At(186), 230);
}

TEST_F(MakerAdjustCells, PllCountsAndTiltAngles) {
    bench.host.maker_mode = true;
    struct Count {
        uint32_t reference;
        int timer;
        const char* text;
    };
    // The last two cases are the ends of the count: timer 0 still gives 1, and the largest inputs
    // stop at 8191, the highest 13-bit number. Shorter counts are padded to four places.
    for (const Count& c : {Count{12800000, 3, "[1600]"}, Count{12800000, 0, "[   1]"}, Count{99975000, 255, "[8191]"}}) {
        SetLong(136, c.reference);
        At(142) = static_cast<uint8_t>(c.timer);
        EXPECT_EQ(bench.Draw(Cell(CL_Maker_Pll_TxFastTimer_Disp)).text, c.text) << c.reference << " " << c.timer;
    }
    // A change of a fast-lock timer or the reference redraws everything.
    EXPECT_NE(bench.Key(Cell(CL_Maker_Pll_RxFastTimer), kKeySpace).hook_flags.back() & RefreshAll, 0);
    // The cell takes megahertz and the image keeps hertz in four bytes: 19.2 becomes 19200000.
    const CellCall reference = bench.Typed(Cell(CL_Maker_Pll_Reference), "19.2");
    EXPECT_EQ(static_cast<uint32_t>(Word(136)) << 16 | Word(138), 19200000u);
    EXPECT_NE(reference.hook_flags.back() & RefreshAll, 0);
    bench.Typed(Cell(CL_Maker_IfFreq), "-45.1");
    // The intermediate frequency may be negative. The high word is made unsigned before the shift,
    // since shifting it as an int could overflow, and the result is then read as signed.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(Word(132)) << 16 | Word(134)), -45100000);

    struct Tilt {
        int value;
        const char* text;
    };
    // The angle is the arc cosine of value / 1024: 512 gives 60 degrees, 0 gives 90 and -1024
    // gives 180. 2000 is outside the cosine's range and is treated as 1024, giving 0 degrees.
    for (const Tilt& t : {Tilt{1024, "[0.0 deg]"}, Tilt{0, "[90.0 deg]"}, Tilt{512, "[60.0 deg]"},
                          Tilt{2000, "[0.0 deg]"}, Tilt{-1024, "[180.0 deg]"}}) {
        // The mask turns -1024 into the word 0xFC00, which the cell has to read back as a signed
        // number.
        SetWord(838, t.value & 0xFFFF);
        EXPECT_EQ(bench.Draw(Cell(CL_Maker_ManDown_Threshold_ManDown_B_Disp)).text, t.text) << t.value;
    }
    SetWord(838, 0);
    // Typed values are limited as well, so an edit stores 1024 and not the 2000 that an image
    // might contain.
    bench.Typed(Cell(CL_Maker_ManDown_Threshold_ManDown_B), "2000");
    EXPECT_EQ(Word(838), 1024);
}

TEST_F(MakerAdjustCells, MakerWordIsMaskedAndNeedsFourCharacters) {
    bench.host.maker_mode = true;
    indEnviron& env = *Environ();
    env.MakerWord.Set("gondlix");
    const CellCall drawn = bench.Draw(Cell(CL_Maker_Password));
    // The word has seven characters but six stars are drawn, so the mask does not give away the
    // length.
    EXPECT_EQ(drawn.text, "******");
    EXPECT_EQ(drawn.h_align, 0);
    const CellCall enter = bench.Key(Cell(CL_Maker_Password), kKeyEnter);
    // The editor opens empty: the present word is not handed out as the starting text.
    EXPECT_EQ(enter.result, 2);
    EXPECT_EQ(enter.text, "");
    // Three characters are too few, and the old word must stay in force.
    bench.Typed(Cell(CL_Maker_Password), "abc");
    EXPECT_TRUE(env.MakerWord.Matches("gondlix"));
    bench.Typed(Cell(CL_Maker_Password), "NewWord");
    // Upper and lower case do not matter when words are compared.
    EXPECT_TRUE(env.MakerWord.Matches("newword"));
}

TEST_F(MakerAdjustCells, VoltagesIgnoreTheLocale) {
    // The comma locale stays set until the end of the test. Both texts must keep the decimal
    // point, so they may not depend on the locale's number format.
    ScopedCommaLocale comma;
    bench.host.maker_mode = true;
    At(186) = 200;
    EXPECT_EQ(bench.Draw(Cell(CL_Maker_Liion_Normal_DispNormal)).text, "[9.84V] - [7.88V]");
    SetWord(834, 512);
    EXPECT_EQ(bench.Draw(Cell(CL_Maker_ManDown_Threshold_ManDown_A_Disp)).text, "[60.0 deg]");
}

// ---- Adjustment sheet ----

TEST_F(MakerAdjustCells, ChannelSearchSkipsChannelsWithoutReceiveFrequency) {
    NoChannels();
    Channel(5, 150000000);
    Channel(10, 151000000, 2);
    // The sent channel is set equal to the chosen one, so that no command is outstanding before
    // the key is pressed.
    Sheet().AdjustChannel = Sheet().SentAdjustChannel = 5;
    bench.Key(Cell(CL_Adjust_ChNo), kKeySpace);
    EXPECT_EQ(Sheet().AdjustChannel, 10);
    // Only the channel found is sent. The empty channels 6 to 9 passed on the way cause no
    // commands.
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"Command", 0, 10, false}}));
    EXPECT_EQ(Sheet().SentAdjustChannel, 10);
    // Signal type 2: TX mode 10 and RX mode 3, taken by the radio with the channel.
    EXPECT_EQ(Sheet().AdjustTxMode, 10);
    EXPECT_EQ(Sheet().AdjustRxMode, 3);
    EXPECT_EQ(Sheet().SentAdjustTxMode, 10);
    EXPECT_EQ(Sheet().SentAdjustRxMode, 3);
    Calls().clear();
    // The modes count as sent along with the channel, so drawing their cells must not send them a
    // second time.
    bench.Draw(Cell(CL_Adjust_TxMode));
    bench.Draw(Cell(CL_Adjust_RxMode));
    EXPECT_TRUE(Calls().empty());

    // Downwards it wraps past 1 to 128 and on to 10 again... only channel 5 is found.
    bench.Key(Cell(CL_Adjust_ChNo), kKeyBack);
    EXPECT_EQ(Sheet().AdjustChannel, 5);
    // No other channel with a receive frequency: the channel stays, nothing is sent.
    Channel(10, 0);
    Calls().clear();
    bench.Key(Cell(CL_Adjust_ChNo), kKeySpace);
    // A typed channel has to meet the same condition: 77 has no receive frequency, so 5 stays
    // selected.
    bench.Typed(Cell(CL_Adjust_ChNo), "77");
    EXPECT_EQ(Sheet().AdjustChannel, 5);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(MakerAdjustCells, RefusedChannelAndModeCommandsGoOutAtTheNextCall) {
    NoChannels();
    Channel(1, 150000000);
    Channel(2, 150000000, 3);
    // The edit is kept even though the radio refuses the command. Because the sent channel still
    // says 1, the difference between the two marks the command as outstanding.
    bench.host.adjust_refused = true;
    bench.Key(Cell(CL_Adjust_ChNo), kKeySpace);
    EXPECT_EQ(Sheet().AdjustChannel, 2);
    EXPECT_EQ(Sheet().SentAdjustChannel, 1);
    bench.host.adjust_refused = false;
    // A plain draw is enough to send the outstanding channel. The list holds one entry because the
    // fake host does not record the refused attempt.
    bench.Draw(Cell(CL_Adjust_ChNo));
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"Command", 0, 2, false}}));
    EXPECT_EQ(Sheet().SentAdjustChannel, 2);

    // RX mode 4 sent; leaving it marks the repeated command first.
    Sheet().AdjustRxMode = 4;
    bench.Draw(Cell(CL_Adjust_RxMode));
    EXPECT_EQ(Sheet().SentAdjustRxMode, 4);
    EXPECT_FALSE(Run().Repeat);
    Calls().clear();
    // Back steps from mode 4 to 3. The repeat mark must already be set when the new mode goes out,
    // while entering mode 4 left it clear.
    bench.Key(Cell(CL_Adjust_RxMode), kKeyBack);
    EXPECT_TRUE(Run().Repeat);
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"Command", 4, 3, false}}));

    // A TX mode that does not fit the channel's signal type is greyed.
    Sheet().AdjustTxMode = Sheet().SentAdjustTxMode = 2;
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_TxMode)).font_color, clSilver);
    Sheet().AdjustTxMode = Sheet().SentAdjustTxMode = 9;
    EXPECT_NE(bench.Draw(Cell(CL_Adjust_TxMode)).font_color, clSilver);
}

TEST_F(MakerAdjustCells, FrequencyPointsKeepNotSetAsFFFF) {
    SetWord(656, 0xFFFF);
    EXPECT_EQ(bench.Draw(Cell(CL_Adj_ParamBpfFreq)).text, "Off");
    // Zero is not stored as a frequency: both spellings become 0xFFFF, and the same value goes to
    // the radio.
    for (const char* typed : {"0", "off"}) {
        SetWord(656, 4000);
        Calls().clear();
        bench.Typed(Cell(CL_Adj_ParamBpfFreq), typed);
        EXPECT_EQ(Word(656), 0xFFFF) << typed;
        EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"WordPair", 656, 0xFFFF, false}})) << typed;
    }
    Calls().clear();
    // The words count units of 100 kHz, so 440.1 MHz is 4401.
    bench.Typed(Cell(CL_Adj_ParamSqlFreq, 2), "440.1");
    EXPECT_EQ(Word(732), 4401);
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"WordPair", 732, 4401, false}}));

    // '=' takes the test channel's frequency in 100 kHz units (RX here); 0 Hz leaves the word.
    NoChannels();
    Channel(1, 451125000, 0, 460000000);
    Sheet().AdjustChannel = Sheet().SentAdjustChannel = 1;
    Calls().clear();
    // 451125000 Hz is 4511.25 units, and the fraction is dropped. The value is sent to the radio
    // as well as written.
    const CellCall equals = bench.Key(Cell(CL_Adj_ParamBpfFreq, 1), '=');
    EXPECT_EQ(Word(658), 4511);
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"WordPair", 658, 4511, false}}));
    EXPECT_NE(equals.hook_flags.back() & RefreshAll, 0);
    // This table belongs to the transmitter, so the same key takes the channel's transmit
    // frequency, 460 MHz, as 4600.
    bench.Key(Cell(CL_Adj_ParamRfpFreq), '=');
    EXPECT_EQ(Word(528), 4600);
    // Without this check a 0 Hz channel would overwrite a good frequency point. The word keeps
    // 1234 and no command is sent.
    Channel(1, 0);
    SetWord(658, 1234);
    Calls().clear();
    bench.Key(Cell(CL_Adj_ParamBpfFreq, 1), '=');
    EXPECT_EQ(Word(658), 1234);
    EXPECT_TRUE(Calls().empty());
    // Rows past a table show nothing and write nothing.
    EXPECT_EQ(bench.Draw(Cell(CL_Adj_ParamLvaRxFreq, 2)).text, "");
}

TEST_F(MakerAdjustCells, EnterStartsTheSweepAndTheLevelSearch) {
    // Enter on a filter value starts a sweep on that cell's byte. Enter on a level value starts a
    // search given by side and row, with 1 for transmit and 0 for receive. The byte set to 40 is
    // not changed by starting the sweep.
    At(668) = 40;
    bench.Key(Cell(CL_Adj_ParamBpfDatT1, 2), kKeyEnter);
    bench.Key(Cell(CL_Adj_ParamBpfDatT2, 0), kKeyEnter);
    bench.Key(Cell(CL_Adj_ParamLvaTxData, 1), kKeyEnter);
    bench.Key(Cell(CL_Adj_ParamLvaRxData, 0), kKeyEnter);
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"BpfSweep", 668, 0, false},
                                                {"BpfSweep", 671, 0, false},
                                                {"LevelSearch", 1, 1, false},
                                                {"LevelSearch", 0, 0, false}}));
    Calls().clear();
    bench.Key(Cell(CL_Adj_ParamBpfDatT1, 2), kKeySpace);
    EXPECT_EQ(At(668), 41);
    // The temperature value is signed: -3 is stored and sent as 256 - 3 = 253, or 0xFD.
    bench.Typed(Cell(CL_Adj_ParamBpfTemp, 1), "-3");
    EXPECT_EQ(At(677), 0xFD);
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"WordByte", 668, 41, false}, {"WordByte", 677, 0xFD, false}}));
    At(693) = 255;
    EXPECT_EQ(bench.Draw(Cell(CL_Adj_ParamLvaRxLimHV)).text, "5.00V");
}

TEST_F(MakerAdjustCells, RssiCaptureRunsOnTheControllersState) {
    // 712 belongs to the S1 cell and 713 to the S3 cell. Different values show which of the two a
    // reading lands in.
    At(712) = 11;
    At(713) = 22;
    bench.host.adjust_reply = 77;
    // Enter starts the capture and does not open an editor, hence the result 0. State 1 means that
    // S3 is being captured, and only the S3 button changes its text.
    const CellCall start = bench.Key(Cell(CL_Adj_ParamRssiS3), kKeyEnter);
    EXPECT_EQ(start.result, 0);
    EXPECT_EQ(Run().RunMode, 1);
    EXPECT_EQ(Sheet().RssiCaptureState, 1);
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_RssiCaptureS3)).text, LookupText("GI_AppInd_Catch_Start", 2));
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_RssiCaptureS1)).text, LookupText("GI_AppInd_Catch_Start", 0));
    EXPECT_EQ(At(713), 77);
    Calls().clear();
    bench.host.adjust_reply = 78;
    // The S1 cell is drawn, but the reading is for S3: the capture state decides the target, not
    // the cell that happens to be drawn. So 713 takes 78 and 712 keeps 11.
    bench.Draw(Cell(CL_Adj_ParamRssiS1));
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"Command", 3, 2, true}}));
    EXPECT_EQ(At(713), 78);
    EXPECT_EQ(At(712), 11);

    // The next Enter (on either cell) stops it; while a job runs the last reading waits.
    bench.host.adjust_pending = true;
    bench.Key(Cell(CL_Adj_ParamRssiS1), kKeyEnter);
    EXPECT_EQ(Sheet().RssiCaptureState, 2);
    Calls().clear();
    // The pending command is over, but the running job still holds back the last step, so the draw
    // sends nothing and state 2 remains.
    bench.host.clone_busy = true;
    bench.host.adjust_pending = false;
    bench.Draw(Cell(CL_Adj_ParamRssiS3));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Sheet().RssiCaptureState, 2);
    bench.host.clone_busy = false;
    // Now the stop completes: the last reading, 78, is sent as the S3 value, and the state and the
    // run mode both return to 0.
    bench.Draw(Cell(CL_Adj_ParamRssiS3));
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"WordByte", 713, 78, false}}));
    EXPECT_EQ(At(713), 78);
    EXPECT_EQ(Sheet().RssiCaptureState, 0);
    EXPECT_EQ(Run().RunMode, 0);
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_RssiCaptureS3)).text, LookupText("GI_AppInd_Catch_Start", 0));

    // S1 capture; a cleared run mode (a failed job) stops the commands.
    bench.Key(Cell(CL_Adj_ParamRssiS1), kKeyEnter);
    EXPECT_EQ(Sheet().RssiCaptureState, 3);
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_RssiCaptureS1)).text, LookupText("GI_AppInd_Catch_Start", 1));
    // Only the run mode is cleared here, not the capture state. That alone has to stop the
    // readings from both cells.
    Run().RunMode = 0;
    Calls().clear();
    bench.Draw(Cell(CL_Adj_ParamRssiS1));
    bench.Draw(Cell(CL_Adj_ParamRssiS3));
    EXPECT_TRUE(Calls().empty());

    // A typed value is sent, then written.
    bench.Typed(Cell(CL_Adj_ParamRssiS1), "99");
    EXPECT_EQ(At(712), 99);
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"WordByte", 712, 99, false}}));
}

TEST_F(MakerAdjustCells, BalanceFrequencyLivesInTheActiveCell) {
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_BALFreq)).text, "100");
    // The value is kept in tens: 1234 is sent and stored as 123, dropping the last digit. It lives
    // in the first byte of the active cell and not in the image.
    bench.Typed(Cell(CL_Adjust_BALFreq), "1234");
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"Command", 29, 123, false}}));
    EXPECT_EQ(bench.active.FirstByte(), 123);
    // A refused command is lost: the old value stays.
    bench.host.adjust_refused = true;
    bench.Typed(Cell(CL_Adjust_BALFreq), "500");
    EXPECT_EQ(bench.active.FirstByte(), 123);
    // A new sheet's active cell shows 100 again.
    bench.active = indActiveCell();
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_BALFreq)).text, "100");
}

TEST_F(MakerAdjustCells, ReferenceKindIsSentOnceAfterTheClear) {
    // The sent flag is reached through free functions and not through the bench, so the test
    // clears it first and does not rely on a fresh fixture.
    ClearAdjRefKindSent();
    // The first draw sends the kind and sets the flag, and the second finds it set and stays
    // silent.
    bench.Draw(Cell(CL_Adj_ParamRefKind));
    bench.Draw(Cell(CL_Adj_ParamRefKind));
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"Command", 5, 0, false}}));
    EXPECT_TRUE(AdjRefKindSent());
    bench.Typed(Cell(CL_Adj_ParamRefKind), "2");
    EXPECT_EQ(AdjRefKind(), 2);
    EXPECT_EQ(Calls().back(), (AdjustCall{"Command", 5, 2, false}));
    // Clearing also puts the kind back from 2 to 0, so the next draw shows 0 and sends that value
    // again.
    ClearAdjRefKindSent();
    Calls().clear();
    EXPECT_EQ(bench.Draw(Cell(CL_Adj_ParamRefKind)).text, "0");
    EXPECT_EQ(Calls(), (std::vector<AdjustCall>{{"Command", 5, 0, false}}));
}

TEST_F(MakerAdjustCells, AdjustPasswordUnlocksWhileEmpty) {
    indEnviron& env = *Environ();
    env.AdjustPassword.Set("secret");
    // While a password is set and the sheet is locked, the cell shows dashes and typing leaves the
    // password as it was.
    Sheet().AdjustReadUnlocked = 0;
    const CellCall locked = bench.Draw(Cell(CL_Adjust_Password));
    EXPECT_EQ(locked.text, "----------------");
    EXPECT_EQ(locked.font_color, clSilver);
    bench.Typed(Cell(CL_Adjust_Password), "other");
    EXPECT_TRUE(env.AdjustPassword.Matches("secret"));

    // With no password there is nothing to ask for, and merely drawing the cell sets the unlocked
    // state. The edits that follow depend on this draw.
    env.AdjustPassword.Clear();
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_Password)).text, "");
    EXPECT_EQ(Sheet().AdjustReadUnlocked, 1);
    // The input ends at the first blank, so only the two letters before it are stored. The mask is
    // six stars here too.
    bench.Typed(Cell(CL_Adjust_Password), "ab cd");
    EXPECT_TRUE(env.AdjustPassword.Matches("ab"));
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_Password)).text, "******");
    // Once unlocked, typing an empty text removes the password.
    bench.Typed(Cell(CL_Adjust_Password), "");
    EXPECT_TRUE(env.AdjustPassword.IsEmpty());
}

TEST_F(MakerAdjustCells, ControlTextsFollowTheTestChannel) {
    NoChannels();
    // The texts are built from the record of channel 1, which has index 0. Setting the
    // frequencies, signal type, width and power here keeps the expected texts independent of the
    // default image.
    bench.EditRecord(kKindMch, 0, [](datCh& r) {
        r.RxFreq = 451125000;
        r.TxFreq = 460012340;
        r.SigType = 0;
        r.Nar = 1;
        r.RfPo = 1;
    });
    Sheet().AdjustChannel = Sheet().SentAdjustChannel = 1;
    // Hertz are shown as megahertz with five decimals, so 460012340 becomes 460.01234.
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_ChNoFreq)).text, "RX=451.12500, TX=460.01234");
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_ChGrp)).text, LookupText("GI_Mess_Adj_ChGrp_Comment", 0));
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_ChRfPow)).text, LookupText("GI_Mess_Adj_ChRfPow_Mode_Comment", 0) + ", " +
                                                            LookupText("GI_Mess_Adj_ChRfPow_RfPwr_Comment", 1));
    // The TX mode itself is the index of its comment line.
    Sheet().AdjustTxMode = Sheet().SentAdjustTxMode = 18;
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_TxModeComment)).text, LookupText("GI_Mess_Adj_TxMode_Comment", 18));
    EXPECT_EQ(bench.Draw(Cell(CL_Adjust_BpfT1_Sweep)).text, LookupText("GI_AppInd_Sweep_Start", 0));
    // These cells draw an empty text.
    for (int id : {CL_Adj_ParamRfpDatRFP2, CL_Adj_ParamModDatDN, CL_Adj_ParamRefDat1, CL_Adj_ParamRefDat2,
                   CL_Adj_ParamRefDat3})
        EXPECT_EQ(bench.Draw(Cell(id)).text, "") << CellIdName(id);
}

// ---- Adjustment window readings ----

TEST_F(MakerAdjustCells, ReadingsShowDecimalHexAndScale) {
    auto& held = Sheet().AdjustHeldValues;
    // One held byte feeds several cells, each with its own scale: the full 255 is 10.00 V, 18.67 V
    // or 10.50 V.
    held[kHeldVIN] = 255;
    EXPECT_EQ(bench.Draw(Cell(CL_WinAD_VIN_Vt)).text, "10.00V");
    EXPECT_EQ(bench.Draw(Cell(CL_WinAD_VIN_Vt_MOB)).text, "18.67V");
    EXPECT_EQ(bench.Draw(Cell(CL_WinAD_VIN_Vt_HANDY)).text, "10.50V");
    EXPECT_EQ(bench.Draw(Cell(CL_WinAD_VIN_Hex)).text, "FF");
    struct Temp {
        int b;
        const char* dec;
        const char* hex;
        const char* celsius;
    };
    // Decimal texts are padded to three places and hexadecimal ones to two. The end values 0 and
    // 255 give no temperature, so that cell stays empty for them.
    for (const Temp& t : {Temp{0, "  0", " 0", ""}, Temp{255, "255", "FF", ""}, Temp{128, "128", "80", "9.46'C"},
                          Temp{200, "200", "C8", "37.25'C"}}) {
        held[kHeldTEMPS] = static_cast<uint8_t>(t.b);
        EXPECT_EQ(bench.Draw(Cell(CL_WinAD_TEMPS_Dec)).text, t.dec);
        EXPECT_EQ(bench.Draw(Cell(CL_WinAD_TEMPS_Hex)).text, t.hex);
        EXPECT_EQ(bench.Draw(Cell(CL_WinAD_TEMPS_Vt)).text, t.celsius) << t.b;
    }
    // These outputs have no voltage to show and draw a fixed row of dashes.
    for (int id : {CL_WinDA_BAL_Vt, CL_WinDA_DEV_Vt, CL_WinDA_CTCS_Vt, CL_WinDA_Sql_Vt})
        EXPECT_EQ(bench.Draw(Cell(id)).text, " ---- ");
    held[kHeldPDET] = 51;
    EXPECT_EQ(bench.Draw(Cell(CL_WinAD_PDET_Vt)).text, "0.56V");
    // The comma locale is set only now, so the same held byte is drawn once under each locale and
    // has to give the same text.
    ScopedCommaLocale comma;
    EXPECT_EQ(bench.Draw(Cell(CL_WinAD_VIN_Vt)).text, "10.00V");
}

}  // namespace
