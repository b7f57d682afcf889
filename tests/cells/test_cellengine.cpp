// The cell engine frame: dispatch, the row commands, the category stage, the common end, the
// single-cell evaluations, the option fitting and the case toolkit, on the shared bench.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <set>

#include "cells/casekit.h"
#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "cells/optionfit.h"
#include "common/eventcodes.h"
#include "image/imagebits.h"
#include "image/imageops.h"
#include "image/layout.h"
#include "image/listops.h"
#include "tests/support/cellbench.h"
#include "tests/support/testutil.h"

using namespace cells;

namespace {

// Builds a cell straight from numbers, without parsing a text, so that ids such as 9 or 5000 can
// be tried as well.
cmcCellObj Cell(int category, int cell_id, int index = 0) {
    cmcCellObj c;
    c.Category = category;
    c.CellId = cell_id;
    c.Index = index;
    return c;
}

// The text that an id on NotBuiltCase shows: 9 gives "9 *Yet*".
std::string Yet(int id) { return std::to_string(id) + " *Yet*"; }

// A case that only says it ran, for cells whose own case would hide whether the engine let it
// run.
std::string Ran(int id) { return std::to_string(id) + " ran"; }
// Takes the id from the frame, so one function can stand in for several cells and the text still
// tells which of them ran.
void MarkRan(CellFrame& f) { f.Capsule.Text = Ran(f.CellId); }

// What the probe case saw of its frame.
struct Probe {
    // The fields from here to bank_range are written by ProbeCase on each call and read by the
    // test afterwards.
    int calls = 0;
    int key = 0;
    int command = 0;
    int index = 0;
    int unit_id_max = 0;
    bool out_of_range = false;
    ListRange bank_range;
    // From here on the direction is reversed: the test sets these fields before the call and
    // ProbeCase acts on them.
    int set_flags = 0;      // RefreshFlags the probe adds
    bool rebuild = false;   // RebuildTree the probe sets
    bool mark_error_in_range = false;
};
// A cell case is a plain function and cannot capture anything, so it shares its data with the test
// through this global. SetUp clears it, otherwise one test's settings would reach the next.
Probe g_probe;

void ProbeCase(CellFrame& f) {
    ++g_probe.calls;
    g_probe.key = f.Capsule.Key;
    g_probe.command = f.Capsule.Command;
    g_probe.index = f.Index;
    g_probe.unit_id_max = f.UnitIdMax;
    g_probe.out_of_range = f.RowOutOfRange;
    g_probe.bank_range = f.BankRange;
    // Added to the flags already in the frame, so those the engine has put there are not lost.
    f.RefreshFlags |= g_probe.set_flags;
    if (g_probe.rebuild) f.RebuildTree = true;
    // The mark shows from outside whether the engine took the row to be in range: no mark means
    // out of range.
    if (g_probe.mark_error_in_range && !f.RowOutOfRange) f.Capsule.MarkError = 1;
    f.Capsule.Text = "probe";
}

class CellEngine : public ::testing::Test {
protected:
    void SetUp() override { g_probe = {}; }
    CellBench bench;
};

// ---- Keys and dispatch ----

TEST_F(CellEngine, DoubleClickAndEditCommandActAsEnter) {
    // Puts the probe in the place of the cell's own case for as long as this object lives.
    ScopedCellCase scoped(CL_Mch_Text, &ProbeCase);
    cmcCellObj cell = Cell(CT_Null, CL_Mch_Text);
    bench.Key(cell, kKeyDblClick);
    EXPECT_EQ(g_probe.key, kKeyEnter);
    // The edit command is turned into a key press before the case runs: the case sees kKeyEnter as
    // key and 0 as command.
    const CellCall call = bench.RowCommand(cell, kRowEdit);
    EXPECT_EQ(g_probe.key, kKeyEnter);
    EXPECT_EQ(g_probe.command, 0);
    EXPECT_EQ(call.countdown_restarts, 1);
}

TEST_F(CellEngine, SharedCasesAndDefault) {
    struct Row {
        int id;
        std::string text;
    };
    // Ids that share NotBuiltCase show their number, also 5000. The other three draw nothing,
    // though in different ways: id 0 has EmptyCase, while CL_Mch_Conv_Trunk has no function at
    // all.
    const Row rows[] = {{9, Yet(9)},           {152, Yet(152)},
                        {2931, Yet(2931)},     {5000, Yet(5000)}, {0, ""},
                        {kNoCellId, ""},       {CL_Mch_Conv_Trunk, ""}};
    for (const Row& r : rows) {
        cmcCellObj cell = Cell(CT_Null, r.id);
        EXPECT_EQ(bench.Draw(cell).text, r.text) << r.id;
        // A key press must change nothing on such cells: same text, no chooser asked for, result
        // 0.
        const CellCall key = bench.Key(cell, kKeySpace);
        EXPECT_EQ(key.text, r.text) << r.id;
        EXPECT_TRUE(key.port_requests.empty()) << r.id;
        EXPECT_EQ(key.result, 0) << r.id;
    }
}

TEST_F(CellEngine, DispatchTableHoldsCasesOnlyOnOwnIds) {
    // Every own id runs its own case.
    for (int id : OwnIdsWithoutCase()) ADD_FAILURE() << "own cell id without a case: " << id << " " << CellIdName(id);
    for (int id = 0; id < kDispatchSize; ++id) {
        const CellCaseFn fn = CellCaseOf(id);
        // Having no function counts as shared here, so an own id whose slot is empty fails the
        // check below.
        const bool shared = fn == &NotBuiltCase || fn == &EmptyCase || fn == nullptr;
        // The two checks cover both directions: a function of its own may sit only on an own id,
        // and an own id may not fall back to a shared case.
        if (!shared) {
            EXPECT_EQ(CellCaseClassOf(id), CellCaseClass::Own) << id;
        }
        if (CellCaseClassOf(id) == CellCaseClass::Own) {
            EXPECT_FALSE(shared) << id;
        }
    }
    EXPECT_EQ(CellCaseOf(CL_Mch_Conv_Trunk), nullptr);
    EXPECT_EQ(CellCaseOf(0), &EmptyCase);
    EXPECT_EQ(CellCaseOf(9), &NotBuiltCase);
    // Registering on an id without an own case is a defect of the family.
    EXPECT_NE(FatalMessageOf([] { RegisterCellCase(0, &ProbeCase); }), "");
    // A message that is not empty means the registration was refused as a fatal error.
    EXPECT_NE(FatalMessageOf([] { RegisterCellCase(9, &ProbeCase); }), "");
}

// ---- Category stage ----

class ChannelRows : public CellEngine {
protected:
    void SetUp() override {
        CellEngine::SetUp();
        // Bank 0: channel 0 with an RX frequency, channel 1 without.
        bench.AddChannels(0, 2, [](datCh& r, int i) {
            r.RxFreq = i == 0 ? 1500000 : 0;
            // Zero in both channels, so in an LTR bank even row 0 sends typing to CL_Grp_RxId,
            // although it has a frequency.
            r.GrpRxId = 0;
        });
        bench.OpenBankSheet(0);
    }
};

TEST_F(ChannelRows, TypingOnEmptyRowsIsRedirected) {
    struct Row {
        const char* what;
        // Decides which cell an empty row sends typing to: the frequency, the group's RX id or the
        // profile list.
        int bank_kind;  // 0 ordinary, 1 LTR, 2 VEXA
        int cell_id;
        int index;
        int key;
        int target;  // -1: no redirect
    };
    const Row rows[] = {
        {"used row", 0, CL_Mch_Text, 0, '7', -1},
        {"row without frequency", 0, CL_Mch_Text, 1, '7', CL_Mch_FreqR},
        {"row past the end", 0, CL_Mch_Text, 5, '7', CL_Mch_FreqR},
        {"no key counts as typing", 0, CL_Mch_Text, 5, 0, CL_Mch_FreqR},
        {"key -112 is not typing", 0, CL_Mch_Text, 5, -112, -1},
        {"the target itself", 0, CL_Mch_FreqR, 5, '7', -1},
        {"attribute within range", 0, CL_Mch_Atr, 1, '7', -1},
        {"attribute past the end", 0, CL_Mch_Atr, 5, '7', CL_Mch_FreqR},
        {"LTR bank", 1, CL_Mch_Text, 0, '7', CL_Grp_RxId},
        {"VEXA bank", 2, CL_Mch_Text, 0, '7', CL_DigiProSst_ProfListSel},
    };
    ScopedCellCase text(CL_Mch_Text, &MarkRan), freq(CL_Mch_FreqR, &MarkRan), attribute(CL_Mch_Atr, &MarkRan);
    for (const Row& r : rows) {
        // Both settings are written for each row, so the LTR bank of one row is switched off again
        // before the next.
        SetRptBank(0, r.bank_kind == 1);
        SetVEXABank(0, r.bank_kind == 2);
        cmcCellObj cell = Cell(CT_Mch, r.cell_id, r.index);
        const CellCall call = bench.Key(cell, r.key);
        if (r.target < 0) {
            EXPECT_EQ(call.move_request, 0) << r.what;
            EXPECT_EQ(call.text, Ran(r.cell_id)) << r.what;  // the case ran
        } else {
            EXPECT_EQ(call.move_request, 1) << r.what;
            EXPECT_EQ(call.move_cell_id, r.target) << r.what;
            EXPECT_EQ(call.move_index, r.index) << r.what;
            // The typed key travels with the request, so the target cell receives the character
            // and the user need not type it again.
            EXPECT_EQ(call.next_key, r.key) << r.what;
            // Empty, because a redirect ends the call before the cell's case runs.
            EXPECT_EQ(call.text, "") << r.what;
        }
    }
}

// There are two channels, so row 7 lies past the end. The frequency cell is the one that must
// still run its case there, because it is where typing on such a row is sent.
TEST_F(ChannelRows, EmptyRowIsDrawnEmptyButItsTarget) {
    ScopedCellCase freq(CL_Mch_FreqR, &MarkRan);
    for (int id : {CL_Mch_Text, CL_Mch_No, CL_Mch_FreqT}) {
        cmcCellObj cell = Cell(CT_Mch, id, 7);
        EXPECT_EQ(bench.Draw(cell).text, "") << id;
    }
    cmcCellObj target = Cell(CT_Mch, CL_Mch_FreqR, 7);
    EXPECT_EQ(bench.Draw(target).text, Ran(CL_Mch_FreqR));
}

TEST_F(CellEngine, CallListRowsPastTheEndSendTypingToTheirIdCell) {
    // Each signalling group has its own target within the row, so a 2-tone cell leads to
    // CL_CallList_2T_Freq1 and an MDC cell to CL_CallList_Mdc_Id. The last entry is itself a
    // target and must not be redirected.
    struct Row {
        int cell_id;
        int target;
    };
    const Row rows[] = {{CL_CallList_Msk_Upd, CL_CallList_Msk_Id},
                        {CL_CallList_Msk_InpD, CL_CallList_Msk_Id},
                        {CL_CallList_2T_Period2, CL_CallList_2T_Freq1},
                        {CL_CallList_5T_Aud, CL_CallList_10T_Code},
                        {CL_CallList_Mdc_Strip, CL_CallList_Mdc_Id},
                        {CL_CallList_dPMR_Trunk_Id_InpD, CL_CallList_dPMR_Trunk_Id},
                        {CL_CallList_Msk_Id, -1}};
    // With no entries, row 0 is already past the end.
    SetListCount(0, kKindCallList);
    for (const Row& r : rows) {
        cmcCellObj cell = Cell(CT_CallList, r.cell_id, 0);
        const CellCall call = bench.Key(cell, '1');
        EXPECT_EQ(call.move_request, r.target < 0 ? 0 : 1) << r.cell_id;
        if (r.target >= 0) {
            EXPECT_EQ(call.move_cell_id, r.target) << r.cell_id;
        }
    }
}

TEST_F(CellEngine, MemoryChannelWindowNamesBankAndChannel) {
    ScopedCellCase scoped(CL_MchWin_No, &ProbeCase);
    bench.AddChannels(1, 3);
    cmcCellObj cell = Cell(CT_Null, CL_MchWin_No, 0);
    bench.Draw(cell);
    EXPECT_TRUE(g_probe.bank_range.IsNone());  // nobody answers
    EXPECT_EQ(g_probe.index, 0);
    // The answer names bank 1 and channel 2. The frame then has to work with that bank's range and
    // with index 2, although the cell itself says 0.
    bench.SetAnswer(ev::AskMchContext, 1, 2);
    bench.Draw(cell);
    EXPECT_EQ(g_probe.bank_range, GetBankRange(1));
    EXPECT_EQ(g_probe.index, 2);
}

TEST_F(CellEngine, UnitIdMaxFromTheTextTable) {
    ScopedCellCase scoped(CL_Mch_Text, &ProbeCase);
    cmcCellObj cell = Cell(CT_Null, CL_Mch_Text);
    bench.Draw(cell);
    EXPECT_EQ(g_probe.unit_id_max, 65519);
    // The text is not a number, so the maximum falls to 0 and not back to the default of 65519.
    bench.SetTexts({"#GI_AppUnitIdMax", "many"});
    bench.Draw(cell);
    EXPECT_EQ(g_probe.unit_id_max, 0);
}

// ---- Common end ----

TEST_F(ChannelRows, CommonEnd) {
    ScopedCellCase scoped(CL_Mch_Text, &ProbeCase);
    cmcCellObj cell = Cell(CT_Mch, CL_Mch_Text, 0);
    // Asks for every repaint while the cell is merely drawn. The hook must stay silent, since a
    // repaint caused by drawing would draw again.
    g_probe.set_flags = RefreshAll;
    const CellCall drawn = bench.Draw(cell);
    EXPECT_TRUE(drawn.hook_flags.empty());
    EXPECT_EQ(drawn.countdown_restarts, 0);
    EXPECT_EQ(drawn.modified_refreshes, 0);

    g_probe.set_flags = 0;
    // The probe adds no flags now, so what reaches the hook comes from the engine: an Enter
    // repaints the cell and its index.
    const CellCall key = bench.Key(cell, kKeyEnter);
    ASSERT_EQ(key.hook_flags.size(), 1u);
    EXPECT_EQ(key.hook_flags[0] & (RefreshSelf | RefreshIndex), RefreshSelf | RefreshIndex);
    EXPECT_EQ(key.countdown_restarts, 1);
    EXPECT_EQ(key.modified_refreshes, 1);
    EXPECT_TRUE(key.EventsOf(ev::RerunTreeUpdate).empty());

    EXPECT_EQ(bench.Typed(cell, "x").countdown_restarts, 1);
    EXPECT_EQ(bench.RowCommand(cell, kRowSortIndex).countdown_restarts, 1);
    // Refreshing a menu item is not an operation by the user, so it must not restart the countdown
    // as typing and row commands do.
    EXPECT_EQ(bench.MenuRefresh(cell).countdown_restarts, 0);

    // Rebuilding the tree is not tied to a key: a request made during drawing also sends the
    // event, at once and a single time.
    g_probe.rebuild = true;
    const CellCall rebuilt = bench.Draw(cell);
    ASSERT_EQ(rebuilt.EventsOf(ev::RerunTreeUpdate).size(), 1u);
    EXPECT_EQ(rebuilt.EventsOf(ev::RerunTreeUpdate)[0].mode, cmcEvRec::Now);
}

// ---- Row commands ----

TEST_F(ChannelRows, ChannelCopyPasteMoveDeleteStayInTheBank) {
    // The neighbouring bank gets a frequency of its own, so a command that crosses the bank's end
    // would be noticed.
    bench.AddChannels(1, 1, [](datCh& r, int) { r.RxFreq = 4400000; });
    // Channel 1 starts without a frequency. It gets one here, so both rows are in use and can be
    // told apart.
    bench.EditRecord(GetChannelKind(), 1, [](datCh& r) { r.RxFreq = 1600000; });
    const ChKind kind = GetChannelKind();
    cmcCellObj row0 = Cell(CT_Mch, CL_Mch_Text, 0);
    cmcCellObj row1 = Cell(CT_Mch, CL_Mch_Text, 1);

    bench.RowCommand(row0, kRowCopy);
    // Clears a header word that the paste has to write anew. A value other than 0 afterwards shows
    // that the channel area was packed again.
    imgbits::SetBE16(bench.document.document, layout::kHdrSecondGroup, 0);
    const CellCall paste = bench.RowCommand(row1, kRowPaste);
    EXPECT_NE(imgbits::GetBE16(bench.document.document, layout::kHdrSecondGroup), 0);  // repacked
    EXPECT_EQ(bench.Record(kind, 1).RxFreq, 1500000);
    EXPECT_EQ(paste.text, "");  // handled by the frame
    // Pasting replaces the row and does not insert one, so the bank still has 2 channels.
    EXPECT_EQ(BankChannelCount(0), 2);

    // After the paste both rows are equal, which would make a move invisible, so row 1 gets its
    // own frequency back.
    bench.EditRecord(kind, 1, [](datCh& r) { r.RxFreq = 1600000; });
    bench.RowCommand(row0, kRowMoveDown);
    EXPECT_EQ(bench.Record(kind, 0).RxFreq, 1600000);
    EXPECT_EQ(bench.Record(kind, 1).RxFreq, 1500000);
    // The last row of the bank does not move into the next bank.
    bench.RowCommand(row1, kRowMoveDown);
    EXPECT_EQ(bench.Record(kind, 2).RxFreq, 4400000);

    // The delete command asks first, so the answer has to be waiting before the command runs.
    bench.message_boxes.Answer(kIdOk);
    bench.RowCommand(row0, kRowDelete);
    EXPECT_EQ(BankChannelCount(0), 1);
    EXPECT_EQ(BankChannelCount(1), 1);
    // The channel from row 1 has moved up to row 0. Bank 1 keeps its single channel, which is now
    // found one index lower, and BankFirstChannel gives the new place.
    EXPECT_EQ(bench.Record(kind, 0).RxFreq, 1500000);
    EXPECT_EQ(bench.Record(kind, BankFirstChannel(1)).RxFreq, 4400000);
}

TEST_F(CellEngine, MovingBankZeroDownSwapsTheFirstTwoBanks) {
    // The banks differ in size, frequency and LTR mark, so each of the three can be checked for
    // having moved with its bank.
    bench.AddChannels(0, 2, [](datCh& r, int) { r.RxFreq = 1500000; });
    bench.AddChannels(1, 3, [](datCh& r, int) { r.RxFreq = 4400000; });
    SetRptBank(1, true);
    cmcCellObj bank0 = Cell(CT_BankOp, CL_Bank_SelBankFree, 0);
    const CellCall call = bench.RowCommand(bank0, kRowMoveDown);
    EXPECT_EQ(BankChannelCount(0), 3);
    EXPECT_EQ(BankChannelCount(1), 2);
    EXPECT_TRUE(IsRptBank(0));
    EXPECT_FALSE(IsRptBank(1));
    EXPECT_EQ(bench.Record(GetChannelKind(), 0).RxFreq, 4400000);
    // Index 3 is now the first channel of the second bank, because the three channels that were in
    // bank 1 take up indexes 0 to 2.
    EXPECT_EQ(bench.Record(GetChannelKind(), 3).RxFreq, 1500000);
    EXPECT_EQ(call.EventsOf(ev::RerunTreeUpdate).size(), 1u);
    ASSERT_EQ(call.hook_flags.size(), 1u);
    EXPECT_TRUE(call.hook_flags[0] & RefreshAll);
    // Bank 7 cannot move down.
    cmcCellObj bank7 = Cell(CT_BankOp, CL_Bank_SelBankFree, 7);
    bench.RowCommand(bank7, kRowMoveDown);
    EXPECT_EQ(BankChannelCount(0), 3);
}

TEST_F(CellEngine, MemoryChannelWindowCommand) {
    ScopedCellCase probe(CL_Mch_Text, &MarkRan);
    cmcCellObj cell = Cell(CT_Null, CL_Mch_Text);
    indEnviron& env = *bench.settings;
    // Both the wish for the window and its open state start at 0, so the command has to set the
    // two of them.
    env.View.MchWinOpen = 0;
    env.MchWinWanted = 0;
    CellCall call = bench.RowCommand(cell, kRowMchWindow);
    EXPECT_EQ(env.MchWinWanted, 1);
    EXPECT_EQ(env.View.MchWinOpen, 1);
    EXPECT_EQ(call.EventsOf(ev::RefreshMenus).size(), 1u);
    // The window commands are queued and appear after a tick, whereas RefreshMenus was already
    // sent during the call.
    bench.Tick();
    auto posted = [&](int code) { return bench.events.EventsOf(code); };
    ASSERT_EQ(posted(ev::MchWindowCommand).size(), 1u);
    ASSERT_EQ(posted(ev::DockedMchCommand).size(), 1u);
    EXPECT_EQ(posted(ev::DockedMchCommand)[0].b, 1);
    EXPECT_EQ(call.text, Ran(CL_Mch_Text));  // the cell's own case still runs

    bench.events.Clear();
    // The window is open by now. The command then leaves the menus alone and does not ask for the
    // window again, but the docked command is still sent.
    call = bench.RowCommand(cell, kRowMchWindow);
    EXPECT_TRUE(call.EventsOf(ev::RefreshMenus).empty());
    bench.Tick();
    EXPECT_TRUE(posted(ev::MchWindowCommand).empty());
    EXPECT_EQ(posted(ev::DockedMchCommand).size(), 1u);
}

// The help row command asks the page with the cursor row of the cell's grid, as the sheets'
// cursor arrival does.
TEST_F(CellEngine, HelpCommandPassesTheCursorRow) {
    cmcCellObj cell = Cell(CT_Null, CL_Mch_Text);
    // The row is passed on as it is, also when it is -1.
    for (int row : {-1, 4}) {
        bench.port.cursor_row = row;
        bench.host.help_rows.clear();
        bench.RowCommand(cell, kRowHelp);
        EXPECT_EQ(bench.host.help_rows, std::vector<int>{row});
    }
}

TEST_F(CellEngine, HelpCommandLeavesTheWindowFlag) {
    cmcCellObj cell = Cell(CT_Null, CL_Mch_Text);
    // The topic and the page name give the command something to show; the popup checked at the end
    // carries this page.
    bench.host.help_topic = 1;
    bench.settings->View.HelpPageName = "mch.htm";
    // Both states are tried, because a command that set or cleared the flag would go unnoticed in
    // one of them.
    for (int open : {0, 1}) {
        bench.settings->View.MchWinOpen = open;
        bench.events.Clear();
        const CellCall call = bench.RowCommand(cell, kRowHelp);
        EXPECT_EQ(bench.settings->View.MchWinOpen, open);
        EXPECT_EQ(call.help_popups, 1);
        EXPECT_EQ(call.text, "");  // handled: the case does not run
        // The pane's event is queued, so it can be read only after a tick.
        bench.Tick();
        ASSERT_EQ(bench.events.EventsOf(ev::HelpPaneMode).size(), 1u);
        EXPECT_EQ(bench.events.EventsOf(ev::HelpPaneMode)[0].b, 2);
    }
    EXPECT_EQ(bench.settings->HelpPaneOn, 1);
    ASSERT_FALSE(bench.host.help_popups.empty());
    EXPECT_EQ(bench.host.help_popups.back().page, "mch.htm");
    const std::string file = TheGLang().LookupHelpText("GI_Sys_MyHelpFile", 0);
    EXPECT_EQ(bench.host.help_popups.back().file, cmcGLang::ProgramFolder() + file);
}

TEST_F(CellEngine, EsnCopyPutsTheSerialNumberOnTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    // The clipboard belongs to the whole application, so a known text is placed first to show
    // whether the command wrote to it.
    clipboard->setText("before");
    cmcCellObj esn = Cell(CT_Null, CL_CloneInfo_Esn);
    // An empty serial number must not wipe out what is on the clipboard.
    bench.document.esn_text = "";
    bench.RowCommand(esn, kRowWinCopy);
    EXPECT_EQ(clipboard->text().toStdString(), "before");
    bench.document.esn_text = "123456789012";
    // The serial number is there now, but the command comes from another cell, so the clipboard
    // still stays as it was.
    cmcCellObj other = Cell(CT_Null, CL_Mch_Text);
    bench.RowCommand(other, kRowWinCopy);
    EXPECT_EQ(clipboard->text().toStdString(), "before");
    bench.RowCommand(esn, kRowWinCopy);
    EXPECT_EQ(clipboard->text().toStdString(), "123456789012");
}

TEST_F(CellEngine, SortCommandsRepaintEverything) {
    cmcCellObj cell = Cell(CT_CallList, CL_CallList_Msk_Id, 0);
    // Both sort commands must end in a single hook call, since sorting can change any row on the
    // sheet.
    for (int command : {kRowSortIndex, kRowSortName}) {
        const CellCall call = bench.RowCommand(cell, command);
        ASSERT_EQ(call.hook_flags.size(), 1u) << command;
        EXPECT_TRUE(call.hook_flags[0] & RefreshAll) << command;
    }
}

// ---- Evaluation ----

TEST_F(CellEngine, CheckMarksDoNotDependOnTheOpenSheet) {
    ScopedCellCase scoped(CL_Mch_Text, &ProbeCase);
    g_probe.mark_error_in_range = true;
    bench.AddChannels(0, 2);
    bench.AddChannels(1, 2);
    // Bank 0 holds channels 0 and 1, so this is channel 3, the last one of bank 1.
    const int row = BankFirstChannel(1) + 1;
    bench.ClearAnswer(61);
    const CellMarks none_open = EvalCellState(CT_Mch_Check, CL_Mch_Text, row);
    // Channel 3 lies outside the bank now open. If the check category took its range from the open
    // sheet, the row would be out of range and the probe would set no mark.
    bench.OpenBankSheet(0);
    const CellMarks other_open = EvalCellState(CT_Mch_Check, CL_Mch_Text, row);
    bench.OpenBankSheet(1);
    const CellMarks own_open = EvalCellState(CT_Mch_Check, CL_Mch_Text, row);
    // Checked on its own, because three results of false would also be equal to each other.
    EXPECT_TRUE(none_open.error);
    EXPECT_EQ(other_open.error, none_open.error);
    EXPECT_EQ(own_open.error, none_open.error);
    EXPECT_TRUE(EvalCellError(CT_Mch_Check, CL_Mch_Text, row));
    EXPECT_FALSE(EvalCellWarning(CT_Mch_Check, CL_Mch_Text, row));
}

// Copies of the outer frame's state, taken after the inner evaluation. The starting values of -1
// cannot be mistaken for the expected index 0 and frequency.
struct NestLog {
    int rec_index_after = -1;
    int32_t rec_freq_after = -1;
    int flags_after = 0;
    std::string inner_text;
};
NestLog g_nest;

void NestingCase(CellFrame& f) {
    // Set before the inner evaluation, so the test can see whether the flag survives it.
    f.RefreshFlags |= RefreshNeighbours;
    cmcCellObj inner = Cell(CT_Mch, CL_Mch_Text, 1);
    // Runs the engine again from inside a case, for channel 1. If the two runs shared a record or
    // flags, the outer frame would afterwards show index 1, frequency 1600000 or the inner
    // RefreshAll.
    g_nest.inner_text = EvalCellText(&inner, 0);
    g_nest.rec_index_after = f.Rec.Index;
    g_nest.rec_freq_after = f.Rec.RxFreq;
    g_nest.flags_after = f.RefreshFlags;
}

TEST_F(ChannelRows, NestedEvaluationLeavesTheOuterFrame) {
    // Gives channel 1 a frequency, so its row is not empty and the inner case really runs.
    bench.EditRecord(GetChannelKind(), 1, [](datCh& r) { r.RxFreq = 1600000; });
    ScopedCellCase outer_case(CL_Mch_FreqT, &NestingCase);
    ScopedCellCase inner_case(CL_Mch_Text, &ProbeCase);
    g_probe.set_flags = RefreshAll;
    cmcCellObj outer = Cell(CT_Mch, CL_Mch_FreqT, 0);
    const CellCall call = bench.Key(outer, kKeyEnter);
    EXPECT_EQ(g_nest.inner_text, "probe");
    EXPECT_EQ(g_nest.rec_index_after, 0);
    EXPECT_EQ(g_nest.rec_freq_after, 1500000);
    // RefreshSelf was there before the case ran, put in by the engine for the key;
    // RefreshNeighbours is the case's own.
    EXPECT_EQ(g_nest.flags_after, RefreshSelf | RefreshNeighbours);
    ASSERT_EQ(call.hook_flags.size(), 1u);
    // RefreshIndex was not in the frame while the case ran, so it is added afterwards, in the
    // common end.
    EXPECT_EQ(call.hook_flags[0], RefreshSelf | RefreshNeighbours | RefreshIndex);
}

TEST_F(CellEngine, EvaluationOfANullCell) {
    // Without a cell there is nothing to dispatch, so the result is 0 or an empty text, even with
    // a key given.
    EXPECT_EQ(EvalCell(nullptr, kKeyEnter), 0);
    EXPECT_EQ(EvalCellText(nullptr, 0), "");
    cmcCellObj cell = Cell(CT_Null, 9);
    EXPECT_EQ(EvalCellText(&cell, 0), Yet(9));
}

// ---- Option fitting and unavailability ----

struct FitRow {
    const char* what;
    std::vector<int> options;  // option bits on
    // Matters for the rotary status rows; the analog rows leave it at 0.
    int view_type;
    int key;
    int value;
    int expected;
};

void SetOptions(CellBench& bench, const std::vector<int>& bits, int view_type) {
    // The word is cleared first, so exactly the listed options are on and none is left from the
    // row before.
    bench.document.option_word = 0;
    for (int bit : bits) bench.document.SetOption(bit, true);
    bench.SetViewType(view_type);
}

// Positions of the options in the document's option word, as SetOption takes them.
enum Bit { kDigital = 0, kAnalogSig = 5, k2Tone = 6, k5Tone = 7, kTolq = 8, kMdc = 9, k2T5T = 10 };

TEST_F(CellEngine, FitAnalogSigType) {
    // Values are 0 for 2-tone, 1 for 5-tone, 2 for MDC and 3 for TOLQ. Space searches upwards and
    // Back downwards, both around the ends: from 1 without 5-tone, Space stops at 2, and from 0
    // without 2-tone, Back goes round to 3. If the whole circle offers nothing, the value stays,
    // so the search always ends.
    const FitRow rows[] = {
        {"offered stays", {k2T5T, k2Tone, k5Tone}, 0, kKeySpace, 1, 1},
        {"5-tone missing, MDC next", {k2T5T, k2Tone, kMdc}, 0, kKeySpace, 1, 2},
        {"2-tone missing backwards to TOLQ", {k2T5T, k5Tone, kTolq}, 0, kKeyBack, 0, 3},
        {"forward wraps to 2-tone", {k2T5T, k2Tone}, 0, kKeySpace, 3, 0},
        {"other key leaves it", {kMdc}, 0, kKeyEnter, 1, 1},
        {"nothing offered: unchanged", {}, 0, kKeySpace, 1, 1},
        {"value outside the options", {kMdc}, 0, kKeySpace, 9, 2},
    };
    for (const FitRow& r : rows) {
        SetOptions(bench, r.options, r.view_type);
        cmcCellCapsule capsule;
        capsule.Key = r.key;
        int32_t v = r.value;
        const bool changed = FitAnalogSigType(capsule, &v);
        EXPECT_EQ(v, r.expected) << r.what;
        // The return value says whether the value was altered, not whether it is offered: with no
        // options at all it is false.
        EXPECT_EQ(changed, r.value != r.expected) << r.what;
    }
}

TEST_F(CellEngine, FitProfileSigSystem) {
    struct Row {
        std::vector<int> options;
        bool tolq_allowed;
        int key, value, expected;
    };
    // Values here are 0 for 2-tone/5-tone, 1 for TOLQ and 2 for MDC. In the third row TOLQ is on
    // but not allowed, so Space leaves 1, finds 2 not offered and comes round to 0.
    const Row rows[] = {
        {{k2T5T, kTolq, kMdc}, true, kKeySpace, 1, 1},
        {{k2T5T, kTolq, kMdc}, false, kKeySpace, 1, 2},
        {{k2T5T, kTolq}, false, kKeySpace, 1, 0},
        {{kTolq, kMdc}, true, kKeyBack, 0, 2},
        {{}, true, kKeyBack, 2, 2},
    };
    for (const Row& r : rows) {
        SetOptions(bench, r.options, 0);
        cmcCellCapsule capsule;
        capsule.Key = r.key;
        int32_t v = r.value;
        FitProfileSigSystem(capsule, &v, r.tolq_allowed);
        EXPECT_EQ(v, r.expected) << r.value << " " << r.tolq_allowed;
    }
}

TEST_F(CellEngine, FitRotaryStatusOption) {
    // A refused value moves the other way than in the two fits above: Space takes 1 down to 0,
    // while Back takes 1 up to 2 and 2 round to 0. A value outside the options, such as 7, is left
    // alone.
    const FitRow rows[] = {
        {"stepped onto 1 without digital: back to 0", {}, 0, kKeySpace, 1, 0},
        {"stepped back onto 2 on view 2: wraps up to 0", {kDigital}, 2, kKeyBack, 2, 0},
        {"option 2 offered on view 1", {}, 1, kKeyBack, 2, 2},
        {"stepped onto 1 backwards without digital: up to 2", {}, 0, kKeyBack, 1, 2},
        {"outside the options counts as offered", {}, 2, kKeySpace, 7, 7},
    };
    for (const FitRow& r : rows) {
        SetOptions(bench, r.options, r.view_type);
        cmcCellCapsule capsule;
        capsule.Key = r.key;
        int32_t v = r.value;
        FitRotaryStatusOption(capsule, &v);
        EXPECT_EQ(v, r.expected) << r.what;
    }
}

TEST_F(CellEngine, AnalogProfileTypeAndRotaryOptionUnavailability) {
    // The first string is the key and the rest are its entries. The check compares the capsule's
    // text with these entries, so the test has to supply them.
    bench.SetTexts({"#GI_AppInd_Text_ProfAna_Type", "2T", "2T-b", "5T", "TOLQ", "MDC"});
    struct Row {
        std::vector<int> options;
        int type;
        const char* text;
        bool expected;
    };
    // Type 0 needs two options at once: the common k2T5T and the one for the tone system, so "2T"
    // is unavailable if either is off. Types 1 and 2 need a single option. A text that is not in
    // the list, or a type of 3, is not reported as unavailable.
    const Row rows[] = {
        {{k2T5T, k2Tone}, 0, "2T", false},
        {{kAnalogSig, k2T5T, k2Tone}, 0, "2T", false},
        {{kAnalogSig, k2T5T}, 0, "2T-b", true},
        {{kAnalogSig, k2Tone}, 0, "2T", true},
        {{kAnalogSig, k2T5T, k5Tone}, 0, "5T", false},
        {{kAnalogSig, k2T5T}, 0, "5T", true},
        {{kAnalogSig}, 1, "TOLQ", true},
        {{kAnalogSig, kTolq}, 1, "TOLQ", false},
        {{kAnalogSig}, 2, "MDC", true},
        {{kAnalogSig}, 2, "other", false},
        {{kAnalogSig}, 3, "MDC", false},
    };
    for (const Row& r : rows) {
        SetOptions(bench, r.options, 0);
        cmcCellCapsule capsule;
        capsule.Text = r.text;
        EXPECT_EQ(IsAnalogProfileTypeUnavailable(capsule, r.type), r.expected) << r.type << " " << r.text;
    }
    // A capsule without a text is enough here, since the rotary check is given the option's
    // number.
    cmcCellCapsule capsule;
    // Without digital and on view type 2, just option 0 remains. With digital on view type 1, the
    // two others are available as well.
    SetOptions(bench, {}, 2);
    EXPECT_FALSE(IsRotaryStatusOptionUnavailable(capsule, 0));
    EXPECT_TRUE(IsRotaryStatusOptionUnavailable(capsule, 1));
    EXPECT_TRUE(IsRotaryStatusOptionUnavailable(capsule, 2));
    SetOptions(bench, {kDigital}, 1);
    EXPECT_FALSE(IsRotaryStatusOptionUnavailable(capsule, 1));
    EXPECT_FALSE(IsRotaryStatusOptionUnavailable(capsule, 2));
}

// ---- Toolkit ----

void NaCase(CellFrame& f) { NotApplicableStyle(f); }

TEST_F(CellEngine, NotApplicableStyleOnlyWhileDrawn) {
    ScopedCellCase scoped(CL_Mch_Text, &NaCase);
    cmcCellObj cell = Cell(CT_Null, CL_Mch_Text);
    const CellCall drawn = bench.Draw(cell);
    EXPECT_EQ(drawn.text, "----");
    EXPECT_EQ(drawn.font_color, clSilver);
    EXPECT_EQ(drawn.h_align, 1);
    EXPECT_EQ(drawn.v_align, 1);
    // During a key press the helper must leave the text empty, so the dashes cannot be taken for
    // the cell's content.
    EXPECT_EQ(bench.Key(cell, kKeySpace).text, "");
    EXPECT_STREQ(NaTextOf(NaText::Dashes4Pad), "----  ");
}

struct AccessLog {
    // An accessor returns an empty optional for a place outside the image, so a refused read
    // differs from a value of 0.
    std::optional<int> bit, nibble;
    std::optional<uint32_t> be16, be32, outside16, outside32;
    // Starts as true, so the test also fails if the case did not run at all.
    bool write_outside = true;
};
AccessLog g_access;

void AccessCase(CellFrame& f) {
    const int size = f.Image->Size();
    // Stores the bytes 12 34 56 78 at 100 to 103, high byte first. Reading two bytes from 101
    // therefore gives 0x3456. In the first byte, 0x12, nibble 1 is the upper one with value 1, and
    // bit 4 is set.
    SetImageBe32(f, 100, 0x12345678);
    g_access.be32 = ImageBe32(f, 100);
    g_access.be16 = ImageBe16(f, 101);
    g_access.nibble = ImageNibble(f, 100, 1);
    g_access.bit = ImageBit(f, 100, 4);
    // The first of the two bytes is still inside the image and the second is not, so the read as a
    // whole must be refused.
    g_access.outside16 = ImageBe16(f, size - 1);
    g_access.outside32 = ImageBe32(f, -2);
    // The size is the first offset past the end, so this write has to be refused and reported as
    // false.
    g_access.write_outside = SetImageByte(f, size, 1);
}

TEST_F(CellEngine, ImageAccessorsReportPlacesOutsideTheImage) {
    ScopedCellCase scoped(CL_Mch_Text, &AccessCase);
    cmcCellObj cell = Cell(CT_Null, CL_Mch_Text);
    bench.Draw(cell);
    EXPECT_EQ(g_access.be32, 0x12345678u);
    EXPECT_EQ(g_access.be16, 0x3456u);
    EXPECT_EQ(g_access.nibble, 1);
    EXPECT_EQ(g_access.bit, 1);
    EXPECT_FALSE(g_access.outside16);
    EXPECT_FALSE(g_access.outside32);
    EXPECT_FALSE(g_access.write_outside);
}

}  // namespace
