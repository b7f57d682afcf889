// The bank channel sheet and the common sheet.
#include <gtest/gtest.h>

#include <QImage>

#include "cells/cellvocab.h"
#include "common/indEnviron.h"
#include "image/imageops.h"
#include "sheets/iuiSh_ChBank.h"
#include "sheets/iuiSh_Common.h"
#include "sheets/sheetfactory.h"
#include "tests/support/sheetbench.h"

using namespace cells;

namespace {

// Builds small bank and common sheets from descriptions held in memory and checks their rows,
// hidden columns, titles and answers to events. A test first makes a SheetBench, fills its banks,
// then opens a sheet on a reference such as "[St_Bank]GI_Sheet_B,Bank 0" and reads the grid back.
// Banks lie one after another in a single run of channels, so the sizes of the banks before a bank
// decide its first channel. Events go by number through the bench's hub and reach the sheets open
// at that moment. Part of the state is global, in Environ() and in bank setters that take no
// bench.
constexpr const char* kLeftKey = "#GI_AppInd_Sheet_Title_LeftCH";

// A bank sheet: one header row and the channel loop over a channel-number cell and a frequency
// cell; with `footer` a row after the loop.
SheetDescription BankSheet(const std::string& key, const std::string& loop = ":(LoopFrom)", bool footer = false) {
    // The loop line and :(End) enclose one template row, which is repeated per channel with @ch0
    // as the channel index. Passing ":(LoopFrom 3)" fixes the number of repeats instead.
    SheetDescription d = Sheet(key,
                               {"No.{^}|Freq{^}", loop, "{S(%CT_Mch.CL_Mch_No[@ch0])}|{S(%CT_Mch.CL_Mch_FreqR[@ch0])}",
                                ":(End)"},
                               "(FixedRows=1)(MultiSelect=Line)(TitleString=Bank)");
    // The footer stands after :(End), so it appears once whatever the number of channels.
    if (footer) d.cells.push_back("Foot{S}");
    return d;
}

// The whole reference goes to SetSpec and only the part after the comma to SetParam. The bracketed
// head matters: St_Bank and St_ChBank sheets on the same bank differ below in title, printing and
// the events they follow. The bank is chosen before Show, so the first rows built are already
// those of that bank.
std::unique_ptr<iuiSh_ChBank> OpenBank(SheetBench& bench, const std::string& sheet_ref,
                                       const std::function<void(iuiSh_ChBank&)>& setup = {}) {
    const SheetSpecParts parts = SplitSheetSpec(sheet_ref);
    auto sheet = std::make_unique<iuiSh_ChBank>(&bench.owner, nullptr, 0, 0, bench.Texts(), parts.key, nullptr);
    sheet->SetCellHandler(bench.handler.Handler());
    sheet->SetSpec(sheet_ref);
    sheet->SetParam(parts.param);
    // Runs last before Show, so that a setting such as the preview target is in place when the
    // rows are laid out.
    if (setup) setup(*sheet);
    sheet->Show();
    return sheet;
}

}  // namespace

TEST(BankSheetParam, BankAndItsChannels) {
    SheetBench bench({BankSheet("GI_Sheet_B")});
    // Four channels in bank 0 and none in banks 1 and 2 put the first channel of bank 3 at 4.
    bench.AddChannels(0, 4);
    bench.AddChannels(3, 6);
    struct Case {
        const char* param;
        int bank, first, count;
    };
    // Only the first item after the head picks the bank; the ",2,0" behind it changes nothing
    // checked here.
    const Case cases[] = {
        {"Bank 3,2,0", 3, 4, 6},
        {"Bank ,2,0", 0, 0, 4},  // an empty first item keeps bank 0
        {"Bank", 0, 0, 4},
        {"MBank 5", 5, 0, 0},    // menu categories: none in this model
        {"Other 3", 0, 0, 0},    // other heads change nothing
    };
    for (const Case& c : cases) {
        iuiSh_ChBank sheet(&bench.owner, nullptr, 0, 0, bench.Texts(), "GI_Sheet_B", nullptr);
        // The parameter comes back unchanged, even when its head is one the sheet does not act on.
        EXPECT_EQ(sheet.SetParam(c.param), c.param);
        EXPECT_EQ(sheet.BankNumber(), c.bank) << c.param;
        EXPECT_EQ(sheet.FirstChannel(), c.first) << c.param;
        EXPECT_EQ(sheet.ChannelCount(), c.count) << c.param;
    }
    // The "MBank 5" case leaves its number in the global view state, and the "Other 3" case after
    // it does not overwrite it.
    EXPECT_EQ(Environ()->View.MenuCateBank, 5);
}

TEST(BankSheetParam, FollowedByTheOpenMemoryChannelWindowOnly) {
    SheetBench bench({BankSheet("GI_Sheet_B")});
    iuiSh_ChBank closed(&bench.owner, nullptr, 0, 0, bench.Texts(), "GI_Sheet_B", nullptr);
    closed.SetParam("Bank 2");
    // The sheet with the window closed goes first because the recorded events accumulate: none
    // here and exactly one later shows that the second sheet alone sent 102.
    EXPECT_TRUE(bench.events.EventsOf(102).empty());
    Environ()->View.MchWinOpen = 1;
    iuiSh_ChBank open(&bench.owner, nullptr, 0, 0, bench.Texts(), "GI_Sheet_B", nullptr);
    open.SetParam("Bank 2");
    ASSERT_EQ(bench.events.EventsOf(102).size(), 1u);
    EXPECT_EQ(bench.events.EventsOf(102)[0].b, 2);
}

TEST(BankSheetParam, StartOffsetFromTheOpenWindow) {
    SheetBench bench({BankSheet("GI_Sheet_B")});
    bench.AddChannels(0, 5);
    // The answer to 107 is ready before either sheet opens, so the offset of 0 in the first one
    // comes from the missing window and not from a missing answer.
    bench.SetAnswer(107, 3);
    auto no_window = OpenBank(bench, "[St_Bank]GI_Sheet_B,Bank 0");
    EXPECT_EQ(no_window->StartOffset(), 0);
    QWidget window;
    Environ()->View.MchWindowForm = &window;
    Environ()->View.MchWinOpen = 1;
    auto sheet = OpenBank(bench, "[St_Bank]GI_Sheet_B,Bank 0");
    EXPECT_EQ(sheet->StartOffset(), 3);
    // The header takes row 0, so an offset of 3 puts the cursor on row 1 + 3 = 4.
    EXPECT_EQ(sheet->Grid()->Row(), 4);
    // The window is a local of this test; the global pointer must not outlive it.
    Environ()->View.MchWindowForm = nullptr;
}

TEST(BankSheetLoop, OneRowPerChannelAndAnEmptyRow) {
    SheetBench bench({BankSheet("GI_Sheet_B")});
    bench.AddChannels(0, 2);
    bench.AddChannels(1, 3);
    auto sheet = OpenBank(bench, "[St_ChBank]GI_Sheet_B,Bank 1");
    // One header, three channels and the empty row that closes the channel loop.
    ASSERT_EQ(sheet->Grid()->RowCount(), 1 + 4);
    EXPECT_EQ(sheet->LoopRow(), 1);
    // Index counts channels over all banks, not within the bank. Bank 0 holds channels 0 and 1, so
    // row 1 is channel 2, and the empty row 4 has index 5, the first one past the bank.
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(sheet->GetCellAt(1, r).Index, 2 + r - 1) << r;
    EXPECT_TRUE(sheet->GetCellId(1, 3).MayJoin());
    EXPECT_FALSE(sheet->GetCellId(1, 4).MayJoin());  // the empty row
    EXPECT_TRUE(sheet->IsPrintable());
    // Rows below the grid's are prepared for growing.
    bench.events.Hub().Send(76, 0);
    // The row added by 76 carries on the numbering: first channel 2 plus 4 is 6.
    EXPECT_EQ(sheet->GetCellAt(1, 5).Index, 2 + 4);
}

TEST(BankSheetLoop, EmptyBank) {
    SheetBench bench({BankSheet("GI_Sheet_B", ":(LoopFrom)", true), BankSheet("GI_Sheet_BankOp", ":(LoopFrom)", true)});
    auto sheet = OpenBank(bench, "[St_ChBank]GI_Sheet_B,Bank 0");
    ASSERT_EQ(sheet->Grid()->RowCount(), 3);  // header, empty row, footer
    EXPECT_FALSE(sheet->IsPrintable());
    // An empty bank is printable only with this key and the St_Bank head together; the line below
    // changes just the head and gets false.
    EXPECT_TRUE(OpenBank(bench, "[St_Bank]GI_Sheet_BankOp,Bank 0")->IsPrintable());
    EXPECT_FALSE(OpenBank(bench, "[St_ChBank]GI_Sheet_BankOp,Bank 0")->IsPrintable());
    // On paper: no channel row at all.
    QImage page(800, 1000, QImage::Format_RGB32);
    // The page is declared before the sheet, so it outlives the sheet that points to it.
    auto printed = OpenBank(bench, "[St_Bank]GI_Sheet_BankOp,Bank 0",
                            [&](iuiSh_ChBank& s) { s.SetPreviewTarget(&page, nullptr); });
    // Without the empty row only the header and the footer are left, and the footer moves up from
    // row 2 to row 1.
    ASSERT_EQ(printed->Grid()->RowCount(), 2);
    EXPECT_EQ(printed->GetCellAt(0, 1).GetCaption(), "Foot");
}

TEST(BankSheetLoop, NumberedLoopIsTheBase) {
    SheetBench bench({BankSheet("GI_Sheet_B", ":(LoopFrom 3)")});
    bench.AddChannels(0, 7);
    auto sheet = OpenBank(bench, "[St_ChBank]GI_Sheet_B,Bank 0");
    // The number in the loop line wins over the bank's seven channels. Such a loop does not count
    // as the channel loop, hence the LoopRow of -1.
    EXPECT_EQ(sheet->Grid()->RowCount(), 1 + 3);
    EXPECT_EQ(sheet->LoopRow(), -1);
}

TEST(BankSheetColumns, HiddenTable) {
    SheetBench bench;
    ModelOptionFlags ltr;
    ltr.OptLtr = true;
    ModelOptionFlags ltr_2t5t = ltr;
    ltr_2t5t.Opt2T5T = ltr_2t5t.OptAnalogSig = ltr_2t5t.Opt2Tone = true;
    ModelOptionFlags ltr_2t5t_5tone = ltr_2t5t;
    ltr_2t5t_5tone.Opt5Tone = true;
    ModelOptionFlags ltr_mdc = ltr;
    ltr_mdc.OptMdc = true;
    ModelOptionFlags conv;
    conv.OptNxdnConv = conv.OptDigital = true;
    // Banks 1, 2 and 3 each get one special kind and bank 0 stays plain, so the bank number in a
    // case selects the kind under test.
    SetRptBank(1, true);
    SetBankTypeB(2, true);
    SetVEXABank(3, true);
    struct Case {
        int cell_id, bank;
        // A reference, so the option sets above have to live as long as the table.
        const ModelOptionFlags& options;
        int view_type;
        bool hidden;
    };
    // Cases on the same cell change one condition at a time. CL_Mch_TX_Signal_ListSel in the
    // repeater bank is hidden with plain LTR, shown once the 2T5T set is added, hidden again when
    // Opt5Tone joins it, and shown with LTR and MDC.
    const Case cases[] = {
        {CL_Mch_FreqR, 1, ltr, 0, true},  // a repeater bank has no frequencies
        {CL_Mch_FreqR, 0, ltr, 0, false},
        {CL_Mch_TX_Signal_ListSel, 1, ltr, 0, true},
        {CL_Mch_TX_Signal_ListSel, 1, ltr_2t5t, 0, false},
        {CL_Mch_TX_Signal_ListSel, 1, ltr_2t5t_5tone, 0, true},
        {CL_Mch_TX_Signal_ListSel, 1, ltr_mdc, 0, false},
        {CL_Mch_Scan, 2, conv, 0, true},  // type B
        {CL_Mch_Scan, 0, conv, 0, false},
        {CL_Mch_Moni, 3, conv, 0, true},  // VEXA
        {CL_Mch_Scrm_On_forAnalog, 0, conv, 0, true},
        {CL_Mch_Scrm_On, 0, conv, 0, false},
        {CL_Mch_Scrm_On, 0, ltr, 0, true},
        {CL_Mch_Tot, 0, conv, 0, true},  // always
        {CL_Mch_Text, 0, conv, 2, true},  // a model without a display
        {CL_Mch_Text, 0, conv, 3, false},
        {CL_Zone_Digital_UnitId, 0, ltr, 0, true},
        {CL_Zone_Digital_UnitId, 0, conv, 0, false},
        {CL_Mch_No, 1, ltr, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iuiSh_ChBank::IsCellHidden(c.cell_id, c.bank, c.options, c.view_type), c.hidden)
            << CellIdName(c.cell_id) << " bank " << c.bank;
}

TEST(BankSheetColumns, ACellHiddenInOneRowHidesItsColumn) {
    // The middle column holds CL_Mch_Tot, which is hidden whatever the bank or options; its
    // neighbours are there to show that hiding does not spread.
    SheetBench bench({Sheet("GI_Sheet_B",
                            {"A{S}|B{S}|C{S}", ":(LoopFrom)",
                             "{S(%CT_Mch.CL_Mch_No[@ch0])}|{S(%CT_Mch.CL_Mch_Tot[@ch0])}|{S(%CT_Mch.CL_Mch_FreqR[@ch0])}",
                             ":(End)"})});
    bench.AddChannels(0, 2);
    auto sheet = OpenBank(bench, "[St_ChBank]GI_Sheet_B,Bank 0");
    EXPECT_EQ(sheet->Grid()->ColWidth(1), 0);
    // Starts at row 0: the header cell is plain text with nothing to hide by itself, yet it loses
    // selection along with its column.
    for (int r = 0; r < sheet->Grid()->RowCount(); ++r) EXPECT_FALSE(sheet->GetCellAt(1, r).Selectable) << r;
    EXPECT_NE(sheet->Grid()->ColWidth(2), 0);
    EXPECT_TRUE(sheet->GetCellAt(2, 0).Selectable);
}

TEST(BankSheetTitle, NameAndChannelsLeft) {
    SheetBench bench({BankSheet("GI_Sheet_B"), BankSheet("GI_Sheet_BankOpLtr"), BankSheet("GI_Sheet_DIG_RXTG")}, {},
                     {kLeftKey, "left", "#GI_AppInd_MchSheet_Printer_Head", "Memory Channel",
                      "#GI_AppInd_RxTgSheet_Printer_Head", "RX TG", "#GI_AppInd_Sheet_Title_Zone", "Zone"});
    // 120 and 8 channels make 128, which fills the banks and gives the "0 left" below.
    bench.AddChannels(0, 120);
    bench.AddChannels(2, 8);
    // Eight bytes become nine characters in the title: the high bit on X adds a point after it,
    // and the unprintable 0x01 is shown as an asterisk.
    const uint8_t name[8] = {'B', 'A', 'S', 'E', 0x80 | 'X', 0x01, ' ', ' '};
    // Names are 54 bytes apart from bank to bank, so the name of bank 2 starts at 107246 + 108 =
    // 107354.
    bench.document.document.WriteBlock(107246 + 54 * 2, name, 8);
    auto sheet = OpenBank(bench, "[St_ChBank]GI_Sheet_B,Bank 2");
    // Banks count from 0 inside the program and from 1 in titles, so bank 2 reads as 3.
    EXPECT_EQ(sheet->GetTitle(), "Memory Channel 3: BASEX.*  ");
    EXPECT_EQ(sheet->TitleLabel()->text().toStdString(), "Bank 3: BASEX.*   (0 left)");
    EXPECT_EQ(sheet->TitleLabel()->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(OpenBank(bench, "[St_Bank]GI_Sheet_B,Bank 2")->GetTitle(), "Bank");
    EXPECT_EQ(OpenBank(bench, "[St_ChBank]GI_Sheet_DIG_RXTG,Bank 2")->GetTitle(), "RX TG (Zone:  3)");
    // With 120 + 1 = 121 channels in use, 128 - 121 = 7 are left.
    SetBankChannelCount(2, 1);
    auto ltr = OpenBank(bench, "[St_Bank]GI_Sheet_BankOpLtr,Bank 2");
    EXPECT_EQ(ltr->TitleLabel()->text().toStdString(), "Bank                 (7 left)");
    // A damaged document: more channels than the banks hold never shows a negative count.
    SetBankChannelCount(5, 60000);
    // Event 66 makes the open sheet work out its label again; until then it would still show 7.
    bench.events.Hub().Send(66);
    EXPECT_EQ(ltr->TitleLabel()->text().toStdString(), "Bank                 (0 left)");
}

TEST(BankSheetEvents, AnswersTheBankRange) {
    SheetBench bench({BankSheet("GI_Sheet_B")});
    bench.AddChannels(0, 2);
    bench.AddChannels(1, 3);
    auto sheet = OpenBank(bench, "[St_Bank]GI_Sheet_B,Bank 1");
    const cmcEvAns* answer = bench.events.Hub().Ask(61);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->value, 1);
    EXPECT_EQ(answer->value2, 2);
    // A sheet answers 61 only while it exists. Once it is destroyed Ask returns null, so the hub
    // keeps no link to it.
    sheet.reset();
    EXPECT_EQ(bench.events.Hub().Ask(61), nullptr);
}

TEST(BankSheetEvents, GrowAndShrink) {
    SheetBench bench({BankSheet("GI_Sheet_B")});
    bench.AddChannels(0, 3);
    auto zone = OpenBank(bench, "[St_ChBank]GI_Sheet_B,Bank 0");
    auto bank = OpenBank(bench, "[St_Bank]GI_Sheet_B,Bank 0");
    const int rows = zone->Grid()->RowCount();  // header, 3 channels, empty row
    // Both sheets show the same bank and start with five rows; the row counts below are all
    // relative to this.
    ASSERT_EQ(rows, 5);
    auto& hub = bench.events.Hub();
    hub.Send(76);  // the bank sheet ignores 76 and 78
    EXPECT_EQ(zone->Grid()->RowCount(), rows + 1);
    EXPECT_EQ(bank->Grid()->RowCount(), rows);
    // Event 81 grows both kinds of sheet by its argument: the zone sheet goes from 6 to 8 rows,
    // the bank sheet from 5 to 7.
    hub.Send(81, 2);
    EXPECT_EQ(zone->Grid()->RowCount(), rows + 3);
    EXPECT_EQ(bank->Grid()->RowCount(), rows + 2);
    // The empty row moves down with the growth. The old last row, 4, and the new row 5 are channel
    // rows now, and row 6 is the one that may not join.
    EXPECT_TRUE(bank->GetCellId(1, rows).MayJoin());
    EXPECT_FALSE(bank->GetCellId(1, rows + 1).MayJoin());
    EXPECT_EQ(bank->Grid()->RowHeight(rows + 1), bank->Grid()->RowHeight(rows));
    bank->PlaceCursor(1, 3);
    hub.Send(78);
    EXPECT_EQ(zone->Grid()->RowCount(), rows + 2);
    EXPECT_EQ(bank->Grid()->RowCount(), rows + 2);
    // Without an argument 82 takes one row away, from 7 to 6, and the cursor goes up with it from
    // row 3 to row 2.
    hub.Send(82);
    EXPECT_EQ(bank->Grid()->RowCount(), rows + 1);
    EXPECT_EQ(bank->Grid()->Row(), 2);
    EXPECT_FALSE(bank->GetCellId(1, rows).MayJoin());
    // Never past the prepared rows, never above the channel loop's empty row.
    hub.Send(81, 100000);
    EXPECT_EQ(bank->Grid()->RowCount(), iuiSh_ChBank::kPreparedRows);
    // 600 single steps are meant to run past the lower limit, where header and empty row remain
    // and further events change nothing.
    for (int i = 0; i < 600; ++i) hub.Send(82);
    EXPECT_EQ(bank->Grid()->RowCount(), bank->LoopRow() + 1);
}

TEST(BankSheetEvents, MovesTheCursor) {
    SheetBench bench({BankSheet("GI_Sheet_B")});
    bench.AddChannels(0, 6);
    auto sheet = OpenBank(bench, "[St_Bank]GI_Sheet_B,Bank 0");
    sheet->PlaceCursor(1, 2);
    // The third argument is a signed step from the current row: 2 + 1 = 3, then 3 - 2 = 1.
    bench.events.Hub().Send(80, 0, 1);
    EXPECT_EQ(sheet->Grid()->Row(), 3);
    bench.events.Hub().Send(80, 0, -2);
    EXPECT_EQ(sheet->Grid()->Row(), 1);
}

TEST(CommonSheet, MakerRows) {
    // The number says how many of the following lines the keyword governs. Outside maker mode B, C
    // and D drop out, leaving A and E; in maker mode all five rows appear.
    const std::vector<std::string> lines = {"A{S}", ":(Only_Maker 3)", "B{S}", "C{S}", "D{S}", "E{S}"};
    const std::vector<std::string> no_number = {"A{S}", ":(Only_Maker)", "B{S}", "C{S}"};
    const std::vector<std::string> unknown = {"A{S}", ":(Whatever 2)", "B{S}", ":(Never 1)", "C{S}", "D{S}"};
    const std::vector<std::string> stun = {"A{S}", ":(Only_CloneInfo_StunKill 1)", "B{S}", "C{S}"};
    SheetBench bench({Sheet("GI_Sheet_M", lines), Sheet("GI_Sheet_N", no_number), Sheet("GI_Sheet_U", unknown),
                      Sheet("GI_Sheet_S", stun)});
    // Builds a new sheet on every call, so a change to the model info or the maker mode shows in
    // the next count.
    auto rows = [&](const std::string& key, bool common) {
        std::unique_ptr<cuiSheet> sheet =
            common ? std::make_unique<iuiSh_Common>(&bench.owner, nullptr, 0, 0, bench.Texts(), key, nullptr)
                   : std::make_unique<cuiSheet>(&bench.owner, nullptr, 0, 0, bench.Texts(), key, nullptr);
        sheet->SetCellHandler(bench.handler.Handler());
        sheet->Show();
        return sheet->Grid()->RowCount();
    };
    EXPECT_EQ(rows("GI_Sheet_M", true), 2);
    // A keyword without a number governs no lines, so all three rows stay.
    EXPECT_EQ(rows("GI_Sheet_N", true), 3);
    // For keywords that iuiSh_Common does not handle, the result has to match the base class.
    EXPECT_EQ(rows("GI_Sheet_U", true), rows("GI_Sheet_U", false));
    EXPECT_EQ(rows("GI_Sheet_U", true), 3);
    EXPECT_EQ(rows("GI_Sheet_S", true), 2);
    // This one byte of the model info brings back the line under Only_CloneInfo_StunKill, without
    // maker mode.
    bench.document.model_info[54] = 1;
    EXPECT_EQ(rows("GI_Sheet_S", true), 3);
    bench.sheet_host.maker_mode = true;
    EXPECT_EQ(rows("GI_Sheet_M", true), 5);
    EXPECT_EQ(rows("GI_Sheet_M", false), 5);  // the base ignores the keyword
}

TEST(DamagedDocument, EverySheetClassOpens) {
    const std::string loop_row = "{S(%CT_Mch.CL_Mch_No[@ch0])}|{S(%CT_Mch.CL_Mch_FreqR[@ch0])}";
    SheetBench bench({BankSheet("GI_Sheet_B"),
                      Sheet("GI_Sheet_L", {"Head{S}", ":(LoopFrom)", loop_row, ":(End)"}, "(TitleString=L)"),
                      Sheet("GI_Sheet_CallList", {"Head{S}", ":(LoopFrom CallList)", loop_row, ":(End)"},
                            "(TitleString=L)"),
                      Sheet("GI_Sheet_C", {"A{S}", ":(Only_Maker 1)", "B{S}", ":(LoopFrom DigiPro_ConvN)", loop_row,
                                           ":(End)"})},
                     {}, {kLeftKey, "left"});
    // Every count is pushed far beyond what a document can hold. Taken at face value, seven banks
    // of 60000 would start bank 7 at channel 420000, so the sheets have to limit counts before
    // using them as indexes.
    for (int bank = 0; bank < 8; ++bank) {
        SetBankChannelCount(bank, 60000);
        SetBankListCount(bank, 255, 25);
        SetBankListCount(bank, 255, 30);
    }
    SetRptBank(2, true);
    SetListCount(60000, 3);
    for (ChKind kind = 53; kind <= 63; ++kind) SetProfileCount(60000, kind);
    Environ()->View.ChooserBank = 3;
    // The references cover the different sheet classes and parameter heads; "Bank 9" also names a
    // bank beyond the eight filled above.
    const char* const sheet_refs[] = {
        "[St_Bank]GI_Sheet_B,Bank 0",  "[St_ChBank]GI_Sheet_B,Bank 7", "[St_ChBank]GI_Sheet_B,Bank 9",
        "[St_MenuCate]GI_Sheet_B,MBank 0", "[St_Common]GI_Sheet_C",  "GI_Sheet_L,X",
        "GI_Sheet_CallList,X",         "GI_Sheet_L,P_DC",              "GI_Sheet_L,P_AM",
        "GI_Sheet_L,R 0,2",            "GI_Sheet_L,C",                 "GI_Sheet_L,f",
        "GI_Sheet_L,SysReg",           "GI_Sheet_L,B",                 "GI_Sheet_C,Zz",
    };
    // A tall window brings many rows into view, so the repaints evaluate many cells and not just
    // the first few.
    bench.owner.resize(400, 2000);
    for (const char* sheet_ref : sheet_refs) {
        auto sheet = MakeSheetForRef(&bench.owner, sheet_ref, bench.Texts(), nullptr);  // the real cell engine
        sheet->Show();
        sheet->Grid()->viewport()->repaint();
        // Refreshing, growing and shrinking run on the damaged counts as well, and the repaint
        // that follows draws whatever rows they leave.
        for (int code : {66, 68, 69, 76, 78, 81, 82}) bench.events.Hub().Send(code, 1);
        sheet->Grid()->viewport()->repaint();
        EXPECT_LE(sheet->Grid()->RowCount(), iuiSh_ChBank::kPreparedRows) << sheet_ref;
        // Only bank sheets have a channel range to check; for the other classes the cast gives
        // null and the row limit above is the whole check.
        if (auto* bank = dynamic_cast<iuiSh_ChBank*>(sheet.get())) {
            EXPECT_LE(bank->FirstChannel() + bank->ChannelCount(), iuiSh_ChBank::kChannelCapacity) << sheet_ref;
            EXPECT_GE(iuiSh_ChBank::ChannelsLeft(bank->BankNumber()), 0);
        }
    }
}
