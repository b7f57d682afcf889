// MDC, MSK, 2-tone and 5-tone signalling cells, and the sheets that place them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "cells/fieldtable.h"
#include "common/cmcGLang.h"
#include "common/cmcGTex.h"
#include "common/fontcolor.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "image/listops.h"
#include "tests/support/cellbenchtest.h"

using namespace cells;

namespace {

// Fixture for the signalling tests: cells and options are parsed and driven through bench, and the
// document bytes are then checked at fixed offsets.
class SignalCells : public CellBenchTest {
protected:
    cmcCellObj& Cell(int cell_id, int index = 0, const char* category = "CT_Null") {
        return bench.ParseCell(cell_id, index, category);
    }
    cmcCellObj& Option(int index) { return bench.ParseOption(index); }
    // Copies the bytes instead of returning the pointer, so a snapshot taken before an edit can
    // still be compared with the image after it.
    std::vector<uint8_t> Image() {
        const uint8_t* b = bench.document.DocumentImage().Bytes();
        return {b, b + bench.document.DocumentImage().Size()};
    }
};

// ---- MDC ----

TEST_F(SignalCells, MdcTextIndexSelectsSetAndText) {
    // An index covers set and text together: 17 = 16 * 1 + 1, so set 1, text 1. A set takes 144
    // bytes, with sixteen texts of 8 bytes first and one flag byte per text from offset 128, so
    // text 1 lies at 8 to 15 and its flags at 129.
    const int set1 = 111812 + 144;
    std::vector<uint8_t> before = Image();
    bench.Typed(Cell(CL_Mdc_Status_Text, 17), "AB");
    std::vector<uint8_t> after = Image();
    // Each byte that changed must lie inside the one text field, so a write that spills into a
    // neighbouring text or the flags fails with its offset.
    for (size_t o = 0; o < after.size(); ++o) {
        if (after[o] != before[o]) {
            EXPECT_TRUE(o >= size_t(set1 + 8) && o < size_t(set1 + 16)) << o;
        }
    }
    // Without this the loop above would also pass if the typed text had been dropped.
    EXPECT_NE(after, before);

    // Cleared first so that the whole byte can be compared with the single bit the acknowledge
    // cell sets.
    At(set1 + 129) = 0;
    bench.Pick(Cell(CL_Mdc_Status_Ack, 17), Option(1));
    EXPECT_EQ(At(set1 + 129), 0x80);
    bench.Pick(Cell(CL_Mdc_Msg_Enabled, 17), Option(1));
    // Messages use the same set layout and start right after the five status sets: 111812 + 5 *
    // 144 = 112532. The enable flag is bit 4 of the flag byte.
    EXPECT_EQ(At(112532 + 144 + 129), 0x10);
    // The number shown is the place within the set, counted from 1: 17 % 16 + 1 = 2, and for the
    // last index 79 % 16 + 1 = 16.
    EXPECT_EQ(bench.Draw(Cell(CL_Mdc_Status_Num, 17)).text, "2");
    EXPECT_EQ(bench.Draw(Cell(CL_Mdc_Msg_Num, 79)).text, "16");
}

TEST_F(SignalCells, MdcIndexOutsideTheEntriesShowsDashesAndEditsNothing) {
    const std::vector<uint8_t> before = Image();
    // Each index is the first one past its table: five entries end at 4, five sets of sixteen
    // texts end at 79. Status index 80 would already land in the first message set, so the cell
    // has to refuse it rather than compute an address.
    for (auto [id, index] : std::vector<std::pair<int, int>>{{CL_Mdc_General_Mdc_On, 5},
                                                             {CL_Mdc_General_Self_Id, 5},
                                                             {CL_Mdc_System_List_Stun, 5},
                                                             {CL_Mdc_Emg_Status_No, 5},
                                                             {CL_Mdc_SelCall_AUX, 5},
                                                             {CL_Mdc_Status_Text, 80},
                                                             {CL_Mdc_Status_Ack, 80},
                                                             {CL_Mdc_Msg_Num, 80}}) {
        EXPECT_EQ(bench.Draw(Cell(id, index)).text, "----") << CellIdName(id);
        // Both ways of editing are tried, by key and by typed text. The one image comparison after
        // the loop covers them all.
        bench.Key(Cell(id, index), kKeySpace);
        bench.Typed(Cell(id, index), "1");
    }
    EXPECT_EQ(Image(), before);
}

TEST_F(SignalCells, MdcTimesAreMillisecondsTypedInSeconds) {
    // A general entry takes 22 bytes, and this 16-bit time sits at offset 17 in it.
    const int at = 111272 + 22 * 2 + 17;  // auto reset of general entry 2
    bench.Typed(Cell(CL_Mdc_General_Auto_Reset, 2), "12");
    EXPECT_EQ(Be16(at), 12000);
    EXPECT_EQ(bench.Draw(Cell(CL_Mdc_General_Auto_Reset, 2)).text.find("12.000") != std::string::npos, true);
    // The space key has no next value to step to here: it reports result 2 and the stored time
    // stays.
    EXPECT_EQ(bench.Key(Cell(CL_Mdc_General_Auto_Reset, 2), kKeySpace).result, 2);
    EXPECT_EQ(Be16(at), 12000);
    // Retries: the low nibble, the high one kept.
    At(111592) = 0xC3;
    bench.Typed(Cell(CL_Mdc_RadioChk_Num_Retry, 0), "9");
    EXPECT_EQ(At(111592), 0xC9);
}

TEST_F(SignalCells, MdcIdsAreHexadecimal) {
    // Offset 3 of general entry 1. The ID has three hex digits, and writing it puts 0xE in the top
    // nibble, so "123" is stored as 0xE123.
    const int group = 111272 + 22 + 3;
    bench.Typed(Cell(CL_Mdc_General_Group_Id, 1), "123");
    EXPECT_EQ(Be16(group), 0xE123);
    // A top nibble other than 0xE does not show: drawing uses the low three digits, and the next
    // typed ID puts the 0xE back.
    SetBe16(group, 0x0123);
    EXPECT_EQ(bench.Draw(Cell(CL_Mdc_General_Group_Id, 1)).text, "123");
    bench.Typed(Cell(CL_Mdc_General_Group_Id, 1), "1A4");
    EXPECT_EQ(Be16(group), 0xE1A4);

    // A self ID of zero counts as not set, so both drawing it and pressing Enter on it warn.
    // Unlike the group ID, all four hex digits belong to the user, in either letter case.
    SetBe16(2104, 0);
    EXPECT_TRUE(bench.Draw(Cell(CL_Mdc_General_Self_Id, 2)).warning);
    EXPECT_TRUE(bench.Key(Cell(CL_Mdc_General_Self_Id, 2), kKeyEnter).warning);
    bench.Typed(Cell(CL_Mdc_General_Self_Id, 2), "bEeF");
    EXPECT_EQ(Be16(2104), 0xBEEF);
    EXPECT_FALSE(bench.Draw(Cell(CL_Mdc_General_Self_Id, 2)).warning);
}

TEST_F(SignalCells, MdcStatusNumberWithEnableBit) {
    // Emergency entries take 18 bytes. The first byte holds the enable bit, and the low nibble of
    // the byte at offset 2 holds the status number.
    const int e = 111412 + 18 * 3;
    At(e) = 0xEF;  // enable bit 4 clear
    At(e + 2) = 0xF5;
    // Written on every call: a clear enable bit clears the number.
    EXPECT_EQ(bench.Draw(Cell(CL_Mdc_Emg_Status_No, 3)).text, "Off");
    // Drawing alone changes the document here: 0xF5 becomes 0xF0. The high nibble is not part of
    // the number and is kept.
    EXPECT_EQ(At(e + 2), 0xF0);
    // Option 0 is "Off" and option n stores n - 1, so option 1 sets the enable bit with number 0
    // and option 16 fills the nibble with 15.
    bench.Pick(Cell(CL_Mdc_Emg_Status_No, 3), Option(1));
    EXPECT_EQ(At(e), 0xFF);
    EXPECT_EQ(At(e + 2), 0xF0);
    bench.Pick(Cell(CL_Mdc_Emg_Status_No, 3), Option(16));
    EXPECT_EQ(At(e + 2), 0xFF);
    bench.Pick(Cell(CL_Mdc_Emg_Status_No, 3), Option(0));
    EXPECT_EQ(At(e), 0xEF);
    EXPECT_EQ(At(e + 2), 0xF0);

    // Here the enable bit and the number share one byte: option 3 sets bit 7 and stores 2 in the
    // low nibble, while bits 4 to 6 stay, so 0x70 becomes 0xF2.
    const int s = 111712 + 10 * 4 + 1;
    At(s) = 0x70;
    bench.Pick(Cell(CL_Mdc_Status_On_Pwr_Up, 4), Option(3));
    EXPECT_EQ(At(s), 0xF2);
}

TEST_F(SignalCells, MdcEmergencyStatusCheckWarnsOnlyOnDisplayVariants) {
    const int e = 111412 + 18 * 1, s = 111712 + 10 * 1;
    // Bit 4 enables the emergency status. The warning needs this bit set while the status entry it
    // refers to has its transmit bit, 0x40, clear.
    At(e) = 0x10;
    At(s) = 0x00;  // status entry 1 does not transmit
    // View types 0 to 2 warn and 3 and 4 do not, with the same data in the document.
    for (int view = 0; view <= 4; ++view) {
        bench.SetViewType(view);
        EXPECT_EQ(bench.Draw(Cell(CL_Mdc_Emg_Status_No, 1)).warning, view < 3) << view;
    }
    bench.SetViewType(0);
    At(s) = 0x40;
    EXPECT_FALSE(bench.Draw(Cell(CL_Mdc_Emg_Status_No, 1)).warning);
    // The status entry again does not transmit, but with the emergency status switched off there
    // is nothing to warn about.
    At(s) = 0x00;
    At(e) = 0x00;
    EXPECT_FALSE(bench.Draw(Cell(CL_Mdc_Emg_Status_No, 1)).warning);
}

TEST_F(SignalCells, MdcAuxPortZeroClearsTheActionBits) {
    // Call entries take 6 bytes, with the port at offset 4 and its action bits in the byte after
    // it.
    const int at = 111502 + 6 * 2 + 4;
    At(at) = 2;
    At(at + 1) = 0xFE;
    // Choosing port 0 must also drop the action, or a bit would stay set for a port no longer in
    // use. 0xFE becomes 0xFC, so the upper six bits are left alone.
    bench.Pick(Cell(CL_Mdc_SelCall_AUX, 2), Option(0));
    EXPECT_EQ(At(at), 0);
    EXPECT_EQ(At(at + 1), 0xFC);
    // The emergency and call-alert AUX places.
    At(111412 + 16) = 0;
    bench.Pick(Cell(CL_Mdc_Emg_AUX, 0), Option(3));
    EXPECT_EQ(At(111412 + 16), 3);
    EXPECT_EQ(bench.Draw(Cell(CL_Mdc_CallAlert_AUX, 0)).text.empty(), false);
}

TEST_F(SignalCells, MdcSystemListTakesTypedNumbersAndAlertTypeShowsNothing) {
    // System entries take 11 bytes. The list number is stored from 0 and shown from 1, so a stored
    // 1 reads "2".
    At(111217 + 11 * 4 + 5) = 1;
    EXPECT_EQ(bench.Draw(Cell(CL_Mdc_System_List_Stun, 4)).text, "2");
    // A typed 9 is past the five lists and is cut to the last one, stored as 4. A bad value
    // already in the document, such as 7 below, is not repaired by drawing but shown as "error".
    bench.Typed(Cell(CL_Mdc_System_List_Stun, 4), "9");
    EXPECT_EQ(At(111217 + 11 * 4 + 5), 4);
    At(111217 + 11 * 4 + 5) = 7;
    EXPECT_EQ(bench.Draw(Cell(CL_Mdc_System_List_Stun, 4)).text, "error");
    const uint8_t before = At(111502);
    EXPECT_EQ(bench.Draw(Cell(CL_Mdc_SelCall_BeepType, 0)).text, "");
    // The cell draws an empty text and must not edit either, so the byte at the start of call
    // entry 0 is compared before and after the key.
    bench.Key(Cell(CL_Mdc_SelCall_BeepType, 0), kKeySpace);
    EXPECT_EQ(At(111502), before);
}

// ---- 2-tone ----

class SignalLists : public SignalCells {
protected:
    // Builds a call list of five entries, all usable for 2-tone, so that tests can refer to
    // entries inside the list and just past its end.
    void SetUp() override {
        bench.document.SetOption(6, true);  // 2-tone: the call list keeps its 2-tone side
        SetListCount(0, kKindCallList);
        for (int i = 0; i < 5; ++i) {
            int changes = 0;
            // The insert is given the new count as an argument, and the stored count is set after
            // it succeeds. ASSERT stops the setup at the first failure, as the tests mean nothing
            // with a shorter list.
            ASSERT_TRUE(InsertListEntryNoGroup(bench.document.DocumentImage(), bench.document.defaults, i + 1,
                                               kKindCallList, i, changes));
            SetListCount(i + 1, kKindCallList);
        }
        // Clears the 2-tone off mark on each entry. The code reference test sets it again on one
        // entry to get a reference that is in range but unusable.
        for (int i = 0; i < 5; ++i) bench.EditRecord(kKindCallList, i, [](datCh& d) { d.TwoToneOff = 0; });
    }
};

TEST_F(SignalLists, TwoToneCodeReferenceIsCutToTheListAndMarked) {
    cmcCellObj& code = Cell(CL_2T_Code, 1, "CT_2Tone_Code");
    // Five entries have the stored numbers 0 to 4, so a typed 8 is cut to 4 and is not marked.
    bench.Typed(code, "8");
    EXPECT_EQ(bench.Record(kKindTwoToneCode, 1).TwoToneCodeNo, 4);
    EXPECT_FALSE(bench.Draw(code).error);
    // Written directly into the record, the number escapes the cut made on typing. 5 is one past
    // the last entry, and drawing marks it.
    bench.EditRecord(kKindTwoToneCode, 1, [](datCh& d) { d.TwoToneCodeNo = 5; });
    EXPECT_TRUE(bench.Draw(code).error);
    // Being in range is not enough: a reference to entry 2 is marked once that entry has its
    // 2-tone side off, while entry 3 is still accepted.
    bench.EditRecord(kKindCallList, 2, [](datCh& d) { d.TwoToneOff = 1; });
    bench.EditRecord(kKindTwoToneCode, 1, [](datCh& d) { d.TwoToneCodeNo = 2; });
    EXPECT_TRUE(bench.Draw(code).error);
    bench.EditRecord(kKindTwoToneCode, 1, [](datCh& d) { d.TwoToneCodeNo = 3; });
    EXPECT_FALSE(bench.Draw(code).error);
}

TEST_F(SignalCells, TwoToneHeaderRowsSecondToneAndAux) {
    // Row 0 of the code list is a header without values of its own, so its cells show dashes in
    // the normal window text colour.
    for (int id : {CL_2T_RxFreq_1st, CL_2T_Code, CL_2T_GroupCall, CL_2T_1st_Period}) {
        const CellCall call = bench.Draw(Cell(id, 0, "CT_2Tone_Code"));
        EXPECT_EQ(call.text, "----") << CellIdName(id);
        EXPECT_EQ(call.font_color, clWindowText) << CellIdName(id);
    }
    // Transmit codes take 25 bytes. A low nibble of 0xF in the first byte means no second tone and
    // gives dashes padded with two spaces, whatever the high nibble holds.
    At(108329 + 25 * 3) = 0xAF;
    EXPECT_EQ(bench.Draw(Cell(CL_2TTx_Freq_2nd, 3, "CT_TX_Code")).text, "----  ");
    At(108329 + 25 * 3) = 0xA3;
    EXPECT_NE(bench.Draw(Cell(CL_2TTx_Freq_2nd, 3, "CT_TX_Code")).text, "----  ");

    bench.EditRecord(kKindTwoToneCode, 2, [](datCh& d) {
        d.Aux = 2;
        d.Aux2 = 1;
    });
    // Choosing no AUX clears both fields. Aux2 starts at 1 so that a value left behind would show.
    bench.Pick(Cell(CL_2T_Aux, 2, "CT_2Tone_Code"), Option(0));
    EXPECT_EQ(bench.Record(kKindTwoToneCode, 2).Aux, 0);
    EXPECT_EQ(bench.Record(kKindTwoToneCode, 2).Aux2, 0);

    // The frequency cells keep nothing: the record model does not store them.
    bench.Typed(Cell(CL_2T_RxFreq_1st, 2, "CT_2Tone_Code"), "1000");
    EXPECT_EQ(bench.Draw(Cell(CL_2T_RxFreq_1st, 2, "CT_2Tone_Code")).text.find("1000"), std::string::npos);
}

// ---- 5-tone ----

TEST_F(SignalCells, TenDigitSetsUseTheTopTenBits) {
    // Starts with the ten digit bits clear and the six bits below them set. Those six do not count
    // as digits, so the key sees none on, sets all ten and writes the low six as 0: 0xFFC0.
    SetBe16(106832, 0x003F);
    bench.Key(Cell(CL_10TTx_DispDigit), kKeySpace);  // none on: all on
    EXPECT_EQ(Be16(106832), 0xFFC0);
    At(106637) = 0;
    bench.Key(Cell(CL_5TRx_CompareDigit), kKeySpace);
    // The compare set has seven digits in bits 7 to 1, so all on is 0xFE and bit 0 stays clear.
    EXPECT_EQ(At(106637), 0xFE);
}

TEST_F(SignalLists, AnswerBackAndResetCodesAreMarkedPastTheList) {
    struct Case {
        int value;
        bool marked;
    } cases[] = {{0, false}, {5, false}, {6, true}, {0x8000, false}, {0xFFFF, false}, {0x7FFF, true}};
    // References count from 1 here, with 0 for none, so 5 is the last valid entry and 6 is marked.
    // Values with the top bit set are not list references and pass, while 0x7FFF, the largest
    // without it, is marked.
    for (const Case& c : cases) {
        bench.EditRecord(kKindRxCode, 1, [&](datCh& d) { d.Abc = c.value; });
        EXPECT_EQ(bench.Draw(Cell(CL_5TRx_Abc, 1, "CT_RX_Code")).error, c.marked) << c.value;
    }
    EXPECT_EQ(bench.Draw(Cell(CL_5TRx_Abc, 0, "CT_RX_Code")).text, "----");

    // The reset codes keep the same limits, but their references lie at fixed places in the image
    // instead of in a record.
    SetBe16(106848, 5);
    EXPECT_FALSE(bench.Draw(Cell(CL_5TTx_ResetCodeAssign1)).error);
    SetBe16(106848, 6);
    EXPECT_TRUE(bench.Draw(Cell(CL_5TTx_ResetCodeAssign1)).error);
    SetBe16(106850, 0);
    const CellCall off = bench.Draw(Cell(CL_5TTx_ResetCodeAssign2));
    EXPECT_EQ(off.text, TheGLang().LookupLgKey("LG_OFF"));
    EXPECT_FALSE(off.error);
}

TEST_F(SignalCells, ChannelNumberListsAlwaysShowOff) {
    const std::vector<uint8_t> before = Image();
    for (int id : {CL_5T_CNoList1, CL_5T_CNoList17, CL_5T_CNoList32}) {
        // The pick has to be ignored: the text stays "Off" and the image comparison after the loop
        // finds no byte changed.
        bench.Pick(Cell(id, 2, "CT_5T_RXCNo"), Option(1));
        EXPECT_EQ(bench.Draw(Cell(id, 2, "CT_5T_RXCNo")).text, "Off") << CellIdName(id);
    }
    EXPECT_EQ(Image(), before);
}

TEST_F(SignalCells, SpecialTonesTakeFOnlyOnTheSecondLink) {
    // All three start at 3, so a refused entry can be told from one stored as 0 or 15.
    At(106638) = At(106639) = At(106640) = 3;
    bench.Typed(Cell(CL_5TTx_SpTone_Group), "F");
    bench.Typed(Cell(CL_5TTx_SpTone_Repeat), "f");
    bench.Typed(Cell(CL_5TTx_SpTone_Link2), "F");
    EXPECT_EQ(At(106638), 3);
    EXPECT_EQ(At(106639), 3);
    EXPECT_EQ(At(106640), 15);
    // Other hex digits are still taken by the group tone, in lower case too: "e" is stored as 14.
    bench.Typed(Cell(CL_5TTx_SpTone_Group), "e");
    EXPECT_EQ(At(106638), 14);
}

TEST_F(SignalCells, FiveToneCodesTypedAndShown) {
    bench.Typed(Cell(CL_5TRx_RxCode, 2, "CT_RX_Code"), "12345");
    EXPECT_EQ(bench.Draw(Cell(CL_5TRx_RxCode, 2, "CT_RX_Code")).text, "12345");
    bench.Typed(Cell(CL_10TRx_RxCode, 2, "CT_RX_Code"), "1234567890");
    EXPECT_EQ(bench.Draw(Cell(CL_10TRx_RxCode, 2, "CT_RX_Code")).text, "1234567890");
    // The 5-digit and 10-digit codes of one row are kept apart, so typing the long one must leave
    // the short one as it was.
    EXPECT_EQ(bench.Draw(Cell(CL_5TRx_RxCode, 2, "CT_RX_Code")).text, "12345");
    bench.Typed(Cell(CL_5TTx_TxCode, 7, "CT_Null"), "777");
    EXPECT_EQ(bench.Draw(Cell(CL_5TTx_TxCode, 7, "CT_Null")).text, "777");
}

// ---- MSK ----

TEST_F(SignalCells, MskIndividualRangeRows) {
    const std::string fixed = LookupText("GI_Sheet_Sel_MSK_NoEdit", 0);
    struct Case {
        int count;
        const char* row1;
    } cases[] = {{0, "----"}, {1, "0000 "}, {5, "0004 "}, {43, "0042 "}, {1001, "1000 "}};
    // Row 1 shows the last individual address, which is the count less one in four digits: 5 gives
    // "0004". With a count of 0 there is no last address, so dashes stand alone without the fixed
    // text.
    for (const Case& c : cases) {
        SetBe16(110585, c.count);
        const std::string expected = c.count == 0 ? c.row1 : c.row1 + fixed;
        EXPECT_EQ(bench.Draw(Cell(CL_Msk_AdrRange_Individual, 1)).text, expected) << c.count;
    }
    // One stored number splits the address range. With 5, individuals run from 0000 to 0004 and
    // groups from 0005 to 4095. The group start is the editable row, so it comes without the fixed
    // text.
    SetBe16(110585, 5);
    EXPECT_EQ(bench.Draw(Cell(CL_Msk_AdrRange_Individual, 0)).text, "0000 " + fixed);
    EXPECT_EQ(bench.Draw(Cell(CL_Msk_AdrRange_Group, 0)).text, "0005");
    EXPECT_EQ(bench.Draw(Cell(CL_Msk_AdrRange_Group, 1)).text, "4095 " + fixed);
}

TEST_F(SignalCells, MskGroupBoundaryAndAddressMarks) {
    SetBe16(110585, 100);
    const CellCall call = bench.Typed(Cell(CL_Msk_AdrRange_Group, 0), "200");
    EXPECT_EQ(Be16(110585), 200);
    bool all = false;
    // RefreshAll is compared as a whole mask, so a call with just some of its bits does not count.
    // One full refresh among the hook calls is enough, as moving the boundary changes what other
    // cells show.
    for (int flags : call.hook_flags) all = all || (flags & RefreshAll) == RefreshAll;
    EXPECT_TRUE(all);

    // Puts the boundary back to 100, which the address checks below depend on.
    SetBe16(110585, 100);
    // Rows 0 and 3 get the same address. Row 0 is marked, at position 1, and row 3 is not.
    for (int g : {0, 3}) bench.EditRecord(kKindMskIdGroup, g, [](datCh& d) { d.MskAdr = 4095; });
    const CellCall g0 = bench.Draw(Cell(CL_Msk_IdGroup_Adr, 0, "CT_MSK_IdGroup"));
    EXPECT_TRUE(g0.error);
    EXPECT_EQ(g0.mark_pos, 1);
    EXPECT_FALSE(bench.Draw(Cell(CL_Msk_IdGroup_Adr, 3, "CT_MSK_IdGroup")).error);
    // Typed addresses are clamped into 0..4095.
    bench.Typed(Cell(CL_Msk_IdGroup_Adr, 3, "CT_MSK_IdGroup"), "9999");
    EXPECT_EQ(bench.Record(kKindMskIdGroup, 3).MskAdr, 4095);

    // The fixed base ID has to be an individual address, so with the boundary at 100 the value 100
    // is marked and 99 is accepted. The killer address is marked at the boundary too.
    SetBe16(110609, 100);
    EXPECT_TRUE(bench.Draw(Cell(CL_Msk_Cfg_Status_FixBaseId)).error);
    SetBe16(110609, 99);
    EXPECT_FALSE(bench.Draw(Cell(CL_Msk_Cfg_Status_FixBaseId)).error);
    SetBe16(110589, 100);
    EXPECT_TRUE(bench.Draw(Cell(CL_Msk_AdrRange_Killer)).error);
}

TEST_F(SignalCells, MskSharedBitsAndBytes) {
    // The sentence choice uses the low bits of a shared byte, so the high nibble must survive the
    // pick: 0xF0 becomes 0xF3.
    At(110620) = 0xF0;
    bench.Pick(Cell(CL_Msk_Cfg_Gps_Sentence), Option(3));
    EXPECT_EQ(At(110620), 0xF3);
    At(110620) = 0x02;
    EXPECT_EQ(bench.Draw(Cell(CL_Msk_Cfg_Gps_Sentence)).text, "RMC");
    // Two cells on different sheets show this one byte, so a pick in either must be visible in the
    // other.
    At(2116) = 6;
    EXPECT_EQ(bench.Draw(Cell(CL_Msk_AdrRange_CountryCode)).text, "6");
    EXPECT_EQ(bench.Draw(Cell(CL_Msk_Presl_Country)).text, "6");
    bench.Pick(Cell(CL_Msk_Presl_Country), Option(2));
    EXPECT_EQ(bench.Draw(Cell(CL_Msk_AdrRange_CountryCode)).text, "2");
}

// ---- Sheets ----

// The highest index a cell of these families may have on a sheet: an index past its entries
// would address the next area.
int HighestIndex(int cell_id) {
    const std::string name(CellIdName(cell_id));
    // Searching backwards from position 0 can match nowhere but at the start, which makes this a
    // prefix test.
    auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    static const std::set<int> texts = {CL_Mdc_Status_Num,  CL_Mdc_Status_Text,    CL_Mdc_Status_Ack,
                                        CL_Mdc_Status_Strip, CL_Mdc_Status_Enabled, CL_Mdc_Msg_Num,
                                        CL_Mdc_Msg_Text,    CL_Mdc_Msg_Request_Ack, CL_Mdc_Msg_Strip_Tones,
                                        CL_Mdc_Msg_Enabled};
    if (cell_id == CL_Misc_ChNo_1Base) return 1000;
    if (texts.count(cell_id)) return 79;
    if (starts("CL_Mdc_")) return 4;
    if (starts("CL_Msk_IdGroup_") || starts("CL_Msk_Msg_ShortTxt")) return 7;
    if (cell_id == CL_Msk_Msg_Status_Text_List_StatusDigit) return 24;
    if (cell_id == CL_Msk_AdrRange_Individual || cell_id == CL_Msk_AdrRange_Group) return 1;
    if (starts("CL_Msk_")) return 0;
    // The underscore matters: "CL_2TTx_" names do not match this prefix and fall through to the 0
    // near the end, as do the 2-tone timers and the compare tone.
    if (starts("CL_2T_") && name.find("Timer") == std::string::npos && cell_id != CL_2T_CompareTone) return 10;
    if (starts("CL_5TRx_") || starts("CL_10TRx_RxCode")) return name.find("Timer") == std::string::npos &&
                                                                  name.find("Compare") == std::string::npos
                                                              ? 7
                                                              : 0;
    // "Reset" has to be excluded because CL_5TTx_ResetCodeAssign1 also contains "Code" but is a
    // single cell, so its highest index is 0.
    if (starts("CL_5TTx_") && (name.find("Code") != std::string::npos || name.find("Input") != std::string::npos ||
                               name.find("Text") != std::string::npos || name.find("Update") != std::string::npos ||
                               name.find("Abc") != std::string::npos || cell_id == CL_5TTx_Sel) &&
        name.find("Timer") == std::string::npos && name.find("Reset") == std::string::npos)
        return 31;
    if (starts("CL_2T") || starts("CL_5T") || starts("CL_10T")) return 0;
    return -1;  // not a cell of these families
}

// Every cell line of the sheets of these families parses and names only cells with a case of
// these families, with indices in their ranges; every sheet has its width group.
TEST_F(SignalCells, SheetDescriptionsNameOnlyTheseFamiliesInRange) {
    const std::string widths = LookupTextBlock("GI_CellWidthRegList");
    std::vector<std::string> sheets;
    size_t at = 0;
    // The width list names each sheet as "GI_Sheet_...:", so the keys are cut out up to the colon
    // and the search goes on from there.
    while ((at = widths.find("GI_Sheet_", at)) != std::string::npos) {
        const size_t end = widths.find(':', at);
        const std::string key = widths.substr(at, end - at);
        at = end;
        if (key.rfind("GI_Sheet_MDC_", 0) == 0 || key.rfind("GI_Sheet_MSK_", 0) == 0 ||
            key.rfind("GI_Sheet_2Tone_", 0) == 0 || key.rfind("GI_Sheet_5Tone_", 0) == 0)
            sheets.push_back(key);
    }
    // An exact count, so a sheet lost from the width list fails here instead of going unchecked.
    // Adding a sheet to these families means changing it.
    EXPECT_EQ(sheets.size(), 22u);
    for (const std::string& key : sheets) {
        LookupText(key + "_Style");
        cmcCellObj basic;
        // The sheet's basic cell is handed to every later parse on this sheet, so it has to be
        // read before the cell lines.
        ParseCellDefinition(basic, LookupText(key + "_BasicCell"), nullptr, nullptr);
        int cells = 0;
        int loop = 1;
        const std::string block = LookupTextBlock(key + "_Cells");
        size_t start = 0;
        // Allows for a last line without a line break: end is then the block size and start moves
        // past it, which ends the loop.
        while (start <= block.size()) {
            size_t end = block.find('\n', start);
            if (end == std::string::npos) end = block.size();
            const std::string line = block.substr(start, end - start);
            start = end + 1;
            // The prefix is 11 characters long, so stoi starts at the loop count. The count
            // applies to the lines that follow until ":(End)" sets it back to 1.
            if (line.rfind(":(LoopFrom ", 0) == 0) loop = std::stoi(line.substr(11));
            if (line.rfind(":(End)", 0) == 0) loop = 1;
            // Has to come after the two loop tests, since those lines start with a colon as well.
            if (!line.empty() && line[0] == ':') continue;
            std::string_view rest = line;
            while (!rest.empty()) {
                cmcCellObj cell;
                CellLoopCounters counters{};
                // A line can hold several cells. The parser returns the text it has not used, and
                // the loop runs until nothing is left.
                rest = ParseCellDefinition(cell, rest, &counters, &basic);
                if (cell.CellId == kNoCellId) continue;
                ++cells;
                const CellCaseFn fn = CellCaseOf(cell.CellId);
                EXPECT_TRUE(fn != nullptr && fn != &NotBuiltCase) << key << ": " << CellIdName(cell.CellId);
                // A cell outside these families gives -1 and fails the first check below.
                const int highest = HighestIndex(cell.CellId);
                EXPECT_GE(highest, 0) << key << ": " << CellIdName(cell.CellId);
                // The counters are zero at each parse, so loop - 1 is added to reach the last
                // pass: index 0 in a loop of 5 needs a highest index of at least 4.
                EXPECT_LE(cell.Index + loop - 1, highest) << key << ": " << CellIdName(cell.CellId);
            }
        }
        // A sheet whose block gave no cells would pass all the checks above without testing
        // anything.
        EXPECT_GT(cells, 0) << key;
    }
    // The call-list choosers the reference cells open.
    for (const char* kind : {"2T", "5T", "5T_1BaseOFF"})
        EXPECT_FALSE(LookupTextBlock(std::string("GI_Sheet_Sel_CallList_") + kind + "_Cells").empty()) << kind;
}

}  // namespace
