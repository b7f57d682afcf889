/*
 * Tests the cell editors for values that refer to something else: scan, GPS and group channels,
 * group zones, profile numbers, tone calls and AUX ports. Each editor is wrapped in a lambda over
 * local variables and driven through EditorCalls, which picks an option, presses a key, types text
 * or just shows the cell. The checks then read the outcome, the variables and the chooser requests
 * recorded by the bench's port. In these checks result 1 goes with an accepted edit, out 1 with an
 * opened chooser and out 2 with text entry that has begun. Picking a channel takes several calls,
 * and the zone picked in one call is remembered for the next through GetChooserBank.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "cells/cellvocab.h"
#include "cells/editrefs.h"
#include "common/cmcGTex.h"
#include "common/fontcolor.h"
#include "common/indEnviron.h"
#include "image/datCh.h"
#include "image/imageops.h"
#include "tests/cells/editor_calls.h"

namespace {

using Request = FakeCellUiPort::Request;

// Shared bench for the tests that depend on banks. Member order matters: cell is parsed by bench,
// and calls takes both, so bench has to be declared first.
class ReferenceTest : public ::testing::Test {
protected:
    // Bank counts and type-B flags are set through free functions, not through the bench, so each
    // test starts by emptying all eight banks rather than relying on what ran before.
    ReferenceTest() { SetBanks({0, 0, 0, 0, 0, 0, 0, 0}, {}); }

    // Channel counts of the 8 banks and the banks of type B.
    void SetBanks(std::array<int, 8> counts, std::initializer_list<int> type_b) {
        for (int b = 0; b < 8; ++b) {
            SetBankChannelCount(b, counts[b]);
            // Clearing the flag for all banks first means a second SetBanks call in the same test
            // drops the type-B banks of the first.
            SetBankTypeB(b, false);
        }
        for (int b : type_b) SetBankTypeB(b, true);
    }
    const cmcCellObj& Option(const std::string& definition) { return bench.Parse(definition); }
    // The last chooser request, checked for its kind, option cell id, start, key and letter.
    void ExpectChooser(FakeCellUiPort::Kind kind, int cell_id, int start, const std::string& key,
                       const std::string& param = {}) {
        // A failed ASSERT leaves only this helper, and the calling test runs on. It has to come
        // first because back() on an empty list is undefined.
        ASSERT_FALSE(bench.port.requests.empty());
        const Request& r = bench.port.requests.back();
        EXPECT_EQ(r.kind, kind);
        EXPECT_EQ(r.start_cell_id, cell_id);
        EXPECT_EQ(r.start_index, start);
        EXPECT_EQ(r.sheet_key, key);
        // Callers that name no letter get the empty default, so they also check that the request
        // carries none.
        EXPECT_EQ(r.param, param);
    }

    CellBench bench;
    const cmcCellObj& cell = bench.Parse("{(%CL_ScanList_Prio1_CH[0])}");
    EditorCalls calls{bench, cell};
};

constexpr auto kRow = FakeCellUiPort::Kind::RowChooser;
constexpr auto kOption = FakeCellUiPort::Kind::OptionChooser;

// Channels are numbered from 0 across the banks in order. With counts 10 and 5, channel 13 is 13 -
// 10 = 3 in bank 1, shown one-based as 2-4. Only channels 0 to 14 exist, so 15 falls back to the
// plain one-based number 16, and -1 gives 0.
TEST_F(ReferenceTest, ChannelNumbersShowBankAndChannelOrTheNumberAlone) {
    SetBanks({10, 5, 0, 0, 0, 0, 0, 0}, {});
    const std::string add = LookupText("GI_AddCH", 0);
    EXPECT_EQ(FormatChannelNumber(0), "1-1" + add);
    EXPECT_EQ(FormatChannelNumber(13), "2-4" + add);
    EXPECT_EQ(FormatChannelNumber(15), "16");  // past the existing channels
    EXPECT_EQ(FormatChannelNumber(-1), "0");
}

TEST_F(ReferenceTest, ScanPriorityChannelThroughModeZoneAndChannelChoosers) {
    SetBanks({10, 5, 0, 0, 0, 0, 0, 0}, {});
    datCh scan;
    // The third argument selects the field set: 0 works on Prio1, and the next test uses 1 for
    // Prio2 and 2 for TxCh.
    auto prio1 = [&](cmcCellCapsule& cap, int* out) { return EditScanPriorityChannel(cap, scan, 0, out); };

    // Mode 5 needs a channel, so this one pick both stores the mode and opens the zone chooser.
    EditorOutcome o = calls.Pick(prio1, Option("{(%FlexMark[5])}"));
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(scan.Prio1Type, 5);
    EXPECT_EQ(o.out, 1);
    ExpectChooser(kRow, cells::FlexZoneSel, 0, "GI_Sheet_Sel_ScanZoneSel", "B");

    o = calls.Pick(prio1, Option("{(%FlexZoneSel[1])}"));  // the second bank that is not of type B
    // A zone pick stores no channel yet, hence result 0. It only sets the chooser bank, which the
    // following channel pick depends on.
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, 1);
    EXPECT_EQ(GetChooserBank(), 1);
    ExpectChooser(kRow, cells::FlexCHSel, 0, "GI_Sheet_Sel_ScanCHSel", "C");

    // The picked row counts within the chooser bank: bank 1 starts at channel 10, so row 3 becomes
    // channel 13.
    o = calls.Pick(prio1, Option("{(%FlexCHSel[3])}"));
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(scan.Prio1Ch, 13);
    EXPECT_EQ(o.text, "2-4" + LookupText("GI_AddCH", 0));
    EXPECT_EQ(calls.Show(prio1).text, "2-4" + LookupText("GI_AddCH", 0));

    o = calls.Pick(prio1, Option("{(%FlexZoneSel[4])}"));  // no such zone: the zone chooser again
    EXPECT_EQ(o.out, 1);
    // Only two zones exist, so row 4 is refused. The reopened chooser starts at the refused row 4,
    // and the chooser bank keeps its earlier value 1.
    ExpectChooser(kRow, cells::FlexZoneSel, 4, "GI_Sheet_Sel_ScanZoneSel", "B");
    EXPECT_EQ(GetChooserBank(), 1);
}

TEST_F(ReferenceTest, ScanModesStepThroughTheModeListAndDrivePriorityTwo) {
    SetBanks({10, 0, 0, 0, 0, 0, 0, 0}, {0});  // no bank both with channels and not of type B
    datCh scan;
    auto prio2 = [&](cmcCellCapsule& cap, int* out) { return EditScanPriorityChannel(cap, scan, 1, out); };
    EditorOutcome o = calls.Pick(prio2, Option("{(%FlexMark[5])}"));
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(scan.Prio2Type, 5);
    // Prio2On follows the mode: 1 while Prio2Type is 5, and back to 0 once the mode returns to 0.
    EXPECT_EQ(scan.Prio2On, 1);
    EXPECT_TRUE(bench.port.requests.empty());  // no zone to choose from

    o = calls.Key(prio2, kKeySpace);  // 5 -> wraps to 0 in the shipped list {0, 1, 5}
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(scan.Prio2Type, 0);
    EXPECT_EQ(scan.Prio2On, 0);
    EXPECT_EQ(o.text, TheFCache().OptionText("GI_Sheet_Sel_ScanPrio2CH", cells::FlexMark, 0));

    o = calls.Key(prio2, kKeyEnter);
    EXPECT_EQ(o.out, 1);
    // Enter opens the mode options at the current mode, which the wrap has just set to 0.
    ExpectChooser(kOption, cells::FlexMark, 0, "GI_Sheet_Sel_ScanPrio2CH");

    // A fresh record shows that the transmit channel's mode, though not 0, leaves Prio2On alone.
    datCh tx;
    o = calls.Pick([&](cmcCellCapsule& cap, int* out) { return EditScanPriorityChannel(cap, tx, 2, out); },
                   Option("{(%FlexMark[1])}"));
    EXPECT_EQ(tx.TxChType, 1);
    EXPECT_EQ(tx.Prio2On, 0);
}

// Mode 0 is automatic and mode 1 uses the stored channel. With counts 0, 10 and 5 there are
// channels 0 to 14, so the stored 200 is out of range and Space replaces it with 0 when it leaves
// automatic.
TEST_F(ReferenceTest, GpsTransmitChannel) {
    SetBanks({0, 10, 5, 0, 0, 0, 0, 0}, {});
    int32_t channel = 200;
    int32_t mode = 0;
    auto gps = [&](cmcCellCapsule& cap, int* out) { return EditGpsTxChannel(cap, &channel, &mode, out); };

    EXPECT_EQ(calls.Show(gps).text, LookupText("GI_Sheet_Sel_GPS_AutoTXCH", 0));
    EditorOutcome o = calls.Key(gps, kKeySpace);  // a stored channel 200 becomes channel 0
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(o.text, "2-1" + LookupText("GI_AddCH", 0));  // bank 0 is empty
    // Backspace returns to automatic but keeps the channel, so the next Space brings channel 3
    // back.
    channel = 3;
    EXPECT_EQ(calls.Key(gps, kKeyBack).result, 1);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(calls.Key(gps, kKeySpace).result, 1);  // back to the stored channel
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(channel, 3);

    // Only Enter or a typed character opens the zone chooser.
    EXPECT_EQ(calls.Show(gps).result, 0);
    EXPECT_EQ(calls.Typed(gps, "5").result, 0);
    EXPECT_TRUE(bench.port.requests.empty());
    o = calls.Key(gps, kKeyEnter);
    EXPECT_EQ(o.out, 1);
    ExpectChooser(kRow, cells::FlexZoneSel_GPS_Zonefunc, 0, "GI_Sheet_Sel_GPSZoneSel", "O");

    o = calls.Pick(gps, Option("{(%FlexZoneSel_GPS_Zonefunc[1])}"));  // the second bank with channels
    EXPECT_EQ(o.out, 1);
    EXPECT_EQ(GetChooserBank(), 2);
    ExpectChooser(kRow, cells::FlexZoneSel_GPS_Num, 0, "GI_Sheet_Sel_ScanCHSel", "C");
    // Bank 2 starts after the 10 channels of bank 1, so row 4 is channel 10 + 4 = 14.
    o = calls.Pick(gps, Option("{(%FlexCHSel[4])}"));
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(channel, 14);
    EXPECT_EQ(mode, 1);

    o = calls.Pick(gps, Option("{(%FlexZoneSel_GPS_Zonefunc[5])}"));  // no such bank: automatic
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(mode, 0);
}

// Counts 4, 3 and 2 put channels 0 to 3 in bank 0, 4 to 6 in bank 1 and 7 to 8 in bank 2. Bank 1
// is of type B, so the steps go from 3 to 7 and back from 7 to 3. The value 128 stands for no
// channel: Space leaves it for the first usable channel 0, Backspace for the last, 8.
TEST_F(ReferenceTest, GroupChannelStepsOverTypeBBanks) {
    SetBanks({4, 3, 2, 0, 0, 0, 0, 0}, {1});
    int32_t channel = 128;
    auto group = [&](cmcCellCapsule& cap, int* out) { return EditGroupChannel(cap, &channel, out); };
    EXPECT_EQ(calls.Show(group).text, LookupText("GI_AppInd_Text_NULL", 0));

    const struct {
        int from, key, want;
    } steps[] = {
        {128, kKeySpace, 0}, {3, kKeySpace, 7},  // channels 4..6 lie in the type-B bank
        {8, kKeySpace, 0},   {7, kKeyBack, 3},   {0, kKeyBack, 8}, {128, kKeyBack, 8},
    };
    for (const auto& s : steps) {
        // Each case sets its own start, so a failing step does not spoil the ones after it.
        channel = s.from;
        EXPECT_EQ(calls.Key(group, s.key).result, 1) << s.from;
        EXPECT_EQ(channel, s.want) << s.from;
    }

    SetBanks({4, 3, 0, 0, 0, 0, 0, 0}, {0, 1});  // every bank with channels is of type B
    channel = 2;
    // With nowhere to step to, the editor reports no change instead of looping or falling back to
    // a type-B channel.
    EXPECT_EQ(calls.Key(group, kKeySpace).result, 0);
    EXPECT_EQ(calls.Key(group, kKeyBack).result, 0);
    EXPECT_EQ(channel, 2);
}

// Here bank 0 is of type B, so the zone rows 0 and 1 stand for banks 1 and 2. A row number must be
// translated through that list and not used as a bank number.
TEST_F(ReferenceTest, GroupChannelZonePicks) {
    SetBanks({4, 3, 2, 0, 0, 0, 0, 0}, {0});
    int32_t channel = 128;
    auto group = [&](cmcCellCapsule& cap, int* out) { return EditGroupChannel(cap, &channel, out); };
    EditorOutcome o = calls.Key(group, kKeyEnter);
    EXPECT_EQ(o.out, 1);
    ExpectChooser(kRow, cells::FlexZoneSel_ChGrp_Chfunc, 0, "GI_Sheet_Sel_ChGrpChfuncSel", "g");

    o = calls.Pick(group, Option("{(%FlexZoneSel_ChGrp_Chfunc[1])}"));  // banks 1 and 2 are listed
    EXPECT_EQ(GetChooserBank(), 2);
    ExpectChooser(kRow, cells::FlexCHSel, 0, "GI_Sheet_Sel_ScanCHSel", "C");
    o = calls.Pick(group, Option("{(%FlexCHSel[1])}"));
    EXPECT_EQ(o.result, 1);
    // Channels are still numbered across all banks, type B included: 4 + 3 come before bank 2, and
    // row 1 makes it 8.
    EXPECT_EQ(channel, 8);
    EXPECT_EQ(o.text, "3-2" + LookupText("GI_AddCH", 0));

    // A zone beyond the listed ones reopens the zone chooser instead of opening a type-B bank.
    o = calls.Pick(group, Option("{(%FlexZoneSel_ChGrp_Chfunc[2])}"));
    // The refused row leaves the chooser bank at 2 from the earlier pick.
    EXPECT_EQ(GetChooserBank(), 2);
    ExpectChooser(kRow, cells::FlexZoneSel_ChGrp_Chfunc, 2, "GI_Sheet_Sel_ChGrpChfuncSel", "g");
}

// The reverse of the group channel rule: only type-B banks that have channels are stops, here 0, 2
// and 4. The value 8 stands for no bank. A start on bank 1, which is no stop itself, still moves
// on to the next stop, 2.
TEST_F(ReferenceTest, GroupZoneStepsOverTypeBBanksWithChannels) {
    SetBanks({4, 3, 2, 0, 5, 0, 0, 0}, {0, 2, 3, 4});  // bank 3 is of type B but empty
    int32_t bank = 8;
    auto zone = [&](cmcCellCapsule& cap, int* out) { return EditGroupZone(cap, &bank, out); };
    EXPECT_EQ(calls.Show(zone).text, LookupText("GI_AppInd_Text_NULL", 0));
    const struct {
        int from, key, want;
    } steps[] = {{8, kKeySpace, 0}, {0, kKeySpace, 2}, {2, kKeySpace, 4}, {4, kKeySpace, 0},
                 {0, kKeyBack, 4},  {8, kKeyBack, 4},  {1, kKeySpace, 2}};
    for (const auto& s : steps) {
        bank = s.from;
        EXPECT_EQ(calls.Key(zone, s.key).result, 1) << s.from;
        EXPECT_EQ(bank, s.want) << s.from;
    }
    // The last case left bank at 2, shown one-based as 3.
    EXPECT_EQ(calls.Show(zone).text, LookupText("GI_Sheet_Sel_ChGrpZoneText", 0) + " 3");

    EditorOutcome o = calls.Key(zone, 'z');
    EXPECT_EQ(o.out, 1);
    // The chooser starts at row 0 although bank 2 is stored.
    ExpectChooser(kRow, cells::FlexZoneSel_ChGrp_Zonefunc, 0, "GI_Sheet_Sel_ChGrpZonefuncSel", "G");
    o = calls.Pick(zone, Option("{(%FlexZoneSel_ChGrp_Zonefunc[2])}"));  // third listed: bank 4
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(bank, 4);
    o = calls.Pick(zone, Option("{(%FlexZoneSel_ChGrp_Zonefunc[3])}"));  // not listed
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(bank, 4);
    ExpectChooser(kRow, cells::FlexZoneSel_ChGrp_Zonefunc, 3, "GI_Sheet_Sel_ChGrpZonefuncSel", "G");

    SetBanks({4, 3, 0, 0, 0, 0, 0, 0}, {});
    bank = 1;
    // No bank is of type B now, so a step has no stop and the stored bank stays.
    EXPECT_EQ(calls.Key(zone, kKeySpace).result, 0);
    EXPECT_EQ(bank, 1);
}

// Profile indices are stored from 0 and shown from 1, so 2 reads as 3. The dPMR editor is given
// the conventional kind but steps through the count of the common kind, which is why that count is
// the one set here.
TEST_F(ReferenceTest, ProfileNumbers) {
    SetProfileCount(3, kKindDpmrProfCommon);
    SetProfileCount(4, kKindDigiProfConv);
    int32_t index = 2;
    auto dpmr = [&](cmcCellCapsule& cap, int* out) { return EditProfileNumber(cap, &index, out, kKindDpmrProfConv); };
    EXPECT_EQ(calls.Show(dpmr).text, "3");
    EXPECT_EQ(calls.Key(dpmr, kKeySpace).result, 1);  // through the 3 common profiles, wrapping
    EXPECT_EQ(index, 0);
    EXPECT_EQ(calls.Key(dpmr, kKeyBack).result, 1);
    EXPECT_EQ(index, 2);
    EditorOutcome o = calls.Key(dpmr, kKeyEnter);
    EXPECT_EQ(o.out, 1);
    ExpectChooser(kOption, cells::CL_Misc_ChNo_1Base, 2, "GI_Sheet_Sel_ProfDpmrConvNoSel");
    o = calls.Pick(dpmr, Option("{(%CL_Misc_ChNo_1Base[1])}"));
    EXPECT_EQ(o.result, 1);
    // The stored index comes from looking up conventional profile 1, so the expected value is
    // taken from the same lookup rather than written as a number.
    EXPECT_EQ(index, FindDpmrConvProfile(1));

    int32_t conv = 3;
    auto digital = [&](cmcCellCapsule& cap, int* out) { return EditProfileNumber(cap, &conv, out, kKindDigiProfConv); };
    // Index 3 is the last of the 4 profiles, so Space wraps to 0.
    EXPECT_EQ(calls.Key(digital, kKeySpace).result, 1);
    EXPECT_EQ(conv, 0);

    // A count beyond what the list holds is clamped; with no profiles a step changes nothing.
    SetProfileCount(0, kKindDpmrProfCommon);
    SetProfileCount(0, kKindAnaProfSignaling);
    index = 1;
    EXPECT_EQ(calls.Key(dpmr, kKeySpace).result, 0);
    int32_t analog = 0;
    auto ana = [&](cmcCellCapsule& cap, int* out) { return EditAnalogProfileNumber(cap, &analog, out); };
    EXPECT_EQ(calls.Key(ana, kKeyBack).result, 0);
    EXPECT_EQ(analog, 0);
    // Enter still opens the chooser when there are no profiles to step through.
    calls.Key(ana, kKeyEnter);
    ExpectChooser(kOption, cells::CL_Misc_ChNo_1Base, 0, "GI_Sheet_Sel_ProfAnaSigNoSel");
}

// The value 0 means off and 1 to 300 name call-list entries. Typed 999 is clamped to the list
// count 300, while text that is neither a number nor OFF is refused.
TEST_F(ReferenceTest, ToneCallChoice) {
    SetListCount(300, kKindCallList);
    int32_t v = 0;
    auto abc = [&](cmcCellCapsule& cap, int* out) { return EditToneCallChoice(cap, &v, out); };
    const struct {
        const char* typed;
        int result, want;
    } typed[] = {{"999", 1, 300}, {"12", 1, 12}, {"OFF", 1, 0}, {"0", 1, 0}, {"xyz", 0, 0}};
    for (const auto& t : typed) {
        // Starting from 7, which no case wants, shows whether refused input kept the old value.
        v = 7;
        EXPECT_EQ(calls.Typed(abc, t.typed).result, t.result) << t.typed;
        EXPECT_EQ(v, t.result ? t.want : 7) << t.typed;
    }
    v = 12;
    EXPECT_EQ(calls.Show(abc).text, "12");

    // Choosing the call-list option only opens the list and leaves 12 in place. Rows count from 0,
    // so the list opens at row 11, and picking row 41 later stores 42. Row 32767 stores 0, which
    // is off.
    EditorOutcome o = calls.Pick(abc, Option("{(%Flex0[1])}"));  // the call-list option
    EXPECT_EQ(o.out, 1);
    EXPECT_EQ(v, 12);
    ExpectChooser(kRow, cells::Flex_CallList_ChNo, 11, "GI_Sheet_Sel_CallList_5T", "x");  // not-a-text-key
    EXPECT_EQ(calls.Pick(abc, Option("{(%Flex_CallList_ChNo[41])}")).result, 1);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(calls.Pick(abc, Option("{(%Flex_CallList_ChNo[32767])}")).result, 1);
    EXPECT_EQ(v, 0);

    // A typed digit starts text entry with that digit and reports out 2.
    o = calls.Key(abc, '4');
    EXPECT_EQ(o.out, 2);
    EXPECT_EQ(o.text, "4");
}

// The bench supplies its own option list with values 0, 1 and 501. Option 1 stands for the whole
// call list and is no value to store, so Space goes from 0 straight to 501 and Backspace returns
// to 0. A stored entry such as 42 counts as standing on option 1, so Space from it also gives 501.
TEST(ToneCallSteps, SteppingNeverStopsOnTheCallListOption) {
    CellBench bench({"#GI_Sheet_Sel_RxC_AbcSel_Cells", "{(%Flex0[0])}OFF", "{(%Flex0[1])}List", "{(%Flex0[501])}Any"});
    EditorCalls calls(bench, bench.Parse("{(%CL_5TRx_Abc[0])}"));
    int32_t v = 0;
    auto abc = [&](cmcCellCapsule& cap, int* out) { return EditToneCallChoice(cap, &v, out); };
    EXPECT_EQ(calls.Key(abc, kKeySpace).result, 1);
    EXPECT_EQ(v, 501);
    EXPECT_EQ(calls.Show(abc).text, "Any");
    EXPECT_EQ(calls.Key(abc, kKeyBack).result, 1);
    EXPECT_EQ(v, 0);
    v = 42;  // an entry stands on the call-list option
    EXPECT_EQ(calls.Key(abc, kKeySpace).result, 1);
    EXPECT_EQ(v, 501);
    EXPECT_EQ(calls.Pick(abc, bench.Parse("{(%Flex0[501])}")).result, 1);
    EXPECT_EQ(v, 501);
    v = 42;  // Enter opens the options on the call-list option
    EXPECT_EQ(calls.Key(abc, kKeyEnter).out, 1);
    // A count of one also proves that none of the steps and picks above opened a chooser.
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].kind, FakeCellUiPort::Kind::OptionChooser);
    EXPECT_EQ(bench.port.requests[0].start_cell_id, cells::Flex0);
    EXPECT_EQ(bench.port.requests[0].start_index, 1);
    EXPECT_EQ(bench.port.requests[0].sheet_key, "GI_Sheet_Sel_RxC_AbcSel");
}

// The cell holds two values, a port and an action. Port 0 is off and needs no action, while any
// other port picked here is stored first and then opens the action chooser, whose sheet key is the
// port's key with _Act added.
TEST(AuxActions, PortsAndTheirActions) {
    CellBench bench({"#GI_Sheet_Sel_RxC_Aux_Cells", "{(%Flex0[0])}Off", "{(%Flex0[1])}AUX1", "{(%Flex0[2])}AUX2"});
    EditorCalls calls(bench, bench.Parse("{(%CL_2T_Aux[0])}"));
    int32_t port = 1;
    int32_t action = 0;
    int refresh = 0;
    auto aux = [&](cmcCellCapsule& cap, int* out) {
        return EditAuxAction(cap, &port, &action, &refresh, "GI_Sheet_Sel_RxC_Aux", out);
    };
    EditorOutcome o = calls.Pick(aux, bench.Parse("{(%Flex0[0])}"));  // port 0: stored, no action chooser
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(port, 0);
    EXPECT_EQ(o.out, 0);
    EXPECT_TRUE(bench.port.requests.empty());
    EXPECT_EQ(calls.Show(aux).text, "Off");

    o = calls.Pick(aux, bench.Parse("{(%Flex0[2])}"));
    EXPECT_EQ(port, 2);
    EXPECT_EQ(o.out, 1);
    ASSERT_EQ(bench.port.requests.size(), 1u);
    EXPECT_EQ(bench.port.requests[0].start_cell_id, cells::FlexRxCodeAUX);
    EXPECT_EQ(bench.port.requests[0].sheet_key, "GI_Sheet_Sel_RxC_Aux_Act");

    o = calls.Pick(aux, bench.Parse("{(%FlexRxCodeAUX[5])}"));
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(action, 5);
    // The mask lets the editor set further refresh bits without failing the check.
    EXPECT_EQ(refresh & RefreshAll, RefreshAll);
    // The action's text index is not the action value: action 5 shows entry 2, while action 1
    // shows entry 1.
    EXPECT_EQ(calls.Show(aux).text, "AUX2" + LookupText("GI_Text_AUX_Action", 2));
    action = 1;
    EXPECT_EQ(calls.Show(aux).text, "AUX2" + LookupText("GI_Text_AUX_Action", 1));
    EXPECT_EQ(calls.Key(aux, kKeySpace).result, 1);  // the port steps
    // Space steps the port and not the action, wrapping from the last port 2 to 0.
    EXPECT_EQ(port, 0);
    EXPECT_EQ(calls.Key(aux, kKeyEnter).out, 1);  // Enter opens the ports
    EXPECT_EQ(bench.port.requests.back().start_cell_id, cells::Flex0);
    EXPECT_EQ(bench.port.requests.back().sheet_key, "GI_Sheet_Sel_RxC_Aux");
}

// With a fourth argument of 0 the dashes are written in silver, and with 1 the text is left as it
// was. The other four editors must change neither text nor value.
TEST(NotUsed, DashesInSilverAndNoOpEditors) {
    CellBench bench;
    const cmcCellObj& cell = bench.Parse("{(%CL_KDisp_SigSelTbl_Ope[0])}");
    auto capsule = bench.MakeCapsule(cell, false);
    // The font colour is read back from this canvas, so the capsule has to draw on it.
    capsule->Canvas = &bench.canvas;
    int32_t value = 3;
    EXPECT_EQ(ShowNotUsedDashes(*capsule, &value, 0, 0, nullptr), 0);
    EXPECT_EQ(capsule->Text, "---");
    EXPECT_EQ(bench.canvas.font_color, clSilver);
    capsule->Text = "x";
    EXPECT_EQ(ShowNotUsedDashes(*capsule, &value, 0, 1, nullptr), 0);
    EXPECT_EQ(capsule->Text, "x");
    EXPECT_EQ(value, 3);

    // Space steps the value in the other editors, so it is the key that would reveal an editor
    // that does something.
    capsule->Key = kKeySpace;
    datCh program;
    EXPECT_EQ(EditVibrationPattern(*capsule, &value, 1, nullptr), 0);
    EXPECT_EQ(EditVibrationType(*capsule, &value, nullptr), 0);
    EditRingerPattern(*capsule, program);
    EditVibrationProgramPattern(*capsule, program);
    // One check after all four calls is enough, since a change by any of them would still show
    // here.
    EXPECT_EQ(value, 3);
    EXPECT_EQ(capsule->Text, "x");
}

}  // namespace
