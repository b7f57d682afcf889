// The memory-channel sheet: block params, the block loop, its model columns and titles.
#include <gtest/gtest.h>

#include "cells/cellvocab.h"
#include "image/imageops.h"
#include "sheets/cuiFlector.h"
#include "sheets/iuiSh_Mch.h"
#include "tests/support/sheetbench.h"

namespace {

// Opens a sheet the way these tests need it: the handler, spec and param are set first, because
// Show() lays out the rows from the block that the param selects. The sheet refers to the bench,
// so the bench must be declared first and thereby destroyed last.
std::unique_ptr<iuiSh_Mch> OpenMch(SheetBench& bench, const std::string& key, const std::string& param,
                                   const cmcCellCapsule* origin = nullptr) {
    auto sheet = std::make_unique<iuiSh_Mch>(&bench.owner, origin, 0, 0, bench.Texts(), key, nullptr);
    sheet->SetCellHandler(bench.handler.Handler());
    sheet->SetSpec(key + "," + param);
    sheet->SetParam(param);
    sheet->Show();
    return sheet;
}

}  // namespace

TEST(MchSheetParam, Blocks) {
    SheetBench bench({Sheet("GI_Sheet_List", {"A{S}"})});
    // 12 entries for list kind 3, which the params X and f read, and below it 5 for profile kind
    // 53, which P_DC reads.
    SetListCount(12, 3);
    SetProfileCount(5, 53);
    struct Case {
        const char* param;
        int list_number, first, count;
    };
    // The number after "AA " selects the trunk list, and without one it is list 0. A param that
    // names no known block, such as Zzz, ends up with no entries rather than an error.
    const Case cases[] = {
        {"AA 3", 3, TrunkAaFirst(3), TrunkAaCount(3)},
        {"AA", 0, TrunkAaFirst(0), TrunkAaCount(0)},
        // No blank after "AA,": the head is "AA,3", whose first letter is 'A'.
        {"AA,3", 0, 0, TrunkNetworkRowCount(0)},
        {"X", 0, 0, 12},
        {"f", 0, 0, 12},
        {"P_DC", 0, 0, 5},
        {"Zzz", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Neither a handler nor Show() is needed: the list number, first entry and count are
        // settled by SetParam() alone.
        iuiSh_Mch sheet(&bench.owner, nullptr, 0, 0, bench.Texts(), "GI_Sheet_List", nullptr);
        sheet.SetParam(c.param);
        EXPECT_EQ(sheet.ListNumber(), c.list_number) << c.param;
        EXPECT_EQ(sheet.FirstEntry(), c.first) << c.param;
        EXPECT_EQ(sheet.EntryCount(), c.count) << c.param;
    }
}

TEST(MchSheetParam, DamagedCountsAreClamped) {
    SheetBench bench({Sheet("GI_Sheet_List", {"A{S}|B{S}", ":(LoopFrom)", "C{S}", ":(End)"})});
    // Counts far beyond what the lists can hold, as a damaged image could contain them. Taken as
    // they are, they would ask for 60000 rows.
    SetListCount(60000, 3);
    SetProfileCount(60000, 53);
    SetProfileCount(60000, 63);
    for (const auto& [param, limit] : std::vector<std::pair<std::string, int>>{
             {"X", iuiSh_Mch::kCallListCapacity}, {"P_DC", 128}, {"P_AM", 32}}) {
        auto sheet = OpenMch(bench, "GI_Sheet_List", param);
        EXPECT_LE(sheet->EntryCount(), limit) << param;
        EXPECT_LE(sheet->Grid()->RowCount(), iuiSh_Mch::kPreparedRows) << param;
        // The two extra rows are the line above the loop and the empty row that closes the block,
        // so 32 entries make 34 rows.
        EXPECT_EQ(sheet->Grid()->RowCount(), sheet->EntryCount() + 2) << param;
    }
}

TEST(MchSheetLoop, CallListRowsStartAtTheBlock) {
    SheetBench bench({Sheet("GI_Sheet_CallList", {"Head{S}", ":(LoopFrom)", "{S(%CT_Mch.CL_Mch_FreqR[0])}", ":(End)"},
                            "(FixedRows=1)(MultiSelect=Line)")});
    SetListCount(12, 3);
    auto sheet = OpenMch(bench, "GI_Sheet_CallList", "X");
    // One head row, 12 entries and the empty closing row: 1 + 12 + 1 = 14.
    ASSERT_EQ(sheet->Grid()->RowCount(), 14);
    EXPECT_EQ(sheet->FirstLoopRow(), 1);
    // The cell's [0] is the start index and each pass of the loop adds one, so row 1 has index 0
    // and row 12 has index 11. The empty row goes on counting and has index 12.
    for (int r = 1; r <= 13; ++r) EXPECT_EQ(sheet->GetCellAt(0, r).Index, r - 1) << r;
    // Flag bit 1 is set for the head and the 12 entries, rows 0 to 12, and clear for the empty row
    // 13.
    for (int r = 0; r < 13; ++r) EXPECT_TRUE(sheet->RowAttrs()[r].flags & 1) << r;
    EXPECT_FALSE(sheet->RowAttrs()[13].flags & 1);
    // The empty row has no entry behind it, so its cell must stay out of a joined selection, while
    // the last real entry in row 12 may take part.
    EXPECT_FALSE(sheet->GetCellId(0, 13).MayJoin());
    EXPECT_TRUE(sheet->GetCellId(0, 12).MayJoin());
}

TEST(MchSheetLoop, CountLoopOfZeroSkipsTheBody) {
    SheetBench bench({Sheet("GI_Sheet_Pick", {"Head{S}", ":(LoopFrom)", "Body{S}", "Tail{S}"})});
    // Param C takes its count from the bank's channels. With none, the loop body is passed over
    // and Head and Tail remain.
    SetBankChannelCount(0, 0);
    auto sheet = OpenMch(bench, "GI_Sheet_Pick", "C");
    ASSERT_EQ(sheet->Grid()->RowCount(), 2);
    EXPECT_EQ(sheet->RowAttrs()[1].line, 3);
}

TEST(MchSheetColumns, HiddenByTheModel) {
    // One set with the default flags and one with the listed options switched on. The cases below
    // refer to them without copying, so both must outlive the table.
    ModelOptionFlags none;
    ModelOptionFlags all;
    all.OptNxdnConv = all.OptNxdnSst = all.OptNxdnMst = all.OptMdc = all.Opt2T5T = all.Opt2Tone = all.Opt5Tone =
        all.OptTolq = true;
    struct Case {
        const char* cell;
        int view_type;
        const ModelOptionFlags& options;
        bool hidden;
    };
    // Two things decide, the view type and the option flags. CL_AA_Text is hidden at view type 4
    // and shown at 3 with the same flags, whereas CL_CallList_NXDN_Id_Conv changes with the flags
    // at one view type.
    const Case cases[] = {
        {"CL_AA_Text", 4, all, true},
        {"CL_AA_Text", 3, all, false},
        {"CL_Trunk_Phone_Text", 2, all, true},
        {"CL_Digi_Msg_Status_Text_List_StatusDigit_Rx", 4, all, true},
        {"CL_CallList_VibrationType", 4, all, true},
        {"CL_CallList_VibrationType", 2, none, false},
        {"CL_CallList_dPMR_Id", 0, all, true},
        {"CL_CallList_NXDN_Id_Conv", 0, none, true},
        {"CL_CallList_NXDN_Id_Conv", 0, all, false},
        {"CL_CallList_2T_Freq1", 0, all, false},
        {"CL_AnaProf_Mch_SigType_Dec", 0, none, true},
        {"CL_Mch_FreqR", 4, none, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iuiSh_Mch::IsColumnHiddenForModel(c.cell, c.view_type, c.options), c.hidden)
            << c.cell << " at " << c.view_type;
    // Despite its name this set has every listed option except two-tone. It shows that the 2T
    // column depends on its own flag and that the 5T column is not dragged along.
    ModelOptionFlags two_tone_only = all;
    two_tone_only.Opt2Tone = false;
    EXPECT_TRUE(iuiSh_Mch::IsColumnHiddenForModel("CL_CallList_2T_Freq1", 0, two_tone_only));
    EXPECT_FALSE(iuiSh_Mch::IsColumnHiddenForModel("CL_CallList_5T_Code", 0, two_tone_only));
}

TEST(MchSheetColumns, TheSheetUsesItsOwnRule) {
    SheetBench bench({Sheet("GI_Sheet_CallList",
                            {"{S(%CT_Mch.CL_AA_Text)}a|{S(%CT_Mch.CL_Msk_IdGroup_Text)}b|c{S}"})});
    // Must be set before the sheet is opened, since the column widths checked below are the ones
    // Show() left.
    bench.document.view_type = 4;
    auto sheet = OpenMch(bench, "GI_Sheet_CallList", "Zz");
    // A hidden column stays in the grid with width 0, so column numbers don't shift. Its cells are
    // not selectable either, which keeps the cursor out of it.
    EXPECT_EQ(sheet->Grid()->ColWidth(0), 0);
    EXPECT_FALSE(sheet->GetCellAt(0, 0).Selectable);
    EXPECT_NE(sheet->Grid()->ColWidth(1), 0);  // the base sheets' rule does not apply here
}

TEST(MchSheetTitle, ByParamAndKey) {
    SheetBench bench({Sheet("GI_Sheet_DIG_RXTG", {"A{S}"}), Sheet("GI_Sheet_Other", {"A{S}"})}, {},
                     {"#GI_AppInd_RxTgSheet_Printer_Head", "RX talk groups", "#GI_AppInd_Sheet_Title_Zone", "Zone"});
    iuiSh_Mch rxtg(&bench.owner, nullptr, 0, 0, bench.Texts(), "GI_Sheet_DIG_RXTG", nullptr);
    rxtg.SetSpec("GI_Sheet_DIG_RXTG,Zz");
    rxtg.SetParam("Zz");
    // The key selects the head text and the zone is counted from one, so zone 0 reads as 1. The
    // other sheet has the same param and texts, but its key has no title and gives an empty
    // string.
    EXPECT_EQ(rxtg.GetTitle(), "RX talk groups (Zone:  1)");
    iuiSh_Mch other(&bench.owner, nullptr, 0, 0, bench.Texts(), "GI_Sheet_Other", nullptr);
    other.SetSpec("GI_Sheet_Other,Zz");
    other.SetParam("Zz");
    EXPECT_EQ(other.GetTitle(), "");
}

TEST(MchSheetEvents, AnswersTheListQueries) {
    SheetBench bench({Sheet("GI_Sheet_List", {"A{S}"})});
    auto sheet = OpenMch(bench, "GI_Sheet_List", "AA 3");
    // The four list queries get the same answer: the list number in value and the block's first
    // entry in value2.
    for (int code : {62, 63, 64, 65}) {
        const cmcEvAns* answer = bench.events.Hub().Ask(code);
        ASSERT_NE(answer, nullptr) << code;
        EXPECT_EQ(answer->value, 3) << code;
        EXPECT_EQ(answer->value2, TrunkAaFirst(3)) << code;
    }
    const cmcEvAns* bank = bench.events.Hub().Ask(73);
    ASSERT_NE(bank, nullptr);
    // The param names no bank, yet the bank query is answered, with 0.
    EXPECT_EQ(bank->value, 0);
    sheet.reset();
    // The destroyed sheet must have left the hub. No answer at all, rather than a value of 0,
    // shows that nobody is listening any more.
    EXPECT_EQ(bench.events.Hub().Ask(73), nullptr);
}

TEST(MchSheetEvents, TitlesWithEntriesLeft) {
    const std::string style = "(TitleString=Calls)";
    SheetBench bench({Sheet("GI_Sheet_CallList", {"A{S}"}, style),
                      Sheet("GI_Sheet_CallList_ImportExport", {"A{S}"}, style),
                      Sheet("GI_Sheet_Profile_Digital_Conv", {"A{S}"}, style),
                      Sheet("GI_Sheet_Profile_Unknown", {"A{S}"}, style)},
                     {}, {"#GI_AppInd_Sheet_Title_LeftCH", "left"});
    // 12 entries are taken, which together with the 488 expected below makes room for 500. The
    // profile count is far too large and must read as 0 left, not as a negative number.
    SetListCount(12, 3);
    SetProfileCount(60000, 53);
    auto calls = OpenMch(bench, "GI_Sheet_CallList", "X");
    // Same param and same style as the sheet before, but a different key: whether the number left
    // is added depends on the key, so this title stays as it is. The unknown profile sheet below
    // is the same case.
    auto other = OpenMch(bench, "GI_Sheet_CallList_ImportExport", "X");
    auto conv = OpenMch(bench, "GI_Sheet_Profile_Digital_Conv", "P_DC");
    auto unknown = OpenMch(bench, "GI_Sheet_Profile_Unknown", "P_DC");
    // 68 renews the call list titles. 69 does so for a profile list and carries the profile kind,
    // here 53.
    bench.events.Hub().Send(68);
    bench.events.Hub().Send(69, 53);
    EXPECT_EQ(calls->TitleLabel()->text().toStdString(), "Calls: (488 left)");
    EXPECT_EQ(other->TitleLabel()->text().toStdString(), "Calls");
    EXPECT_EQ(conv->TitleLabel()->text().toStdString(), "Calls: (  0 left)");
    EXPECT_EQ(unknown->TitleLabel()->text().toStdString(), "Calls");
    EXPECT_EQ(calls->TitleLabel()->palette().color(QPalette::WindowText), QColor(Qt::yellow));
}

TEST(MchSheetMaker, RegisteredForTheListChoosers) {
    SheetBench bench({Sheet("GI_Sheet_List", {"A{S}"})});
    // The maker is a global. An empty one is put in first, so that what is found afterwards can
    // only come from the registration. The earlier maker goes back before the first check that can
    // end the test.
    ChooserSheetMaker previous = SetMchSheetMaker({});
    RegisterMchSheetMaker();
    ChooserSheetMaker maker = SetMchSheetMaker(std::move(previous));
    ASSERT_TRUE(maker);
    auto sheet = maker(&bench.owner, nullptr, 0, 0, bench.Texts(), "GI_Sheet_List", nullptr);
    EXPECT_NE(dynamic_cast<iuiSh_Mch*>(sheet.get()), nullptr);
}

TEST(MchSheetEvents, GrowsFromThePreparedRows) {
    SheetBench bench({Sheet("GI_Sheet_CallList", {"Head{S}", ":(LoopFrom)", "{S(%CT_Mch.CL_Mch_FreqR[0])}", ":(End)"},
                            "(FixedRows=1)(MultiSelect=Line)")});
    SetListCount(12, 3);
    auto sheet = OpenMch(bench, "GI_Sheet_CallList", "X");
    auto pick = OpenMch(bench, "GI_Sheet_CallList", "C");
    // Noted rather than written as a number, because the bank sheet's rows depend on the bench's
    // data. It must not react to call list events.
    const int pick_rows = pick->Grid()->RowCount();
    // 76 adds entries at the end of the block: 14 rows become 16 without another Show().
    bench.events.Hub().Send(76, 2);
    ASSERT_EQ(sheet->Grid()->RowCount(), 16);
    EXPECT_EQ(pick->Grid()->RowCount(), pick_rows);
    EXPECT_EQ(sheet->GetCellAt(0, 15).Index, 14);
    // Row 13 was the empty row and is now an entry that may be joined. The empty row has moved to
    // row 15.
    EXPECT_TRUE(sheet->GetCellId(0, 13).MayJoin());
    EXPECT_TRUE(sheet->GetCellId(0, 14).MayJoin());
    EXPECT_FALSE(sheet->GetCellId(0, 15).MayJoin());
    EXPECT_EQ(sheet->Grid()->RowHeight(15), sheet->Grid()->RowHeight(13));
    bench.events.Hub().Send(77, 1);  // a profile-list insertion: not this sheet's list
    EXPECT_EQ(sheet->Grid()->RowCount(), 16);
    bench.events.Hub().Send(76, 100000);  // past the prepared rows: refused there
    EXPECT_EQ(sheet->Grid()->RowCount(), iuiSh_Mch::kPreparedRows);
    // Even at the limit the rule index = row - 1 still holds for the last row.
    EXPECT_EQ(sheet->GetCellAt(0, iuiSh_Mch::kPreparedRows - 1).Index, iuiSh_Mch::kPreparedRows - 2);
}

TEST(MchSheetEvents, ShrinksAndKeepsTheCursor) {
    SheetBench bench({Sheet("GI_Sheet_CallList", {"Head{S}", ":(LoopFrom)", "{S(%CT_Mch.CL_Mch_FreqR[0])}", ":(End)"},
                            "(FixedRows=1)(MultiSelect=Line)")});
    SetListCount(12, 3);
    auto first = OpenMch(bench, "GI_Sheet_CallList", "X");
    auto second = OpenMch(bench, "GI_Sheet_CallList", "X");
    auto profiles = OpenMch(bench, "GI_Sheet_CallList", "P_DC");
    // Different rows in two sheets of one list, to show that each corrects its own cursor: 6
    // becomes 5 and 9 becomes 8.
    first->PlaceCursor(0, 6);
    second->PlaceCursor(0, 9);
    const int profile_rows = profiles->Grid()->RowCount();
    // One deleted row at two sheets: the first to hear it turns a into 0, so both move their
    // cursors up one entry.
    bench.events.Hub().Send(78, 1);
    EXPECT_EQ(first->Grid()->RowCount(), 13);
    EXPECT_EQ(second->Grid()->RowCount(), 13);
    EXPECT_EQ(first->Grid()->Row(), 5);
    EXPECT_EQ(second->Grid()->Row(), 8);
    EXPECT_EQ(bench.events.EventsOf(78).back().a, 0);
    // The empty row has moved up from 13 to 12 and must be kept out of joined selections there.
    EXPECT_FALSE(first->GetCellId(0, 12).MayJoin());
    EXPECT_TRUE(first->GetCellId(0, 11).MayJoin());
    EXPECT_EQ(profiles->Grid()->RowCount(), profile_rows);  // 78 is not for profile sheets
    // Several rows: the cursor stays on its entry while it is still there.
    second->PlaceCursor(0, 4);
    bench.events.Hub().Send(78, 3);
    EXPECT_EQ(second->Grid()->RowCount(), 10);
    EXPECT_EQ(second->GetCellAt(second->Grid()->Col(), second->Grid()->Row()).Index, 3);
    // Never more than the block's rows: the empty row and the rows above the block stay.
    bench.events.Hub().Send(78, 100000);
    EXPECT_EQ(first->Grid()->RowCount(), 2);
    // 79 is the counterpart for profile lists. A count of 0 still takes one row off, just as the
    // second call list sheet lost a row when it heard 78 with 0.
    bench.events.Hub().Send(79, 0);
    EXPECT_EQ(profiles->Grid()->RowCount(), profile_rows - 1);
}

TEST(MchSheetEvents, RepeaterAndSiteTitles) {
    const std::string style = "(TitleString=Repeaters)";
    SheetBench bench({Sheet("GI_Sheet_RptSetWin", {"A{S}"}, style), Sheet("GI_Sheet_DIG_RXTG", {"A{S}"}, style),
                      Sheet("GI_Sheet_Multisite_SiteList", {"A{S}"}, style)},
                     {},
                     {"#GI_AppInd_Sheet_Title_LeftCH", "left", "#GI_AppInd_Sheet_Title_Site", "Site",
                      "#GI_AppInd_Sheet_Title_Zone", "Zone"});
    // Bank 2 is marked as a repeater bank with 5 entries, and bank 4 gets 7. The number after the
    // comma in a param is the bank, and titles count it from one: "R 0,2" reads as 3, "R 0,3" as 4
    // and "M 0,1" as 2.
    SetRptBank(2, true);
    SetBankListCount(2, 5, 25);
    SetBankListCount(4, 7, 25);
    auto rpt = OpenMch(bench, "GI_Sheet_RptSetWin", "R 0,2");
    auto rxtg = OpenMch(bench, "GI_Sheet_DIG_RXTG", "R 0,3");
    auto site = OpenMch(bench, "GI_Sheet_Multisite_SiteList", "M 0,1");
    EXPECT_EQ(rpt->EntryCount(), 5);
    EXPECT_EQ(rpt->FirstEntry(), 0);
    // One event renews all three titles. The key decides between the words Site and Zone, and
    // whether the number left is added.
    bench.events.Hub().Send(66);
    EXPECT_EQ(rpt->TitleLabel()->text().toStdString(), " Repeaters - Site:  3  (left -  148)");
    EXPECT_EQ(rxtg->TitleLabel()->text().toStdString(), " Repeaters - Zone:  4");
    EXPECT_EQ(site->TitleLabel()->text().toStdString(), " Repeaters - Site:  2");
    // The bank changes its type while its entries stay the same. The number left goes from 148 to
    // 240, so the type decides which limit is used.
    SetVEXABank(2, true);
    SetRptBank(2, false);
    bench.events.Hub().Send(66);
    EXPECT_EQ(rpt->TitleLabel()->text().toStdString(), " Repeaters - Site:  3  (left -  240)");
}

TEST(MchSheetAssign, FittedRowHeightsAddOnlyTheScaleMargin) {
    SheetBench bench({Sheet("GI_Sheet_List", {"Tall{SH}"}), Sheet("GI_Sheet_Plain", {"Tall{SH}"})});
    auto list = OpenMch(bench, "GI_Sheet_List", "Zz");
    auto plain = bench.Open("GI_Sheet_Plain");
    // The same single cell in a plain sheet is 2 pixels taller, so a height fitted by one sheet
    // class can't be reused for the other.
    EXPECT_EQ(plain->Grid()->RowHeight(0) - list->Grid()->RowHeight(0), 2);
}
