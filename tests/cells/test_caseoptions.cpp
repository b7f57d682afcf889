// Option cells, chooser-row cells and the paired programmable-key cells.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cells/caseoptions.h"
#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "cells/keyfunctionpair.h"
#include "common/eventcodes.h"
#include "common/fontcolor.h"
#include "image/datCh.h"
#include "image/document.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "tests/cells/calllist_bench.h"
#include "tests/support/cellbench.h"
#include "tests/support/testutil.h"

using namespace cells;

namespace {

// Checks the cells that fill option lists and choosers, and the paired key cells, by comparing
// shown text, marks and stored bytes. Derived fixtures prepare the image with call-list entries, a
// common profile, an opener cell or key codes, and then run cells through the shared bench. Text
// queries a cell alone, while the OptionRow helpers pass an opener as well, because an option's
// mark can depend on the cell that opened the list. The key-pair fixture puts its own case
// function behind three cells. The last test reads the shipped description file and checks that
// its rows parse to cells that have a case.
class OptionCells : public ::testing::Test {
protected:
    cmcCellObj& Cell(int cell_id, int index = 0, std::string_view caption = "") {
        cmcCellObj& c = bench.Parse("{(%" + std::string(CellIdName(cell_id)) + "[0])}" + std::string(caption));
        c.Index = index;
        return c;
    }
    // Queries through a capsule made without drawing, so the expected text has to come out even
    // when there is no canvas.
    std::string Text(int cell_id, int index) {
        auto capsule = bench.MakeCapsule(Cell(cell_id, index), false);
        return bench.Run(*capsule, 0).text;
    }
    cmcEeprom& Doc() { return bench.document.DocumentImage(); }

    CellBench bench;
};

// ---- Captions and row numbers ----

TEST_F(OptionCells, CaptionCellsShowTheirCaption) {
    // The index of 3 is the same for all of these and must not show; the caption alone decides the
    // text.
    for (int id : {Flex0, Flex1, Flex2, FlexDtcs, FlexKeyOpt, FlexRxCodeAUX, FlexZoneSel, FlexCHSel, Flexkey_Mark,
                   FlexMark2, FlexMark})
        EXPECT_EQ(bench.Draw(Cell(id, 3, "Option three")).text, "Option three") << CellIdName(id);
}

TEST_F(OptionCells, RowNumbers) {
    // These counts decide which rows read "(New)". With three call-list entries, index 3 is the
    // first free row; the profile and ID lists below work the same way with counts of 2, 0 and 4.
    MakeCallList(Doc(), {{}, {true}, {}});
    ImageSetProfileCount(Doc(), 2, kKindDigiProfConv);
    ImageSetProfileCount(Doc(), 0, kKindAnaProfMsk);
    ImageSetListCount(Doc(), 4, kKindDigInv);
    // Numbers are padded to three places. Only the row equal to the count is "(New)": the
    // talk-group list has a count of 0, so index 0 is new while index 2 still reads "  3". Index
    // 32767 stands for no entry, shown as "Off" or as a single space depending on the cell. The
    // last case shows a limit, with index 40 held at "Status 25".
    struct Case {
        int cell_id, index;
        std::string text;
    } cases[] = {
        {Flex_CallList_ChNo, 0, "  1"},
        {Flex_CallList_ChNo, 2, "  3"},
        {Flex_CallList_ChNo, 3, "(New)"},
        {Flex_CallList_ChNo, 32767, "Off"},
        {Flex_CallList_ChNo_dPMR, 32767, " "},
        {Flex_CallList_ChNo_Ind, 32767, " "},
        {Flex_CallList_ChNo_Tg, 32767, " "},
        {Flex_CallList_ChNo_Ind, 3, "(New)"},
        {Flex_CallList_ChNo_1Base, 0, ""},
        {Flex_CallList_ChNo_1Base, 5, "  5"},
        {Flex_InvIDList_ChNo, 1, "  2"},
        {Flex_InvIDList_ChNo, 4, "(New)"},
        {Flex_TgIDList_ChNo, 0, "(New)"},  // the talk-group list has no entries in this model
        {Flex_TgIDList_ChNo, 2, "  3"},
        {Flex_MenuCateList_No, 0, "(New)"},
        {Flex_Trunk_SysNo, 0, "(New)"},
        {Flex_Trunk_AANo, 0, "(New)"},
        {Flex_Trunk_ChIdNo, 7, "(New)"},
        {Flex_Trunk_SHuntNo, 1, "(New)"},
        {Flex_Trunk_PHuntNo, 2, "(New)"},
        {Flex_Trunk_SysList, 0, "Off"},
        {Flex_Trunk_PHuntList, 12, " 12"},
        {Flex_Trunk_Network_La, 0, "Max"},
        {Flex_Trunk_Network_La, 4, "  4"},
        {FlexProfDigiConvSel_ChNo, 1, "  2"},
        {FlexProfDigiConvSel_ChNo, 2, "(New)"},
        {FlexProfAnaMSKSel_ChNo, 0, "(New)"},
        {FlexCHSelNum, 9, " 10"},
        {FlexCHSelNum_Scan, 127, "128"},
        {Flex_StatusList_ChNo_StatusDigit, 0, "Off"},
        {Flex_StatusList_ChNo_StatusDigit_Kill, 0, "Off"},
        {Flex_StatusList_ChNo_StatusDigit_Rx, 0, "Off"},
        {Flex_StatusList_ChNo_LastStatus, 0, "Last status"},
        {Flex_StatusList_ChNo_StatusDigit_Stun, 4, "  4"},  // the status its pick selects
        {Flex_StatusList_ChNo_StatusTolq_PosSel, 3, "Status 4"},
        {Flex_StatusList_ChNo_StatusTolq_PosSel, 40, "Status 25"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.cell_id, c.index), c.text) << CellIdName(c.cell_id) << " " << c.index;
}

TEST_F(OptionCells, ZoneNumbersNameTheBanksOfTheirList) {
    // Empties the banks first, so that only banks 0 and 2 hold channels and bank 1 has to be
    // skipped. The two lists then reach bank 2 by different counts: the first leaves out bank 0 as
    // type B and finds it at index 0, the second counts bank 0 and finds it at index 1.
    for (int bank = 0; bank < 8; ++bank) SetBankChannelCount(bank, 0);
    bench.AddChannels(0, 1);
    bench.AddChannels(2, 1);
    SetBankTypeB(0, true);
    EXPECT_EQ(Text(FlexZoneSelNum, 0), "  3");  // the first bank that is not of type B
    EXPECT_EQ(Text(FlexZoneSel_GPS_Num, 1), "  3");  // the second bank with channels
}

TEST_F(OptionCells, StatusRowsOfTheSpecialUsesShowNumbersAndNoMark) {
    for (int id : {Flex_StatusList_ChNo_StatusDigit_Stun, Flex_StatusList_ChNo_StatusDigit_Revive,
                   Flex_StatusList_ChNo_StatusDigit_Kill, Flex_StatusList_ChNo_StatusDigit_AmbienceListening}) {
        const CellCall row = bench.Draw(Cell(id, 1));
        // The index is shown as it is, without the added one of the channel rows.
        EXPECT_EQ(row.text, "  1") << CellIdName(id);
        EXPECT_FALSE(row.error);
        EXPECT_FALSE(row.warning);
    }
}

// ---- Call-list rows ----

class CallListRows : public OptionCells {
protected:
    void SetUp() override {
        // Entry 0 gets a different value in each field, so a row that reads the wrong field shows
        // a wrong text. Entry 1 has its codes switched off, and entry 2 has a blank name.
        MakeCallList(Doc(), {{false}, {true, true}, {}});
        bench.EditRecord(kKindCallList, 0, [](datCh& r) {
            r.Name = {'A', 'B', 'C', ' ', ' ', ' ', ' ', ' '};
            r.NxdnIdConv = 123;
            r.NxdnIdSingle = 77;
            r.NxdnIdMultiHi = 5;
            r.NxdnIdMultiLo = 300;
            r.MdcId = 4660;
            r.MskId = 42;
            r.TwoToneFreq1 = 10000;
            r.TwoToneFreq2 = 2500;
            // Each byte holds two digits, high nibble first, and an F nibble fills the unused
            // places: 12, 34, 5F reads as "12345".
            r.TxCode = {0x12, 0x34, 0x5F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        });
        bench.EditRecord(kKindCallList, 1, [](datCh& r) {
            r.Name = {'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K'};
            r.MdcOff = 1;
            r.MskOff = 1;
            r.FiveToneOff = 1;
        });
        bench.EditRecord(kKindCallList, 2, [](datCh& r) { r.Name.fill(' '); });
        Doc().SetByte(106638, 14);  // the repeat digit, which no code digit here equals
    }
};

TEST_F(CallListRows, EachFieldShowsThroughItsEditor) {
    bench.document.SetOption(6, true);  // 2-tone: the side record the encoder writes
    bench.document.SetOption(10, true);
    // SetUp wrote these frequencies before the options above were switched on, so they are written
    // again under the settings the rows are read with.
    bench.EditRecord(kKindCallList, 0, [](datCh& r) {
        r.TwoToneFreq1 = 10000;
        r.TwoToneFreq2 = 2500;
    });
    // The 1Base cells take index 2 as entry 1 and show nothing for index 0. Tone frequencies are
    // stored in tenths, so 10000 reads "1000.0", and the MSK number is padded to four digits, 42
    // becoming "0042".
    struct Case {
        int cell_id, index;
        std::string text;
    } cases[] = {
        {Flex_CallList_Name, 0, "ABC"},
        {Flex_CallList_Name_1Base, 2, "DEFGHIJK"},
        {Flex_CallList_Name_1Base, 0, ""},
        {Flex_CallList_NXDN_Id_Type, 0, "Talk group"},
        {Flex_CallList_NXDN_Id_Type, 1, "Individual"},
        {Flex_CallList_NXDN_Id_Conv, 0, "123"},
        {Flex_CallList_NXDN_Id_Conv, 1, "Off"},
        {Flex_CallList_NXDN_Id_Single, 0, "77"},
        {Flex_CallList_NXDN_Id_Multi, 0, "5-300"},
        {Flex_CallList_Mdc_Id, 0, "4660"},
        {Flex_CallList_Mdc_Id, 1, "Off"},
        {Flex_CallList_Msk_Id, 0, "0042"},
        {Flex_CallList_Msk_Id, 1, "Off"},
        {Flex_CallList_2T_Freq1, 0, "1000.0"},
        {Flex_CallList_2T_Freq2, 0, "250.0"},
        {Flex_CallList_5T_Code, 0, "12345"},
        {Flex_CallList_5T_Code, 1, "Off"},
        {Flex_CallList_5T_Code_1Base, 1, "12345"},
        {Flex_CallList_dPMR_Id, 0, "0000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.cell_id, c.index), c.text) << CellIdName(c.cell_id) << " " << c.index;
    // The individual and talk-group forms count their own kind of entry.
    EXPECT_EQ(Text(Flex_CallList_Name_Ind, 0), "DEFGHIJK");
    EXPECT_EQ(Text(Flex_CallList_Name_Tg, 1), "");
}

TEST_F(CallListRows, RowsNeverEditWhateverArrives) {
    // Snapshot of the whole image, compared once after all the cells have run. A difference
    // therefore shows that some row wrote to the image, but not which one.
    const std::vector<uint8_t> before(Doc().Bytes(), Doc().Bytes() + Doc().Size());
    // Walks the ids by number, so the test depends on the call-list cells standing together in the
    // enum; a cell added between these two ends is tested without further changes.
    for (int id = Flex_CallList_Name; id <= Flex_CallList_5T_Code_1Base; ++id) {
        cmcCellObj& row = Cell(id, 0);
        for (int key : {int{kKeySpace}, int{kKeyEnter}, int{kKeyBack}, int{'7'}, int{'o'}}) {
            const CellCall call = bench.Key(row, key);
            EXPECT_EQ(call.result, 0) << CellIdName(id) << " key " << key;
            EXPECT_TRUE(call.port_requests.empty()) << CellIdName(id) << " key " << key;
        }
        const CellCall typed = bench.Typed(row, "999");
        EXPECT_EQ(typed.result, 0) << CellIdName(id);
        const CellCall picked = bench.Pick(row, Cell(Flex0, 1));
        EXPECT_EQ(picked.result, 0) << CellIdName(id);
    }
    const std::vector<uint8_t> after(Doc().Bytes(), Doc().Bytes() + Doc().Size());
    EXPECT_TRUE(before == after);
}

// ---- Analog common-profile rows ----

class CommonProfileRows : public OptionCells {
protected:
    void SetUp() override {
        // The first channel gets AnaSig 3 and the second 0. The marks are expected on the first,
        // and the second serves as the control with the same profile. The asserts below confirm
        // that the edits reached the records, since every mark expected here rests on them.
        tolq_channel = bench.AddChannels(0, 2, [](datCh& r, int n) { r.AnaSig = n == 0 ? 3 : 0; });
        ASSERT_EQ(bench.Record(kKindMch, tolq_channel).AnaSig, 3);
        ASSERT_EQ(bench.Record(kKindMch, tolq_channel + 1).AnaSig, 0);
    }
    // Writes all six fields at once, so no value from an earlier call within a test carries over
    // into the next check.
    void Profile(bool on, int moni, int sel, int call, int ptt, int mute) {
        bench.EditRecord(kKindAnaProfCommon, 0, [=](datCh& r) {
            r.ProfOn = on;
            r.Moni = moni;
            r.Sel = sel;
            r.Call = call;
            r.PTT = ptt;
            r.ChMuteLmr = mute;
        });
    }
    // The channel travels as the index of the opener cell, and the row itself has index 0, which
    // is the profile record that Profile fills.
    CellCall Row(int cell_id, int channel) { return bench.OptionRow(Cell(cell_id, 0), Cell(CL_Mch_Sel, channel)); }

    int tolq_channel = 0;
};

TEST_F(CommonProfileRows, AProfileThatIsOffShowsNothingAndIsNeverMarked) {
    // Each value here would be marked if the profile were on, so the missing marks can only come
    // from the profile being off.
    Profile(false, 0, 0, 1, 1, 0);
    for (int id : {FlexProfAnaComSel_ChMute, FlexProfAnaComSel_SA_Moni, FlexProfAnaComSel_SA_Sel,
                   FlexProfAnaComSel_SA_Call, FlexProfAnaComSel_SA_PTT}) {
        const CellCall row = Row(id, tolq_channel);
        EXPECT_EQ(row.text, "") << CellIdName(id);
        EXPECT_FALSE(row.warning || row.error) << CellIdName(id);
    }
}

TEST_F(CommonProfileRows, MonitorLinesAndMarks) {
    const std::vector<std::string> lines = {"Off", "Carrier", "Tone", "Signalling", "Signalling or carrier",
                                            "Carrier and tone", "Tone and signalling", "All"};
    // Values without a line of their own, such as 3 and 9, fall back to "Off". Only 6 and 7 go
    // without a warning on the first channel; 9, for example, reads "Off" and warns.
    struct Case {
        int moni, line;
    } cases[] = {{0, 0}, {8, 1}, {4, 2}, {6, 3}, {7, 4}, {12, 5}, {14, 6}, {15, 7}, {3, 0}, {9, 0}};
    for (const Case& c : cases) {
        Profile(true, c.moni, 1, 0, 0, 1);
        const CellCall row = Row(FlexProfAnaComSel_SA_Moni, tolq_channel);
        EXPECT_EQ(row.text, lines[static_cast<size_t>(c.line)]) << c.moni;
        EXPECT_EQ(row.warning, c.moni != 6 && c.moni != 7) << c.moni;
        EXPECT_FALSE(Row(FlexProfAnaComSel_SA_Moni, tolq_channel + 1).warning) << c.moni;
    }
}

TEST_F(CommonProfileRows, SelectCallPttAndMuteMarks) {
    // Sel 3 has no line of its own and reads "Off" like 0. Only 1 is accepted on the first
    // channel, so 0, 2 and 3 are errors.
    const char* sel_lines[] = {"Off", "Automatic", "Manual", "Off"};  // Sel 0, 1, 2, 3
    for (int sel = 0; sel < 4; ++sel) {
        Profile(true, 6, sel, 0, 0, 1);
        const CellCall row = Row(FlexProfAnaComSel_SA_Sel, tolq_channel);
        EXPECT_EQ(row.text, sel_lines[sel]) << sel;
        EXPECT_EQ(row.error, sel != 1) << sel;
        EXPECT_FALSE(Row(FlexProfAnaComSel_SA_Sel, tolq_channel + 1).error) << sel;
    }
    // Call and PTT are errors when on, while the mute is a warning when off, so this one profile
    // triggers all three.
    Profile(true, 6, 1, 1, 1, 0);
    CellCall call = Row(FlexProfAnaComSel_SA_Call, tolq_channel);
    EXPECT_EQ(call.text, "On");
    EXPECT_TRUE(call.error);
    CellCall ptt = Row(FlexProfAnaComSel_SA_PTT, tolq_channel);
    EXPECT_EQ(ptt.text, "On");
    EXPECT_TRUE(ptt.error);
    CellCall mute = Row(FlexProfAnaComSel_ChMute, tolq_channel);
    EXPECT_EQ(mute.text, "Off");
    EXPECT_TRUE(mute.warning);
    // Without an opener nothing is marked.
    auto alone = bench.MakeCapsule(Cell(FlexProfAnaComSel_SA_Call, 0), false);
    EXPECT_FALSE(bench.Run(*alone, 0).error);

    // Same channel and opener with the three values reversed, which shows that the marks follow
    // the profile's values and not merely the opener.
    Profile(true, 6, 1, 0, 0, 1);
    EXPECT_FALSE(Row(FlexProfAnaComSel_SA_Call, tolq_channel).error);
    EXPECT_FALSE(Row(FlexProfAnaComSel_SA_PTT, tolq_channel).error);
    EXPECT_FALSE(Row(FlexProfAnaComSel_ChMute, tolq_channel).warning);
}

// ---- The marked option cell ----

class MarkedOptions : public OptionCells {
protected:
    // The value becomes the option's index, and the opener's id selects the rule that judges it.
    // The caption is fixed, so tests can check that a mark leaves the text alone.
    CellCall Option(int value, int opener_id, int opener_index = 0) {
        return bench.OptionRow(Cell(FlexMark, value, "Opt"), Cell(opener_id, opener_index));
    }
};

TEST_F(MarkedOptions, DigitalSignallingWithoutConventionalMarksOneToThree) {
    bench.document.SetOption(1, false);
    // Runs one value past each end of the marked range: 0 and 4 must stay free of the warning.
    for (int v = 0; v < 5; ++v) {
        const CellCall row = Option(v, CL_Mch_Dig_Sig);
        EXPECT_EQ(row.warning, v >= 1 && v <= 3) << v;
        EXPECT_EQ(row.text, "Opt");
    }
    bench.document.SetOption(1, true);
    for (int v = 0; v < 5; ++v) EXPECT_FALSE(Option(v, CL_Mch_Dig_Sig).warning) << v;
}

TEST_F(MarkedOptions, BandwidthOptionsFollowTheMiddleSetting) {
    for (int opener : {CL_Mch_WNM, CL_Mch_WNM_Pmr, CL_Rpt_Nar}) {
        // With the bit clear, values 2 and 3 warn; with it set, none of the four does. The three
        // openers must follow the same bit.
        imgbits::SetBit(Doc(), 106734, 7, false);
        for (int v = 0; v < 4; ++v) EXPECT_EQ(Option(v, opener).warning, v == 2 || v == 3) << opener << " " << v;
        imgbits::SetBit(Doc(), 106734, 7, true);
        for (int v = 0; v < 4; ++v) EXPECT_FALSE(Option(v, opener).warning) << opener << " " << v;
    }
}

TEST_F(MarkedOptions, ScanPriorityChannelRules) {
    // Channel counts are cleared so that the type-B bank is the only one with channels. The assert
    // below confirms this, because the error on value 5 depends on no other bank being available.
    for (int bank = 0; bank < 8; ++bank) SetBankChannelCount(bank, 0);
    bench.AddChannels(0, 2);
    SetBankTypeB(0, true);
    ASSERT_EQ(CountBanksNotTypeB(), 0);
    // Value 1 is judged by this word and value 2 by the next one. Channel 1 is the second channel
    // of the type-B bank, so value 1 is an error; 128 names no channel, so value 2 is not.
    imgbits::SetBE16(Doc(), 71338, 1);    // a channel of the type-B bank
    imgbits::SetBE16(Doc(), 71340, 128);  // none
    for (int opener : {CL_ScanList_Prio1_CH, CL_ScanList_Prio2_CH, CL_ScanList_TX_CH}) {
        EXPECT_TRUE(Option(5, opener).error);
        EXPECT_TRUE(Option(1, opener).error);
        EXPECT_FALSE(Option(2, opener).error);
        EXPECT_FALSE(Option(0, opener).error);
    }
    // A word past the last channel names no channel: BankOfChannelNumber would answer bank 0.
    imgbits::SetBE16(Doc(), 71340, 2);
    EXPECT_FALSE(Option(2, CL_ScanList_Prio1_CH).error);

    // Removes both causes of the errors: value 5 now has a bank that is not of type B, and the
    // word for value 1 is changed to channel 2, the first one after the type-B bank's two.
    bench.AddChannels(1, 1);
    imgbits::SetBE16(Doc(), 71338, 2);  // the channel of bank 2
    EXPECT_FALSE(Option(5, CL_ScanList_TX_CH).error);
    EXPECT_FALSE(Option(1, CL_ScanList_TX_CH).error);
}

TEST_F(MarkedOptions, KeyAssignmentOpenersPlaceTheMarkAfterTheText) {
    for (int opener : {CL_KDisp_Key_Conv_P0, CL_MdlImgDisp_Key_Shift_Down, CL_Bluetooth_PlayKeyAssign}) {
        // These openers only move the mark to position 3 and raise neither warning nor error; with
        // the ordinary opener below, the position stays 0.
        const CellCall row = Option(22, opener);
        EXPECT_EQ(row.mark_pos, 3);
        EXPECT_FALSE(row.error || row.warning);
    }
    EXPECT_EQ(Option(22, CL_Mch_Dig_Sig).mark_pos, 0);
}

TEST_F(MarkedOptions, NoOpenerNoMarkAndAMarkOnceSetStays) {
    // With this option off, value 2 would warn if a digital signalling cell had opened the list,
    // so the missing mark comes from the missing opener.
    bench.document.SetOption(1, false);
    const CellCall alone = bench.Draw(Cell(FlexMark, 2, "Opt"));
    EXPECT_FALSE(alone.warning || alone.error);
    EXPECT_EQ(alone.text, "Opt");

    // Now the rule itself finds nothing to mark. Both marks are set beforehand, so the test fails
    // if the function clears a mark instead of only adding one.
    bench.document.SetOption(1, true);
    cmcCellObj& option = Cell(FlexMark, 2);
    cmcCellObj& opener = Cell(CL_Mch_Dig_Sig, 0);
    cmcCellCapsule origin;
    origin.Cell = &opener;
    cmcCellCapsule capsule;
    capsule.Cell = &option;
    // The opener reaches the function through this pointer to a second capsule, so that capsule
    // has to outlive the call.
    capsule.Answer = &origin;
    capsule.MarkWarning = 1;
    capsule.MarkError = 1;
    indActiveCell active;
    CellFrame frame(active, capsule, 0);
    // The function is called directly and not through the bench, so the option's index has to be
    // put into the frame by hand.
    frame.Index = option.Index;
    MarkOptionByOpener(frame);
    EXPECT_EQ(capsule.MarkWarning, 1);
    EXPECT_EQ(capsule.MarkError, 1);
}

// ---- Programmable-key pairs ----

void PairCase(CellFrame& f) { f.Result = EditKeyFunctionPair(f.Capsule, &f.Result); }

class KeyPairs : public OptionCells {
protected:
    // The codes lie in two parallel byte tables, and a key's normal and shifted code share one
    // position p.
    int Normal(int p) { return Doc().GetByte(kKeyNormalCodes + p); }
    int Shifted(int p) { return Doc().GetByte(kKeyShiftedCodes + p); }
    // Writes the bytes directly, past the pair rules, so a test can start from any combination of
    // codes.
    void SetCodes(int p, int normal, int shifted) {
        Doc().SetByte(kKeyNormalCodes + p, static_cast<uint8_t>(normal));
        Doc().SetByte(kKeyShiftedCodes + p, static_cast<uint8_t>(shifted));
    }
    CellCall PickTop(int cell_id, int code) { return bench.Pick(Cell(cell_id), Cell(Flexkey_Mark, code)); }
    // Ticks first, so that a repaint waiting for the tick is sent before counting, then clears the
    // events so the next call counts only what happened since. Two calls in a row therefore do not
    // give the same number.
    int Repaints() {
        bench.Tick();
        const int n = static_cast<int>(bench.events.EventsOf(ev::RepaintAll).size());
        bench.events.Clear();
        return n;
    }

    // As members these last as long as the fixture, so each test's picks, keys and draws on the
    // three cells run PairCase. The third cell has no place in the pair table and is routed here
    // on purpose: its lack of effect then comes from EditKeyFunctionPair itself.
    ScopedCellCase normal_case{CL_KDisp_Key_Conv_P1, &PairCase};
    ScopedCellCase shifted_case{CL_KDisp_Key_Shift_P1, &PairCase};
    ScopedCellCase other_case{CL_KDisp_Key_Conv_Opf, &PairCase};
};

TEST_F(KeyPairs, PositionsOfTheTable) {
    // Positions run from 0 to 15 at the ends checked here, and each place also tells which half of
    // the pair the cell edits. A cell outside the table gives an empty result, which tests as
    // false.
    EXPECT_EQ(KeyPairPlaceOf(CL_KDisp_Key_Conv_Up)->position, 0);
    EXPECT_EQ(KeyPairPlaceOf(CL_MdlImgDisp_Key_Shift_Lower)->position, 15);
    EXPECT_TRUE(KeyPairPlaceOf(CL_MdlImgDisp_Key_Shift_Lower)->shifted);
    EXPECT_EQ(KeyPairPlaceOf(CL_KDisp_Key_Conv_P3)->position, 5);
    EXPECT_EQ(KeyPairPlaceOf(CL_KDisp_Key_Shift_ExtEmr)->position, 8);
    EXPECT_FALSE(KeyPairPlaceOf(CL_KDisp_Key_Conv_P4));
    EXPECT_FALSE(KeyPairPlaceOf(CL_KDisp_Key_Conv_Opf));
}

TEST_F(KeyPairs, AShiftKeyLocksItsShiftedCode) {
    // P1 is the pair at position 3. Its shifted code starts as 15, a value other than 99, so the
    // pick below has to overwrite it to pass.
    SetCodes(3, 0, 15);
    // Drops events from the preparation, so the first repaint count covers the pick alone.
    bench.events.Clear();
    EXPECT_EQ(PickTop(CL_KDisp_Key_Conv_P1, 99).result, 1);
    EXPECT_EQ(Normal(3), 99);
    EXPECT_EQ(Shifted(3), 99);
    // Setting 99 also changes the code and colour of the other cell, which is why a pick on one
    // cell asks for a full repaint.
    EXPECT_EQ(Repaints(), 1);

    // The shifted cell is olive and takes no key, and no late pick changes it.
    const CellCall drawn = bench.Draw(Cell(CL_KDisp_Key_Shift_P1));
    EXPECT_EQ(drawn.font_color, clOlive);
    for (int key : {int{kKeySpace}, int{kKeyBack}, int{kKeyEnter}}) {
        const CellCall call = bench.Key(Cell(CL_KDisp_Key_Shift_P1), key);
        // The key comes back as 0, so it is consumed and not passed on, and no editor or list is
        // requested.
        EXPECT_EQ(call.key, 0);
        EXPECT_TRUE(call.port_requests.empty());
    }
    PickTop(CL_KDisp_Key_Shift_P1, 80);
    EXPECT_EQ(Shifted(3), 99);
    EXPECT_EQ(Repaints(), 0);

    // Leaving 99 repaints once; the shifted code is then free again.
    EXPECT_EQ(PickTop(CL_KDisp_Key_Conv_P1, 80).result, 1);
    EXPECT_EQ(Normal(3), 80);
    EXPECT_EQ(Repaints(), 1);
    EXPECT_EQ(PickTop(CL_KDisp_Key_Shift_P1, 94).result, 1);
    EXPECT_EQ(Shifted(3), 94);
    // A pick on the shifted cell does not affect its partner, so no full repaint follows; only
    // entering or leaving 99 on the normal cell causes one.
    EXPECT_EQ(Repaints(), 0);
    EXPECT_NE(bench.Draw(Cell(CL_KDisp_Key_Shift_P1)).font_color, clOlive);
}

TEST_F(KeyPairs, HiddenOrUnavailableCodesWarnOnEitherCell) {
    // Code 22 sits on the normal cell and 64 on the shifted one, so each condition below can be
    // tied to one code. With view type 0 and option 0 on, neither warns.
    SetCodes(3, 22, 64);
    bench.document.SetOption(0, true);
    bench.SetViewType(0);
    EXPECT_FALSE(bench.Draw(Cell(CL_KDisp_Key_Conv_P1)).warning);
    EXPECT_FALSE(bench.Draw(Cell(CL_KDisp_Key_Shift_P1)).warning);
    bench.SetViewType(2);  // hides 22
    EXPECT_TRUE(bench.Draw(Cell(CL_KDisp_Key_Conv_P1)).warning);
    // Puts the view back before the option is switched off, so that the last warning can only come
    // from the option.
    bench.SetViewType(0);
    bench.document.SetOption(0, false);  // 64 needs the digital option
    EXPECT_TRUE(bench.Draw(Cell(CL_KDisp_Key_Shift_P1)).warning);
}

TEST_F(KeyPairs, OtherKeyCellsDoNothing) {
    const std::vector<uint8_t> before(Doc().Bytes(), Doc().Bytes() + Doc().Size());
    // A result of 0 and an unchanged image are both needed: the first says the pick was not taken,
    // the second that no byte of another pair was touched.
    EXPECT_EQ(PickTop(CL_KDisp_Key_Conv_Opf, 99).result, 0);
    const std::vector<uint8_t> after(Doc().Bytes(), Doc().Bytes() + Doc().Size());
    EXPECT_TRUE(before == after);
}

// ---- The shipped chooser descriptions ----

TEST(ShippedChoosers, EveryLineParsesAndNamesOnlyCellsWithACase) {
    CellBench bench;
    // The file is read directly because the lookup needs key names and the test has to discover
    // them. If the file does not open, the loop finds nothing and the assert on the keys fails, so
    // the test cannot pass without checking anything.
    std::ifstream file(BinDir() + "/PQ6110KA.OVL");
    std::vector<std::string> keys;
    const std::string suffix = "_Cells";
    for (std::string line; std::getline(file, line);) {
        // getline may leave a carriage return at the end of the line, and the suffix comparison
        // below would then fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Searching backwards from position 0 can only match at the start of the line, so this is
        // a prefix test.
        if (line.rfind("#GI_Sheet_Sel_", 0) != 0 && line.rfind("#GI_Sheet_CL_", 0) != 0) continue;
        // The length check comes first because the subtraction would wrap around on a line shorter
        // than the suffix.
        if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            keys.push_back(line.substr(1));
    }
    ASSERT_FALSE(keys.empty());
    // A cell may be unserved in two ways, with the placeholder case or with no case at all, and
    // both count as failures.
    const std::set<CellCaseFn> unserved = {&NotBuiltCase, nullptr};
    for (const std::string& key : keys) {
        // The counters are shared by all rows of one description and start at zero for the next,
        // so loops in one description cannot affect another.
        CellLoopCounters counters{};
        for (int n = 0;; ++n) {
            const std::string line = LookupText(bench.Texts(), key, n);
            // The loop has no upper bound and ends only at a line beginning with '#'. Empty lines
            // do not end it, and lines beginning with ':' are skipped without being parsed.
            if (!line.empty() && line[0] == '#') break;
            if (!line.empty() && line[0] == ':') continue;
            for (cmcCellObj* cell : bench.ParseRow(line, nullptr, &counters)) {
                // Parsed pieces that name no cell have no case to look up.
                if (cell->CellId == kNoCellId) continue;
                EXPECT_EQ(unserved.count(CellCaseOf(cell->CellId)), 0u) << key << " line " << n << ": " << line;
            }
        }
        // Every option list and chooser opens as a sheet.
        EXPECT_TRUE(bench.Texts().TryLookup(key.substr(0, key.size() - suffix.size()) + "_Style", 0)) << key;
        EXPECT_TRUE(bench.Texts().TryLookup(key.substr(0, key.size() - suffix.size()) + "_BasicCell", 0)) << key;
    }
}

}  // namespace
