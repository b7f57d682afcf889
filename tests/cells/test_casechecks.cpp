// The warning-check cells: the member table and the one case that runs it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cells/casechecks.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "image/imageops.h"
#include "image/imageplaces.h"
#include "tests/cells/calllist_bench.h"
#include "tests/support/cellbench.h"

using namespace cells;

namespace {

// ---- The member table ----

TEST(CheckTable, EveryCheckCellHasOneEntry) {
    // Insertion into one set catches an id repeated within a table as well as an id present in
    // both tables, since insert().second is false for the later one.
    std::set<int> listed;
    for (const CheckGroup& g : CheckGroups()) {
        EXPECT_TRUE(listed.insert(g.check_id).second) << CellIdName(g.check_id);
        EXPECT_FALSE(g.members.empty()) << CellIdName(g.check_id);
        // The address is compared, so the lookup has to hand back the table's own element. A copy
        // with equal contents would fail here.
        EXPECT_EQ(CheckGroupOf(g.check_id), &g);
    }
    for (int id : SilentCheckCells()) {
        EXPECT_TRUE(listed.insert(id).second) << CellIdName(id);
        // A silent check is known by its absence from the groups: the lookup gives a null pointer,
        // which callers such as Counting have to expect.
        EXPECT_EQ(CheckGroupOf(id), nullptr);
    }
    // Both sizes are pinned. With no id repeated, listed holds 42 + 20 = 62 ids, so adding or
    // removing a check means changing one of these figures too.
    EXPECT_EQ(CheckGroups().size(), 42u);
    EXPECT_EQ(SilentCheckCells().size(), 20u);
    // Exactly the check cells that have a case of their own, each on the same case.
    std::set<int> own_checks;
    // The expected set is built independently from the dispatch range, so a new check cell that
    // nobody entered in either table shows up as a difference.
    for (int id = 0; id < kDispatchSize; ++id) {
        std::string name(CellIdName(id));
        // Lower-casing first makes the prefix test blind to case. The cast to unsigned char is
        // required because std::tolower is undefined for negative char values.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // rfind with start position 0 can match at the beginning alone, so this is a prefix test
        // and a name with the prefix further inside does not count.
        if (name.rfind("cl_check_", 0) == 0 && CellCaseClassOf(id) == CellCaseClass::Own) own_checks.insert(id);
    }
    EXPECT_EQ(listed, own_checks);
    for (int id : listed) EXPECT_EQ(CellCaseOf(id), CellCaseOf(CL_Check_Zone)) << CellIdName(id);
}

TEST(CheckTable, MembersAndMarks) {
    for (const CheckGroup& g : CheckGroups()) {
        for (const CheckMember& m : g.members) {
            // A member needs at least one of the two bits, because they decide which of its marks
            // reach the check cell. With neither bit it could contribute nothing.
            EXPECT_NE(m.bits & (kCheckE | kCheckW), 0) << CellIdName(g.check_id);
            // For a key-code member cell_id holds a key position instead of a cell id, so the name
            // test below would be meaningless. Such members are allowed in the key display group
            // alone.
            if (m.category == kKeyCodeMember) {
                EXPECT_EQ(g.check_id, CL_Check_KeyDisp);
                continue;
            }
            EXPECT_FALSE(CellIdName(m.cell_id).empty()) << CellIdName(g.check_id) << " " << m.cell_id;
            // The channel walk evaluates its members under the category CT_Mch_Check, which is
            // also what the channel test further down expects to find in the frames.
            if (g.range == CheckRange::BankChannels) {
                EXPECT_EQ(m.category, CT_Mch_Check);
            }
        }
    }
    const CheckGroup* zone = CheckGroupOf(CL_Check_Zone);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->range, CheckRange::Fixed);
    EXPECT_EQ(zone->count, 8);
    // The count and the number of members are separate figures: this group has a count of 17 with
    // 7 members.
    const CheckGroup* scan = CheckGroupOf(CL_Check_Scan_Setting);
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->count, 17);
    EXPECT_EQ(scan->members.size(), 7u);
}

// Which members of a group count under the options and view type.
std::vector<const CheckMember*> Counting(int check_id, const ModelOptionFlags& o, int view) {
    // Counting applies the group's condition before the members' own. An unknown id, a silent
    // check and a group switched off all give the same empty result, so an expected 0 cannot tell
    // them apart.
    std::vector<const CheckMember*> out;
    const CheckGroup* g = CheckGroupOf(check_id);
    // An unset condition means unconditional, so it is tested for presence before being called,
    // both here and for the members.
    if (g == nullptr || (g->when && !g->when(o, view))) return out;
    for (const CheckMember& m : g->members) {
        if (!m.when || m.when(o, view)) out.push_back(&m);
    }
    return out;
}

TEST(CheckTable, ConditionsOnOptionsAndViewType) {
    ModelOptionFlags none;
    ModelOptionFlags all;
    // The flags are named one by one, so a flag added to ModelOptionFlags later stays off in this
    // set until it is entered here.
    all.OptDigital = all.OptNxdnConv = all.OptNxdnSst = all.OptNxdnMst = all.OptLtr = all.OptAnalogSig = true;
    all.Opt2Tone = all.Opt5Tone = all.OptTolq = all.OptMdc = all.Opt2T5T = true;
    ModelOptionFlags five_only;  // the 5-tone option without the 2-tone/5-tone flag
    five_only.Opt5Tone = true;
    ModelOptionFlags ltr;
    ltr.OptLtr = true;
    // The number expected is that of members passing both conditions, not of rows they are run on.
    // CL_Check_Emergency, for instance, has 5 with the flags set in view 0 but 2 in view 3, and 0
    // in view 0 without options.
    struct Case {
        int check_id;
        const ModelOptionFlags* options;
        int view;
        size_t counting;
    } cases[] = {
        {CL_Check_CallList, &none, 0, 0},
        {CL_Check_CallList, &all, 0, 7},
        {CL_Check_CallList, &five_only, 0, 1},
        {CL_Check_Msk_IdRange, &none, 0, 0},
        {CL_Check_Msk_IdRange, &all, 0, 1},
        {CL_Check_5T_CodeCh, &five_only, 0, 0},
        {CL_Check_5T_CodeCh, &all, 0, 1},
        {CL_Check_Ltr_Repeater, &ltr, 0, 1},
        {CL_Check_Ltr_Repeater, &none, 0, 0},
        {CL_Check_Zone, &none, 0, 3},
        {CL_Check_ExtPort_PortSetting, &none, 0, 10},
        {CL_Check_ExtPort_PortSetting, &none, 2, 10},
        {CL_Check_ExtPort_PortSetting, &none, 3, 28},
        {CL_Check_ExtPort_PortSetting, &none, 4, 28},
        {CL_Check_Emergency, &none, 0, 0},
        {CL_Check_Emergency, &all, 0, 5},
        {CL_Check_Emergency, &all, 3, 2},
        {CL_Check_Profile_Analog, &ltr, 0, 0},
        {CL_Check_Profile_Analog, &all, 0, 3},
        {CL_Check_REncPosDisp, &all, 0, 0},
        {CL_Check_REncPosDisp, &none, 2, 4},
        {CL_Check_MDC_Emg, &all, 2, 1},
        {CL_Check_MDC_Emg, &all, 3, 0},
        {CL_Check_Dig_StatusSetting, &none, 0, 0},
        {CL_Check_Dig_StatusSetting, &all, 0, 7},
        {CL_Check_GPS_Auto_Tx, &none, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Counting(c.check_id, *c.options, c.view).size(), c.counting)
            << CellIdName(c.check_id) << " view " << c.view;
    }
}

TEST(CheckTable, KeyPositionsByViewType) {
    const ModelOptionFlags none;
    // {position, shifted} of the key codes examined on each view type.
    const std::map<int, std::set<std::pair<int, bool>>> expected = {
        {0, {{0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {2, true}, {3, false}, {3, true},
             {4, false}, {4, true}, {5, false}, {5, true}, {6, false}, {6, true}, {8, false}, {8, true}}},
        {2, {{6, false}, {8, false}, {14, false}, {15, false}}},
        {4, {{0, false}, {0, true}, {1, false}, {1, true}, {6, false}, {6, true}, {8, false}, {8, true}}},
    };
    for (const auto& [view, keys] : expected) {
        // Collecting into a set makes the comparison independent of the order of the members in
        // the table.
        std::set<std::pair<int, bool>> got;
        int cells = 0;
        for (const CheckMember* m : Counting(CL_Check_KeyDisp, none, view)) {
            // The category tells the two kinds of member apart. Whatever is not a key code is an
            // ordinary cell, and two of those are expected beside the keys on each of the view
            // types tested.
            if (m->category == kKeyCodeMember) got.insert({m->cell_id, m->shifted});
            else ++cells;
        }
        EXPECT_EQ(got, keys) << "view " << view;
        EXPECT_EQ(cells, 2) << "view " << view;
    }
}

// ---- The case, with fake members ----

struct Evaluated {
    int category, cell_id, index;
    // The defaulted comparison lets whole logs be compared as vectors, so the order and the number
    // of evaluations are tested along with the values.
    bool operator==(const Evaluated&) const = default;
};
// The log and the reports live outside the fixture because FakeMember is a plain function without
// access to it. They outlast a test, so SetUp has to empty them.
std::vector<Evaluated> g_evaluated;
std::map<int, CellMarks> g_reports;  // by cell id

// The call is logged before the lookup, so a member with nothing to report still leaves a trace.
// Marks are set and not cleared, and the key is the cell id alone, so each index of a cell reports
// alike.
void FakeMember(CellFrame& f) {
    g_evaluated.push_back({f.Category, f.CellId, f.Index});
    const auto it = g_reports.find(f.CellId);
    if (it == g_reports.end()) return;
    if (it->second.error) f.Capsule.MarkError = 1;
    if (it->second.warning) f.Capsule.MarkWarning = 1;
}

class CheckCells : public ::testing::Test {
protected:
    void SetUp() override {
        g_evaluated.clear();
        g_reports.clear();
    }
    // Check runs one check cell and returns the marks left on its capsule. It also requires an
    // empty text, since these cells answer through marks. row_param must be stored before the run
    // because the channel check takes its bank from it.
    CellMarks Check(int check_id, int row_param = 0) {
        cmcCellObj& cell = bench.ParseCell(check_id);
        auto capsule = bench.MakeCapsule(cell, false);
        capsule->RowParam = row_param;
        const CellCall call = bench.Run(*capsule, 0);
        EXPECT_EQ(call.text, "") << CellIdName(check_id);
        return {capsule->MarkError != 0, capsule->MarkWarning != 0};
    }
    CellBench bench;
};

TEST_F(CheckCells, CallListWithoutOptionsExaminesNothing) {
    ScopedCellCase conv(CL_CallList_NXDN_Id_Conv, &FakeMember);
    ScopedCellCase mdc(CL_CallList_Mdc_Id, &FakeMember);
    SetListCount(3, kKindCallList);
    // The member is told to report both marks before the first run, so the clean result without
    // options proves that it was not examined, not that it had nothing to say.
    g_reports[CL_CallList_NXDN_Id_Conv] = {true, true};
    const CellMarks none = Check(CL_Check_CallList);
    EXPECT_TRUE(g_evaluated.empty());
    EXPECT_FALSE(none.error);
    EXPECT_FALSE(none.warning);

    bench.document.SetOption(1, true);  // NXDN conventional
    const CellMarks conv_on = Check(CL_Check_CallList);
    EXPECT_TRUE(conv_on.error);
    EXPECT_TRUE(conv_on.warning);
    // The E pass and the W pass over the three entries, MDC not at all.
    const std::vector<Evaluated> expected = {
        {CT_CallList, CL_CallList_NXDN_Id_Conv, 0}, {CT_CallList, CL_CallList_NXDN_Id_Conv, 0},
        {CT_CallList, CL_CallList_NXDN_Id_Conv, 1}, {CT_CallList, CL_CallList_NXDN_Id_Conv, 1},
        {CT_CallList, CL_CallList_NXDN_Id_Conv, 2}, {CT_CallList, CL_CallList_NXDN_Id_Conv, 2},
    };
    // The whole log is compared, so both passes over one index must come before the next index. A
    // single call of the MDC member would also break the equality.
    EXPECT_EQ(g_evaluated, expected);
}

TEST_F(CheckCells, OnlyTheListedMarksPass) {
    ScopedCellCase vote(CL_ScanComm_VoteCheckCONT, &FakeMember);  // listed W only
    ScopedCellCase zone(CL_Zone_Digital_RXTalkgroup, &FakeMember);  // listed E and W
    struct Case {
        int check_id, member;
        CellMarks reported, expected;
    } cases[] = {
        {CL_Check_Vote_Setting, CL_ScanComm_VoteCheckCONT, {true, false}, {false, false}},
        {CL_Check_Vote_Setting, CL_ScanComm_VoteCheckCONT, {true, true}, {false, true}},
        {CL_Check_Zone, CL_Zone_Digital_RXTalkgroup, {true, true}, {true, true}},
        {CL_Check_Zone, CL_Zone_Digital_RXTalkgroup, {false, true}, {false, true}},
        {CL_Check_Zone, CL_Zone_Digital_RXTalkgroup, {false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        g_reports.clear();
        // Each row installs a report for its own member after clearing the previous one. A vote
        // member reporting {true, true} comes out as {false, true}, because its error is filtered
        // and its warning passes.
        g_reports[c.member] = c.reported;
        const CellMarks got = Check(c.check_id);
        EXPECT_EQ(got.error, c.expected.error) << CellIdName(c.check_id);
        EXPECT_EQ(got.warning, c.expected.warning) << CellIdName(c.check_id);
    }
}

TEST_F(CheckCells, ChannelCheckWalksTheBankInRowParam) {
    ScopedCellCase freq(CL_Mch_FreqR, &FakeMember);
    bench.AddChannels(0, 3);
    bench.AddChannels(1, 2);
    // Bank 0 takes channels 0 to 2 and bank 1 takes 3 and 4, so the frames carry absolute channel
    // indexes, not positions in the bank. One entry per channel appears because this member is
    // listed for one mark.
    Check(CL_Check_Mch, 1);
    const std::vector<Evaluated> expected = {{CT_Mch_Check, CL_Mch_FreqR, 3}, {CT_Mch_Check, CL_Mch_FreqR, 4}};
    EXPECT_EQ(g_evaluated, expected);

    g_evaluated.clear();
    g_reports[CL_Mch_FreqR] = {true, true};
    // Banks 2, 7 and 8 were given no channels and -1 lies below the first bank. With the member
    // set to report both marks, a walk that strayed into other channels would show.
    for (int bank : {2, 7, 8, -1}) {
        const CellMarks marks = Check(CL_Check_Mch, bank);
        EXPECT_FALSE(marks.error) << bank;
        EXPECT_FALSE(marks.warning) << bank;
    }
    EXPECT_TRUE(g_evaluated.empty());
    const CellMarks bank0 = Check(CL_Check_Mch, 0);
    EXPECT_TRUE(bank0.error);
    EXPECT_FALSE(bank0.warning);  // listed E only
}

TEST_F(CheckCells, SilentChecksReportNothing) {
    for (int id : SilentCheckCells()) {
        const CellMarks marks = Check(id);
        EXPECT_FALSE(marks.error || marks.warning) << CellIdName(id);
    }
}

// ---- The real member cases ----

TEST_F(CheckCells, BlockedBandMarksOnlyItsBank) {
    // The channels' analog signalling profiles are on, so only the band can be wrong.
    for (int i = 0; i < 32; ++i) bench.EditRecord(kKindAnaProfSignaling, i, [](datCh& r) { r.ProfOn = 1; });
    bench.AddChannels(0, 1, [](datCh& r, int) { r.RxFreq = r.TxFreq = 150'000'000; });
    // The refused 300 MHz goes to the second of the two channels, so the walk must continue past a
    // good first channel to find it.
    bench.AddChannels(2, 2, [](datCh& r, int n) { r.RxFreq = r.TxFreq = n == 1 ? 300'000'000 : 150'000'000; });
    EXPECT_TRUE(Check(CL_Check_Mch, 2).error);
    const CellMarks bank0 = Check(CL_Check_Mch, 0);
    EXPECT_FALSE(bank0.error);
    EXPECT_FALSE(Check(CL_Check_Mch, 1).error);
}

TEST_F(CheckCells, LtrBankWithoutRepeatersIsAnError) {
    SetRptBank(0, true);
    EXPECT_FALSE(Check(CL_Check_Ltr_Repeater).error);  // LTR not offered: not examined
    bench.document.SetOption(4, true);  // LTR
    // The data is the same as in the first run. The option alone turns the group on, and the bank
    // without repeaters then counts as an error.
    EXPECT_TRUE(Check(CL_Check_Ltr_Repeater).error);
}

TEST_F(CheckCells, CallListIdZeroFollowsTheConventionalOption) {
    cmcEeprom& img = bench.document.DocumentImage();
    MakeCallList(img, {EntryShape{true}});
    img.Bytes()[106638] = 2;  // the group digit
    // The entry's ID is 0 in both runs below, so the change of verdict comes from the option and
    // not from the data.
    bench.EditRecord(kKindCallList, 0, [](datCh& r) { r.NxdnIdConv = 0; });
    EXPECT_FALSE(Check(CL_Check_CallList).error);
    bench.document.SetOption(1, true);  // NXDN conventional
    EXPECT_TRUE(Check(CL_Check_CallList).error);
}

// ---- The controller's list ----

TEST_F(CheckCells, ShippedListNamesEveryReportingCheckOnce) {
    std::set<int> named;
    // The line count is not known beforehand: the loop ends at a missing line or at one starting
    // with '#'. A blank line does not end it and goes on to be parsed.
    for (int n = 0;; ++n) {
        const std::optional<std::string> line = bench.Texts().TryLookup("GI_WarningCheckList", n);
        if (!line || (!line->empty() && (*line)[0] == '#')) break;
        // A fresh cell for each line keeps a name or id of the previous line from hiding a
        // definition that lacks one.
        cmcCellObj cell;
        ParseCellDefinition(cell, *line, nullptr, nullptr);
        EXPECT_NE(CheckGroupOf(cell.CellId), nullptr) << *line;
        EXPECT_NE(cell.CellId, CL_Check_Mch) << *line;  // the controller adds it per bank
        EXPECT_TRUE(cell.Name && !cell.Name->empty()) << *line;
        EXPECT_TRUE(named.insert(cell.CellId).second) << *line;
    }
    std::set<int> reporting;
    for (const CheckGroup& g : CheckGroups()) {
        if (g.check_id != CL_Check_Mch) reporting.insert(g.check_id);
    }
    // Set equality works both ways: a reporting check left out of the list fails as surely as a
    // name without a group. The 42 groups less the channel check leave 41 lines.
    EXPECT_EQ(named, reporting);
}

}  // namespace
