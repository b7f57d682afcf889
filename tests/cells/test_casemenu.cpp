// Main-menu and tool-bar command cells: the state each item reports, what a click runs, and
// the event sequences of the pane commands.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/fontcolor.h"
#include "tests/support/cellbench.h"

using namespace cells;

namespace {

// The masks cover flag 0 to flag 3 of ModelFlags. Items usually combine them: a recent-file slot
// past the end of the list reports kHidden | kDisabled, while a filled slot reports kCaption
// alone.
constexpr uint32_t kChecked = 1u << kFlag0;
constexpr uint32_t kHidden = 1u << kFlag1;
constexpr uint32_t kDisabled = 1u << kFlag2;
constexpr uint32_t kCaption = 1u << kFlag3;

// An event as the tests compare it: code, sent (true) or posted, b.
struct Ev {
    // The event's text is not part of this comparison. Tests that care about it read the
    // RecordedEvent instead.
    int code;
    bool sent;
    intptr_t b;
    bool operator==(const Ev&) const = default;
};
// gtest finds this operator through the namespace of Ev and uses it to print mismatched lists
// readably. It has to stay in the same namespace as the struct.
std::ostream& operator<<(std::ostream& os, const Ev& e) {
    return os << "{" << e.code << (e.sent ? " sent" : " posted") << " b=" << e.b << "}";
}

class MenuCells : public ::testing::Test {
protected:
    // Builds the cell source and lets the bench parse it, so index 2 of a recent-file item ends in
    // "[2])}". The index matters because many items use it as their value: a font size, a port, a
    // list slot. Tests hold the returned reference while parsing further cells, so it must survive
    // later Parse calls.
    cmcCellObj& Item(int cell_id, int index = 0) {
        return bench.Parse("{(%CT_Null." + std::string(CellIdName(cell_id)) + "[" + std::to_string(index) + "])}");
    }
    // The menu's refresh: flags 0..4 cleared, then the engine with Key 0 and no grid.
    uint32_t State(cmcCellObj& item) {
        // Clearing first means that a flag seen afterwards was set by this refresh and not left by
        // an earlier one. The same item is refreshed several times in some tests.
        for (int flag = kFlag0; flag <= kFlag4; ++flag) item.SetFlag(flag, false);
        bench.MenuRefresh(item);
        // The mask keeps flag 4 as well, which has no constant above. If a refresh sets it, the
        // exact comparisons in the tests fail.
        return item.ModelFlags & 0x1F;
    }
    // A click: Key 13, no grid, notify 0; then what was posted is delivered.
    void Click(const cmcCellObj& item) {
        auto capsule = bench.MakeCapsule(item, false);
        capsule->Key = kKeyEnter;
        bench.Run(*capsule, 0);
        // Posted events arrive here, after Run has returned, and so after those the command sent
        // directly. State has no Tick, so a test that looks for events posted by a refresh must
        // call Tick itself.
        bench.Tick();
    }
    // The events delivered since the last Clear, without the ones the tests do not look at.
    std::vector<Ev> Events() {
        std::vector<Ev> out;
        // Questions such as AskBankRange are dropped, since they change nothing. Of the rest, Now
        // counts as sent and other modes count as posted.
        for (const RecordedEvent& e : bench.events.Events())
            if (e.mode != cmcEvRec::Asked) out.push_back({e.code, e.mode == cmcEvRec::Now, e.b});
        return out;
    }
    indEnviron& Env() { return *bench.settings; }
    indViewState& View() { return bench.View(); }

    // gtest builds a new fixture for each TEST_F, so settings, view state, events and host
    // commands do not leak between tests. Within one test they accumulate, which is why the bodies
    // clear them between steps.
    CellBench bench;
};

TEST_F(MenuCells, RecentFileItems) {
    bench.host.last_folder = "/home/tech/radios";
    // An empty list: slot 0 shows disabled, the others are hidden too.
    EXPECT_EQ(State(Item(CL_Menu_File_Recent, 0)), kDisabled);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(State(Item(CL_Menu_File_Recent, i)), kHidden | kDisabled) << i;

    Env().RecentFiles.Append("/home/tech/radios/R&D fleet.kpd");
    Env().RecentFiles.Append("/mnt/usb/other.kpd");
    // The number in the caption is the index plus one, and the '&' before it marks the shortcut
    // key. A literal '&' must be doubled or the menu would take it for another shortcut mark:
    // "R&D" becomes "R&&D". Index 2 lies past the two entries, so it gets no caption and no
    // caption flag.
    struct Case {
        int index;
        uint32_t state;
        const char* caption;
    } cases[] = {
        {0, kCaption, "&1 R&&D fleet.kpd"},  // in the last folder: by name, '&' doubled
        {1, kCaption, "&2 /mnt/usb/other.kpd"},
        {2, kHidden | kDisabled, ""},
    };
    for (const Case& c : cases) {
        cmcCellObj& item = Item(CL_Menu_File_Recent, c.index);
        EXPECT_EQ(State(item), c.state) << c.index;
        EXPECT_EQ(item.GetCaption(), c.caption) << c.index;
    }

    // A click opens the entry by its full path; an empty slot opens nothing.
    Click(Item(CL_Menu_File_Recent, 0));
    Click(Item(CL_Menu_File_Recent, 2));
    // One list checks both clicks: a second entry would mean that slot 2 had opened something. The
    // path holds a single '&', so the doubling belongs to the caption and must not reach the file
    // name.
    EXPECT_EQ(bench.host.commands, (std::vector<std::string>{"OpenDocument /home/tech/radios/R&D fleet.kpd"}));
}

TEST_F(MenuCells, RadioStyleItemsFollowTheirSettings) {
    struct Case {
        int cell_id;
        int index;
        // A captureless lambda converts to this plain function pointer, so each row can name the
        // setting it writes.
        void (*set)(indEnviron&, int);
        int value;
        // Most rows compare the item's index with the setting, but the USB item works by range:
        // ComPort 4 leaves it unchecked, while 5 and 17 both check it. The two model items have
        // index 0 and differ by cell id, with ModelType 0 for Lmr and 1 for Pmr.
        bool checked;
    } cases[] = {
        {CL_Menu_View_FontSize, 100, [](indEnviron& e, int v) { e.FontSizePercentage = v; }, 100, true},
        {CL_Menu_View_FontSize, 80, [](indEnviron& e, int v) { e.FontSizePercentage = v; }, 100, false},
        {CL_Menu_View_Type, 3, [](indEnviron& e, int v) { e.ViewType = v; }, 3, true},
        {CL_Menu_View_Type, 0, [](indEnviron& e, int v) { e.ViewType = v; }, 3, false},
        {CL_Menu_Port_Com, 2, [](indEnviron& e, int v) { e.ComPort = v; }, 2, true},
        {CL_Menu_Port_Com, 1, [](indEnviron& e, int v) { e.ComPort = v; }, 2, false},
        {CL_Menu_Port_Usb, 0, [](indEnviron& e, int v) { e.ComPort = v; }, 4, false},
        {CL_Menu_Port_Usb, 0, [](indEnviron& e, int v) { e.ComPort = v; }, 5, true},
        {CL_Menu_Port_Usb, 0, [](indEnviron& e, int v) { e.ComPort = v; }, 17, true},
        {CL_Menu_Port_SpeedHigh, 2, [](indEnviron& e, int v) { e.ComSpeedHigh = v; }, 2, true},
        {CL_Menu_Port_SpeedHigh, 0, [](indEnviron& e, int v) { e.ComSpeedHigh = v; }, 2, false},
        {CL_Model_Lmr, 0, [](indEnviron& e, int v) { e.ModelType = v; }, 0, true},
        {CL_Model_Pmr, 0, [](indEnviron& e, int v) { e.ModelType = v; }, 0, false},
        {CL_Model_Pmr, 0, [](indEnviron& e, int v) { e.ModelType = v; }, 1, true},
        {CL_Menu_View_ToolBar, 0, [](indEnviron& e, int v) { e.ToolbarVisible = v; }, 1, true},
        {CL_Menu_View_ToolBar, 0, [](indEnviron& e, int v) { e.ToolbarVisible = v; }, 0, false},
        {CL_Menu_View_MchWin, 0, [](indEnviron& e, int v) { e.MchWinWanted = v; }, 1, true},
        {CL_Menu_View_HelpWin, 0, [](indEnviron& e, int v) { e.HelpPaneOn = v; }, 1, true},
        {CL_Menu_View_MemoWin, 0, [](indEnviron& e, int v) { e.MemoPaneOn = v; }, 0, false},
        {CL_Menu_View_Ad, 0, [](indEnviron& e, int v) { e.View.AdjustWindowOpen = v; }, 1, true},
    };
    for (const Case& c : cases) {
        // Settings carry over from row to row, so each row writes the value it depends on before
        // the refresh.
        c.set(Env(), c.value);
        // The comparison is exact, so an unchecked item must also be neither hidden nor disabled.
        EXPECT_EQ(State(Item(c.cell_id, c.index)), c.checked ? kChecked : 0u)
            << CellIdName(c.cell_id) << "[" << c.index << "] with " << c.value;
    }
    // Checked once after the whole loop: none of the refreshes may run a host command.
    EXPECT_TRUE(bench.host.commands.empty());
}

TEST_F(MenuCells, PrintCurrentIsDisabledOnlyWithoutPrintableSheetAndBelowBankOne) {
    bench.AddChannels(1, 1);
    struct Case {
        // Either condition is enough to enable the item. Bank 1 enables it without a printable
        // sheet, and a printable sheet enables it with bank 0 or no bank at all.
        bool printable;
        int bank;  // -1: no bank sheet answers
        bool disabled;
    } cases[] = {{false, -1, true}, {false, 0, true}, {false, 1, false}, {true, -1, false}, {true, 0, false}};
    for (const Case& c : cases) {
        bench.host.sheet_printable = c.printable;
        // The answer set by an earlier row stays in force until it is cleared. Without this, the
        // row {true, -1} would still see bank 1 from the row before it.
        if (c.bank < 0)
            bench.ClearAnswer(ev::AskBankRange);
        else
            bench.OpenBankSheet(c.bank);
        EXPECT_EQ(State(Item(CL_Menu_File_Print_Current)), c.disabled ? kDisabled : 0u) << c.printable << " " << c.bank;
    }
}

TEST_F(MenuCells, AdjustmentReadIsNeverDisabled) {
    cmcCellObj& item = Item(CL_Menu_Ad_Read);
    // The flag is set by hand and MenuRefresh is called directly, because State would clear the
    // flag itself and hide whether the item does so.
    item.SetFlag(kFlag2, true);
    bench.MenuRefresh(item);
    EXPECT_FALSE(item.Flag(kFlag2));
    // Starting from 0 proves that the 2 found afterwards was written by the click.
    bench.document.adjust.Mode = 0;
    Click(item);
    EXPECT_EQ(bench.document.adjust.Mode, 2);
    EXPECT_EQ(bench.host.commands, (std::vector<std::string>{"StartAdjustRead"}));
}

TEST_F(MenuCells, EachCommandReachesItsOperationOnEnterOnly) {
    // The Save row with a titled document expects this path in its command.
    bench.host.document_file_name = "/home/tech/radio.kpd";
    Env().ModelType = 1;
    struct Case {
        int cell_id;
        int index;
        // This decides what Save does: an untitled document goes to the Save As dialog, a titled
        // one is saved straight to its file name. SaveAs shows the dialog for a titled document
        // too.
        bool untitled;
        // The order counts. Exit must mark that it came from the menu before it closes the form,
        // and the view items close the main sheet before they reset column widths or rebuild the
        // tree.
        std::vector<std::string> commands;
    } cases[] = {
        {CL_Menu_File_New, 0, true, {"NewDocument"}},
        {CL_Menu_File_Open, 0, true, {"OpenDocumentDialog"}},
        {CL_Menu_File_Save, 0, true, {"SaveDocumentAsDialog"}},
        {CL_Menu_File_Save, 0, false, {"SaveDocument /home/tech/radio.kpd"}},
        {CL_Menu_File_SaveAs, 0, false, {"SaveDocumentAsDialog"}},
        {CL_Menu_File_AutoSave, 0, true, {"ShowAutoSaveList"}},
        {CL_Menu_File_Print_Current, 0, true, {"PrintCurrentSheet"}},
        {CL_Menu_File_Print_All, 0, true, {"PrintTreeSheets"}},
        {CL_Menu_File_Import_LangPack, 0, true, {"ImportCustomDisplay"}},
        {CL_Menu_File_Export_LangPack, 0, true, {"ExportCustomDisplay"}},
        {CL_Menu_File_Import_CallList, 0, true, {"ImportCallList"}},
        {CL_Menu_File_Export_CallList, 0, true, {"ExportCallList"}},
        {CL_Menu_File_Exit, 0, true, {"MarkExitFromMenu", "CloseMainForm"}},
        {CL_Menu_View_ToolBar, 0, true, {"ToggleToolBar"}},
        {CL_Menu_Port_Usb, 0, true, {"ShowComPortDialog 0"}},
        {CL_Menu_Port_ComList0, 0, true, {"ShowComPortDialog 0"}},
        {CL_Menu_Port_ComList1, 0, true, {"ShowComPortDialog 1"}},
        {CL_Menu_Port_ComList2, 0, true, {"ShowComPortDialog 2"}},
        {CL_Menu_Clone_Read, 0, true, {"StartCloneRead"}},
        {CL_Menu_Clone_Write, 0, true, {"StartCloneWrite"}},
        {CL_Menu_Clone_Info, 0, true, {"ReadCloneInfo"}},
        {CL_Model_Lmr, 0, true, {"ChangeModel 0 interactive"}},
        {CL_Model_Pmr, 0, true, {"ChangeModel 1 interactive"}},
        {CL_Menu_Model_Option, 0, true, {"ShowModelOptions 1"}},
        {CL_Menu_KeyLoad, 0, true, {"ShowKeyLoadWindow " + std::to_string(CL_Menu_KeyLoad)}},
        {CL_Menu_Lang, 0, true, {"ShowLanguageDialog " + std::to_string(CL_Menu_Lang)}},
        {CL_Menu_View_FontSize, 120, true, {"CloseMainSheet", "ResetColWidths"}},
        {CL_Menu_View_Type, 2, true, {"CloseMainSheet", "RebuildTree"}},
    };
    for (const Case& c : cases) {
        bench.host.untitled = c.untitled;
        cmcCellObj& item = Item(c.cell_id, c.index);
        bench.host.commands.clear();
        // The same cell code runs for refresh and click, told apart by Key. Running the refresh
        // first shows that Key 0 has no side effect on the host.
        State(item);
        EXPECT_TRUE(bench.host.commands.empty()) << CellIdName(c.cell_id) << " acted on a refresh";
        Click(item);
        EXPECT_EQ(bench.host.commands, c.commands) << CellIdName(c.cell_id);
    }
    // The settings the radio-style items write.
    EXPECT_EQ(Env().FontSizePercentage, 120);
    EXPECT_EQ(Env().ViewType, 2);
}

TEST_F(MenuCells, ExitStoresTheMemoBeforeTheFormCloses) {
    Click(Item(CL_Menu_File_Exit));
    const std::vector<RecordedEvent> memo = bench.events.EventsOf(ev::StoreMemo);
    ASSERT_EQ(memo.size(), 1u);
    // The memo must be sent, not posted. A posted event would be delivered by Tick, after the run
    // that already asked the form to close.
    EXPECT_EQ(memo[0].mode, cmcEvRec::Now);
    EXPECT_EQ(memo[0].text, "");
}

TEST_F(MenuCells, HelpContentsOpensTheHelpFileOfTheProgramFolder) {
    Click(Item(CL_Help_Contents));
    ASSERT_EQ(bench.host.commands.size(), 1u);
    const std::string& command = bench.host.commands[0];
    // rfind with position 0 is a starts-with test, and the slash requires an absolute path. The
    // program folder depends on the machine, so the full command is not compared.
    EXPECT_EQ(command.rfind("ShowHelpContents /", 0), 0u) << command;
    EXPECT_NE(command.find(cmcGLang::ProgramFolder()), std::string::npos) << command;
}

TEST_F(MenuCells, PortAndSpeedItemsWriteTheirSettings) {
    Click(Item(CL_Menu_Port_Com, 3));
    EXPECT_EQ(Env().ComPort, 3);
    // Changing the port refreshes the menus at once, while changing the speed below raises no
    // event.
    EXPECT_EQ(Events(), (std::vector<Ev>{{ev::RefreshMenus, true, 0}}));
    bench.events.Clear();
    Click(Item(CL_Menu_Port_SpeedHigh, 0));
    EXPECT_EQ(Env().ComSpeedHigh, 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(MenuCells, MemoryChannelWindowTwice) {
    cmcCellObj& item = Item(CL_Menu_View_MchWin);
    Env().MchWinWanted = 0;
    View().MchSheetShown = 1;
    Click(item);
    // Opening takes four steps: refresh the menus, repaint, create the window with b=0, then show
    // it docked with b=1. The last step depends on MchSheetShown.
    EXPECT_EQ(Events(), (std::vector<Ev>{{ev::RefreshMenus, true, 0},
                                         {ev::RepaintAll, false, 0},
                                         {ev::MchWindowCommand, false, 0},
                                         {ev::DockedMchCommand, false, 1}}));
    EXPECT_EQ(Env().MchWinWanted, 1);
    EXPECT_EQ(View().MchWinOpen, 1);
    EXPECT_EQ(State(item), kChecked);

    bench.events.Clear();
    Click(item);
    // The first click left MchWinWanted at 1, so this one takes the closing branch. The same
    // MchWindowCommand now carries b=1, and there is neither a repaint nor a docking event.
    EXPECT_EQ(Events(), (std::vector<Ev>{{ev::RefreshMenus, true, 0}, {ev::MchWindowCommand, false, 1}}));
    EXPECT_EQ(Env().MchWinWanted, 0);
    EXPECT_EQ(View().MchWinOpen, 0);
    EXPECT_EQ(State(item), 0u);

    // Without the memory-channel sheet on show the window is created but not shown.
    bench.events.Clear();
    View().MchSheetShown = 0;
    Click(item);
    EXPECT_EQ(Events(), (std::vector<Ev>{{ev::RefreshMenus, true, 0},
                                         {ev::RepaintAll, false, 0},
                                         {ev::MchWindowCommand, false, 0}}));
}

TEST_F(MenuCells, HelpAndMemoPanes) {
    struct Case {
        int cell_id;
        // Pointers to members let one body drive both panes, which follow the same sequence with
        // different fields and event codes.
        int32_t indEnviron::*on;
        int32_t indViewState::*created;
        int32_t indViewState::*docked;
        // The docking event differs in its argument: 4 for the help pane, 1 for the memo pane.
        int open_code, dock_code, dock_b, close_code;
    } cases[] = {
        {CL_Menu_View_HelpWin, &indEnviron::HelpPaneOn, &indViewState::HelpPaneCreated, &indViewState::HelpPaneDocked,
         ev::HelpPaneCommand, ev::HelpPaneMode, 4, ev::CloseHelpPane},
        {CL_Menu_View_MemoWin, &indEnviron::MemoPaneOn, &indViewState::MemoPaneCreated, &indViewState::MemoPaneDocked,
         ev::MemoPaneCommand, ev::MemoTextCommand, 1, ev::CloseMemoPane},
    };
    for (const Case& c : cases) {
        const char* name = CellIdName(c.cell_id).data();
        cmcCellObj& item = Item(c.cell_id);
        Env().*c.on = 0;
        View().*c.created = 0;
        View().*c.docked = 1;
        bench.events.Clear();
        Click(item);  // no pane yet, docked: create, then dock
        EXPECT_EQ(Events(), (std::vector<Ev>{{c.open_code, false, 0}, {c.dock_code, false, c.dock_b}})) << name;
        EXPECT_EQ(Env().*c.on, 1) << name;
        EXPECT_EQ(View().*c.created, 1) << name;
        EXPECT_EQ(State(item), kChecked) << name;

        bench.events.Clear();
        Click(item);  // off: the pane closes
        // Opening posts its events, but closing sends a single one, so the pane is told to close
        // before the click's run ends.
        const std::vector<Ev> closed = Events();
        ASSERT_EQ(closed.size(), 1u) << name;
        EXPECT_EQ(closed[0], (Ev{c.close_code, true, 0})) << name;
        EXPECT_EQ(bench.events.Events()[0].text, "") << name;
        EXPECT_EQ(Env().*c.on, 0) << name;
        EXPECT_EQ(State(item), 0u) << name;

        // With a pane that exists and floats: nothing to create or dock.
        QWidget pane;
        // A non-null pointer is what counts as an existing pane here, so a bare widget is enough.
        if (c.cell_id == CL_Menu_View_HelpWin)
            View().HelpPane = &pane;
        else
            View().MemoPane = &pane;
        View().*c.docked = 0;
        bench.events.Clear();
        Click(item);
        EXPECT_TRUE(Events().empty()) << name;
        EXPECT_EQ(Env().*c.on, 1) << name;
    }
}

TEST_F(MenuCells, FontSizeRebuildsTheOpenWindows) {
    QWidget mch, help;
    View().AdjustWindowOpen = 1;
    View().MchWindowForm = &mch;
    View().MchSheetShown = 1;
    View().HelpPane = &help;
    Click(Item(CL_Menu_View_FontSize, 150));
    // The three rebuilds are sent and finish during the click. The docked window command is
    // posted, so it arrives once they are done.
    EXPECT_EQ(Events(), (std::vector<Ev>{{ev::RebuildAdjustSheet, true, 0},
                                         {ev::RebuildMchSheet, true, 0},
                                         {ev::ApplyHelpZoom, true, 0},
                                         {ev::DockedMchCommand, false, 0}}));
    // Nothing open: only the sheet closes.
    View().AdjustWindowOpen = 0;
    // MchSheetShown stays 1 in this half, yet no DockedMchCommand is expected. The font-size item
    // therefore needs the window form itself, not just the sheet on show.
    View().MchWindowForm = nullptr;
    View().HelpPane = nullptr;
    bench.events.Clear();
    Click(Item(CL_Menu_View_FontSize, 80));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Env().FontSizePercentage, 80);
}

TEST_F(MenuCells, ViewTypeReshowsTheDockedMemoryChannelWindow) {
    View().MchWinOpen = 1;
    View().MchSheetShown = 1;
    Click(Item(CL_Menu_View_Type, 4));
    // With b=0, unlike the b=1 used when the window is first opened from its menu item. Taking
    // away MchSheetShown alone is enough to drop the event.
    EXPECT_EQ(Events(), (std::vector<Ev>{{ev::DockedMchCommand, false, 0}}));
    bench.events.Clear();
    View().MchSheetShown = 0;
    Click(Item(CL_Menu_View_Type, 1));
    EXPECT_TRUE(Events().empty());
}

TEST_F(MenuCells, AdjustmentWindowItems) {
    Click(Item(CL_Menu_View_Ad_Update));  // closed: opens it as the View item does
    EXPECT_EQ(Events(), (std::vector<Ev>{{ev::RefreshMenus, true, 0}, {ev::OpenAdjustWindow, false, 0}}));
    // This flag is what makes the second click on the same item send values instead of opening the
    // window again.
    EXPECT_EQ(View().AdjustWindowOpen, 1);
    EXPECT_TRUE(bench.host.commands.empty());
    bench.events.Clear();
    Click(Item(CL_Menu_View_Ad_Update));  // open: sends the values
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(bench.host.commands, (std::vector<std::string>{"SendAdjustValues"}));
}

TEST_F(MenuCells, EditTopAsksForItsSubItemsOnEveryCallWhileTheMenuHasIt) {
    cmcCellObj& item = Item(CL_Menu_Edit_Top);
    State(item);  // the menu has no such item
    Click(item);
    EXPECT_TRUE(bench.events.EventsOf(ev::BuildMenuItems).empty());

    // The value set here must come back in the BuildMenuItems event, next to the id of the item
    // that asked.
    bench.host.main_menu = 0x5150;
    bench.host.edit_top_sub_items = 0;
    State(item);
    bench.Tick();
    std::vector<RecordedEvent> built = bench.events.EventsOf(ev::BuildMenuItems);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0], (RecordedEvent{ev::BuildMenuItems, cmcEvRec::Queued, 0x5150, CL_Menu_Edit_Top, "GI_PMenu_NoItem"}));
    Click(item);
    // Events are not cleared in between, so the count is one from the refresh and one from the
    // click.
    EXPECT_EQ(bench.events.EventsOf(ev::BuildMenuItems).size(), 2u);
    EXPECT_EQ(State(item), 0u);
}

TEST_F(MenuCells, HelpPopupCommand) {
    QWidget pane;
    cmcCellObj& item = Item(CL_Help_Popup);
    struct Case {
        // The item is disabled when the pane is visible, docked or not, and also when there is no
        // pane and docking is off. A hidden docked pane, or a missing one that would be docked,
        // leaves it enabled.
        bool pane;
        bool shown;
        int docked;
        bool disabled;
    } cases[] = {
        {false, false, 0, true}, {false, false, 1, false}, {true, false, 1, false}, {true, true, 1, true}, {true, true, 0, true},
    };
    for (const Case& c : cases) {
        View().HelpPane = c.pane ? &pane : nullptr;
        pane.setVisible(c.shown);
        View().HelpPaneDocked = c.docked;
        EXPECT_EQ(State(item), c.disabled ? kDisabled : 0u) << c.pane << c.shown << c.docked;
    }

    // Pop-up mode: topic 1 of the help file.
    View().HelpPopupMode = 1;
    Click(item);
    ASSERT_EQ(bench.host.help_popups.size(), 1u);
    EXPECT_EQ(bench.host.help_popups[0].topic, 1);
    EXPECT_TRUE(Events().empty());

    // Pane mode: created when missing, docked and shown.
    View().HelpPopupMode = 0;
    // The loop ended with the pointer set to the local widget. It is reset so that the command has
    // to create a pane.
    View().HelpPane = nullptr;
    View().HelpPaneDocked = 1;
    Env().HelpPaneOn = 0;
    Click(item);
    // The mode event carries 2 here, whereas the View menu item docks the same pane with 4.
    EXPECT_EQ(Events(), (std::vector<Ev>{{ev::HelpPaneCommand, false, 0}, {ev::HelpPaneMode, false, 2}}));
    EXPECT_EQ(View().HelpPaneCreated, 1);
    EXPECT_EQ(Env().HelpPaneOn, 1);
    // Still the one pop-up from the first half, so pane mode opened none.
    EXPECT_EQ(bench.host.help_popups.size(), 1u);
}

TEST_F(MenuCells, AboutPostsTheAboutBox) {
    Click(Item(CL_Help_About));
    // Posted, so the box opens only after the click's own run has returned.
    EXPECT_EQ(Events(), (std::vector<Ev>{{ev::ShowAbout, false, 0}}));
}

TEST_F(MenuCells, CallSheetOpensTheSheetOfItsName) {
    // The sheet name is the text between "CallSheet:" and the closing parenthesis, commas
    // included. It reaches ShowSheet unchanged.
    cmcCellObj& named = bench.Parse("Banks{(%CT_Null.CallSheet:[St_Bank]GI_Sheet_BankOpLtr,Bank 1,0,0)}");
    State(named);
    EXPECT_TRUE(bench.host.commands.empty());
    Click(named);
    // The order is part of the check: the memo repost is marked before the sheet is shown, and the
    // pending pane layout is restored after it.
    EXPECT_EQ(bench.host.commands, (std::vector<std::string>{"MarkMemoRepost", "ShowSheet [St_Bank]GI_Sheet_BankOpLtr,Bank 1,0,0",
                                                             "RestorePendingPaneLayout"}));
    // No name, or a call-list message on show: nothing.
    bench.host.commands.clear();
    Click(Item(CallSheet));
    // Set after the nameless click, so that click does nothing for lack of a name alone. The
    // second one has a name and is stopped by this flag.
    View().CallListMessageShown = 1;
    Click(named);
    EXPECT_TRUE(bench.host.commands.empty());
}

TEST_F(MenuCells, MenuIconShowsNotApplicable) {
    cmcCellObj& cell = bench.Parse("{(%CT_MenuOp.CL_Menu_Icon[0])}");
    const CellCall drawn = bench.Draw(cell);
    EXPECT_EQ(drawn.text, "---");
    EXPECT_EQ(drawn.font_color, clSilver);
    // Enter on the cell must return 0, as it has no command to run.
    EXPECT_EQ(bench.Key(cell, kKeyEnter).result, 0);
}

}  // namespace
