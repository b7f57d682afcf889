// Sheet hosting in the main window: remembered positions, pane wishes, the tree's change rule,
// the warning countdown and the fixed check cells, the close query, and Alt in a cell's editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "cells/cellvocab.h"
#include "common/clock.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "platform/popupform.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiSheet.h"
#include "sheets/cuiToolBar.h"
#include "tests/mainwin/mainrig.h"

namespace {

// A controller that counts the warning checks and records the check cells it evaluates.
class CountingMain : public indMain {
public:
    using indMain::indMain;
    // Counts first, then hands on to the real check, so a test sees how often the check runs while
    // its results stay the same.
    void CheckWarnings(int* errors, int* warnings) override {
        ++checks;
        indMain::CheckWarnings(errors, warnings);
    }
    // Notes the cell's text before the base evaluates it, so the list keeps the order of
    // evaluation.
    void EvaluateCheckCell(cmcCellObj& cell, const std::string& text, int index, std::vector<std::string>& errors,
                           std::vector<std::string>& warnings, int* error_count, int* warning_count) override {
        evaluated.push_back(text);
        indMain::EvaluateCheckCell(cell, text, index, errors, warnings, error_count, warning_count);
    }
    // Creating the form may already run checks, so a test zeroes this before the part it measures.
    int checks = 0;
    std::vector<std::string> evaluated;
};

// Passed to MainRig as its controller factory; only a rig built with it may have Main() cast to
// CountingMain.
std::unique_ptr<indMain> MakeCounting(const std::string& folder) { return std::make_unique<CountingMain>(folder); }

// Two sheets of selectable cells in a copy of the data files.
constexpr const char* kSheetA = "GI_Sheet_TestA";
constexpr const char* kSheetB = "GI_Sheet_TestB";

// Returns text-table lines: a '#' line opens a key and the lines after it are its entries. Each
// sheet takes 13 lines (three keys, two single entries, eight rows), 26 in all.
std::vector<std::string> TestSheets() {
    std::vector<std::string> lines;
    for (const char* key : {kSheetA, kSheetB}) {
        lines.push_back(std::string("#") + key + "_Style");
        lines.push_back("(NoPrint)");
        lines.push_back(std::string("#") + key + "_BasicCell");
        lines.push_back("{<}");
        lines.push_back(std::string("#") + key + "_Cells");
        // Gives the rows "A0{S}|B{S}" to "A7{S}|B{S}", enough that the last row differs clearly
        // from the first.
        for (int r = 0; r < 8; ++r) lines.push_back("A" + std::to_string(r) + "{S}|B{S}");
    }
    return lines;
}

// The rig on the data files with the two test sheets.
struct SheetRig {
    SheetRig() : rig(DataWithExtraTexts(data, TestSheets())) {
        rig.MakeForm();
        rig.Show();
    }
    // Must stay declared before the rig: members are initialised in this order, and the rig's
    // constructor argument already uses the folder. The folder is also removed only after the rig
    // is gone.
    QTemporaryDir data;
    MainRig rig;
};

TEST(Sheets, PositionsAreRememberedPerKey) {
    SheetRig sheets;
    MainRig& rig = sheets.rig;
    indMain& main = rig.Main();
    main.ShowSheet(kSheetA);
    rig.Settle();
    cuiGrid* grid = main.CurrentSheet->Grid();
    ASSERT_GT(grid->RowCount(), 3);
    // The last row, so that a sheet simply reopened at its top cannot pass for a restored one.
    const int row = grid->RowCount() - 1;
    grid->SetRow(row);
    const int col = grid->Col();
    // Opening B closes A, which is what stores A's position; showing A again then has to restore
    // it.
    main.ShowSheet(kSheetB);
    main.ShowSheet(kSheetA);
    rig.Settle();
    EXPECT_EQ(main.CurrentSheet->Grid()->Row(), row);
    EXPECT_EQ(main.CurrentSheet->Grid()->Col(), col);
    // A second round over the same keys: closing A again must replace its record, not add another.
    main.ShowSheet(kSheetB);
    main.ShowSheet(kSheetA);
    main.ShowSheet(kSheetB);
    int records_a = 0;
    for (const SheetPositionRecord& r : main.SheetPositions) records_a += r.key == kSheetA;
    EXPECT_EQ(records_a, 1);
    // A was the last sheet closed, when B was shown, so its record stands first: the newest leads.
    EXPECT_EQ(main.SheetPositions.front().key, kSheetA);
    int c = -1, r = -1, left = -1, top = -1;
    EXPECT_TRUE(main.FindSheetPosition(kSheetA, &c, &r, &left, &top));
    EXPECT_EQ(r, row);
    EXPECT_FALSE(main.FindSheetPosition("GI_Sheet_None", &c, &r, &left, &top));
    // The variables still hold the values of the successful lookup, with r at least 3, so the sum
    // is 0 only if the failed lookup overwrites them with zeros.
    EXPECT_EQ(c + r + left + top, 0);
}

TEST(Sheets, AHiddenGridLeavesNoRecord) {
    SheetRig sheets;
    MainRig& rig = sheets.rig;
    indMain& main = rig.Main();
    main.ShowSheet(kSheetA);
    // Showing A closed whatever sheet the start-up showed (when its tick has run): only the
    // close of the hidden A counts here.
    main.SheetPositions.clear();
    // Hides the pane, not the grid itself: a widget inside a hidden parent is not visible either.
    main.UpperPanel->hide();
    main.CloseSheet();
    EXPECT_TRUE(main.SheetPositions.empty());
}

TEST(Sheets, ReopenWithoutATreeShowsTheNewestRecordsSheet) {
    SheetRig sheets;
    MainRig& rig = sheets.rig;
    indMain& main = rig.Main();
    // The ",P1" part checks that the record keeps the whole sheet specification, not just the key.
    main.ShowSheet(std::string(kSheetA) + ",P1");
    main.CloseSheet();
    // With no tree there is no selected node to take the sheet from, so reopening has to fall back
    // on the position records.
    main.Tree.reset();
    main.ReopenSheet();
    EXPECT_EQ(rig.SheetSpec(), std::string(kSheetA) + ",P1");
}

TEST(Sheets, PaneLessKeys) {
    const char* keys[] = {"GI_Sheet_TopPage",        "GI_Sheet_Memory_CH_Top",   "GI_Sheet_TreeTop",
                          "GI_Sheet_TopPage_ADJ",    "GI_Sheet_Trunk_Top",       "GI_Sheet_Trunk_ChId_Top",
                          "GI_Sheet_Trunk_AA_Top",   "GI_Sheet_Trunk_SHunt_Top", "GI_Sheet_Trunk_Phone_Top",
                          "GI_Sheet_Mode3_TrunkTop", "GI_Sheet_Mode3_SystemExpert_Top", "GI_Sheet_Maker",
                          "GI_Sheet_Menu_Top"};
    for (const char* key : keys) EXPECT_TRUE(IsPaneLessSheetKey(key)) << key;
    // The match is exact and case-sensitive: one letter more, lower case, an ordinary sheet and
    // the empty key all fail.
    for (const char* key : {"GI_Sheet_TopPagex", "gi_sheet_toppage", "GI_Sheet_CallList", ""})
        EXPECT_FALSE(IsPaneLessSheetKey(key)) << key;

    SheetRig sheets;
    MainRig& rig = sheets.rig;
    rig.Main().ShowSheet("GI_Sheet_Memory_CH_Top");
    EXPECT_EQ(rig.Settings().View.SidePanesAllowed, 0);
    rig.Main().ShowSheet(kSheetB);
    EXPECT_EQ(rig.Settings().View.SidePanesAllowed, 1);
    EXPECT_EQ(rig.Settings().View.MchSheetShown, 0);
    // The same sheet as before, now with a bracketed prefix and a bank suffix, so the flag's
    // change comes from the form of the specification and not from the sheet.
    rig.Main().ShowSheet(std::string("[St_ChBank]") + kSheetB + ",Bank 0");
    EXPECT_EQ(rig.Settings().View.MchSheetShown, 1);
}

TEST(Sheets, SameSheetNodeDoesNotReopenButTheTreeTopAlways) {
    MainRig rig;
    rig.MakeForm();
    rig.Show();
    indMain& main = rig.Main();
    main.OnTreeChange();
    // Kept only to compare addresses: a second change on the same node must leave this very sheet
    // open.
    const cuiSheet* first = main.CurrentSheet.get();
    ASSERT_NE(first, nullptr);
    main.OnTreeChange();
    EXPECT_EQ(main.CurrentSheet.get(), first);
    QTreeWidgetItem* top = main.Tree->FindNodeByName("GI_Sheet_TreeTop");
    ASSERT_NE(top, nullptr);
    rig.Select(top);
    const cuiSheet* tree_top = main.CurrentSheet.get();
    EXPECT_EQ(rig.SheetSpec(), "GI_Sheet_TreeTop");
    main.OnTreeChange();
    EXPECT_NE(main.CurrentSheet.get(), tree_top);
    EXPECT_EQ(rig.SheetSpec(), "GI_Sheet_TreeTop");
}

TEST(Sheets, TenEditsRunOneWarningCheck) {
    ManualClock clock;
    // Installed before the rig exists and put back after the inner block has destroyed it, so the
    // controller never runs on a clock that is gone.
    Clock* previous = SetClock(&clock);
    {
        MainRig rig({}, &MakeCounting);
        rig.MakeForm();
        auto& main = static_cast<CountingMain&>(rig.Main());
        int event23 = 0;
        // Captures nothing, so it can serve as a plain callback; the counter travels through the
        // pointer. Removal passes the same function and pointer as registration.
        auto count = [](void* n, const cmcEvRec& e) {
            if (e.code == ev::RefreshEepromDebug) ++*static_cast<int*>(n);
        };
        TheEvMan().AddListener(count, &event23);
        main.checks = 0;
        // Each edit restarts the countdown. Edits fall at 0, 100, ... 900 ms and each tick comes
        // 100 ms after the latest edit, so none of the ten finds it run out, though 1000 ms have
        // passed since the first.
        for (int i = 0; i < 10; ++i) {
            main.ScheduleWarningCheck();
            clock.Advance(100);
            main.OnTaskTick();
        }
        EXPECT_EQ(main.checks, 0);
        clock.Advance(100);  // 200 ms after the last edit
        main.OnTaskTick();
        EXPECT_EQ(main.checks, 0);
        // Now 1200 ms on the clock, 300 ms after the last edit: the countdown ends between 200 and
        // 300 ms.
        clock.Advance(100);
        main.OnTaskTick();
        EXPECT_EQ(main.checks, 1);
        // Gives the event manager its turn before the count is read; one check must announce
        // itself once.
        TheEvMan().Tick();
        EXPECT_EQ(event23, 1);
        // The countdown is spent after one check: a full second without edits starts no other.
        clock.Advance(1000);
        main.OnTaskTick();
        EXPECT_EQ(main.checks, 1);
        // The listener holds the address of a local variable, so it must go before that variable
        // does.
        TheEvMan().RemoveListener(count, &event23);
    }
    SetClock(previous);
}

TEST(Sheets, FixedCheckCellsFollowTrunkAccess) {
    MainRig rig({}, &MakeCounting);
    rig.MakeForm();
    auto& main = static_cast<CountingMain&>(rig.Main());
    // The shipped list's lines come first, then the channel check of each bank.
    size_t listed = 0;
    while (LookupText("GI_WarningCheckList", static_cast<int>(listed)).rfind('#', 0) != 0) ++listed;
    // Both values run on one controller, which shows that the access flag is read at each check.
    for (int access : {0, 1}) {
        main.TrunkAccess = access;
        main.evaluated.clear();
        // Null is allowed for both totals; here only the recorded cells matter.
        main.CheckWarnings(nullptr, nullptr);
        // After the listed lines come eight bank checks, then one trunk cell without access (8 + 1
        // = 9) or three with it (8 + 3 = 11).
        ASSERT_EQ(main.evaluated.size(), listed + (access ? 11u : 9u));
        EXPECT_EQ(main.evaluated[listed], "{(%CL_Check_Mch:[St_ChBank]GI_Sheet_Mch_Lmr,Bank 0)}");
        EXPECT_EQ(main.evaluated[listed + 7], "{(%CL_Check_Mch:[St_ChBank]GI_Sheet_Mch_Lmr,Bank 7)}");
        EXPECT_EQ(main.evaluated[listed + 8], access ? "{(%CL_Check_Trunk_AA:[St_AA]GI_Sheet_Trunk_AA,AA 0)}"
                                            : "{(%CL_Check_Trunk_Top:GI_Sheet_Trunk_Top)}");
    }
    // Without a tree the check evaluates nothing, not even the listed lines.
    main.Tree.reset();
    main.evaluated.clear();
    main.CheckWarnings(nullptr, nullptr);
    EXPECT_TRUE(main.evaluated.empty());
}

TEST(Sheets, CloseIsRefusedWhileTheFormIsDisabled) {
    MainRig rig;
    rig.MakeForm();
    rig.Show();
    rig.form->setEnabled(false);
    EXPECT_FALSE(rig.form->close());
    EXPECT_TRUE(rig.form->isVisible());
    // The refusal has to come before any teardown: the tree must still be there for the window
    // that stays open.
    EXPECT_NE(rig.Main().Tree, nullptr);
    rig.form->setEnabled(true);
    EXPECT_TRUE(rig.form->close());
    // An accepted close releases the tree and sheet and clears the controller's form pointer,
    // although the rig still owns the form object.
    EXPECT_EQ(rig.Main().Tree, nullptr);
    EXPECT_EQ(rig.Main().CurrentSheet, nullptr);
    EXPECT_EQ(rig.Main().MainForm, nullptr);
}

TEST(Sheets, MaximisedWindowStoresItsNormalBounds) {
    MainRig rig;
    rig.MakeForm();
    rig.form->setGeometry(40, 50, 600, 450);
    rig.Show();
    // Read after showing, since the window system may adjust the requested geometry. Size is
    // compared with the client area, position with the frame.
    const QRect normal = rig.form->geometry();
    const QPoint frame = rig.form->frameGeometry().topLeft();  // the position is the frame's
    rig.form->showMaximized();
    rig.Settle();
    ASSERT_TRUE(rig.form->close());
    EXPECT_EQ(rig.Settings().MainLeft, frame.x());
    EXPECT_EQ(rig.Settings().MainTop, frame.y());
    EXPECT_EQ(rig.Settings().MainWidth, normal.width());
    EXPECT_EQ(rig.Settings().MainHeight, normal.height());
}

// The window opens where it was closed: the start places the frame at the stored position and
// the close stores the frame's position again (not the client's, which lies below the title).
// The frame lies wholly on the 800x600 screen, so the start has nothing to correct.
TEST(Sheets, WindowKeepsItsPlaceFromStartToStart) {
    // Settings are filled in before the form is made. 100 + 600 = 700 and 120 + 400 = 520 leave
    // 100 and 80 pixels for the frame on the 800x600 screen.
    MainRig rig({}, {}, [](indEnviron& env) {
        env.MainLeft = 100;
        env.MainTop = 120;
        env.MainWidth = 600;
        env.MainHeight = 400;
    });
    rig.MakeForm();
    rig.Show();
    ASSERT_TRUE(rig.form->close());
    EXPECT_EQ(rig.Settings().MainLeft, 100);
    EXPECT_EQ(rig.Settings().MainTop, 120);
    EXPECT_EQ(rig.Settings().MainWidth, 600);
    EXPECT_EQ(rig.Settings().MainHeight, 400);
}

TEST(Sheets, ToolBarSwitch) {
    MainRig rig({}, {}, [](indEnviron& s) { s.ToolbarVisible = 0; });
    rig.MakeForm();
    rig.Show();
    QWidget* bar = rig.Main().ToolBar->Control();
    EXPECT_FALSE(bar->isVisible());
    rig.Main().ToggleToolBar();
    EXPECT_TRUE(bar->isVisible());
    // The switch writes the setting at once, without waiting for the window to close.
    EXPECT_EQ(rig.Settings().ToolbarVisible, 1);
}

}  // namespace

// Alt with a letter types nothing into a cell's editor: the grid's in-place editor (a call-list
// ID typed into) and a pop-up editor's text box (a bank's name); the letter alone types.
// A key pressed and released on `widget` as the window system delivers it.
void PressKey(QWidget* widget, Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // sendEvent delivers directly and returns when handled, so the events can live on the stack
    // and keyboard focus does not decide who gets them.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(widget, &release);
}

TEST(Sheets, AltWithALetterTypesNothingIntoACellsEditor) {
    MainRig rig;
    rig.MakeForm();
    rig.Show();
    // Opens a sheet by selecting its tree node, as a user would; null when the tree has no such
    // node.
    auto open = [&](const std::string& spec) -> cuiSheet* {
        QTreeWidgetItem* node = rig.Main().Tree->FindNodeByName(spec);
        if (!node) return nullptr;
        rig.Select(node);
        rig.Deliver();
        return rig.Main().CurrentSheet.get();
    };
    // Places the cursor on the first cell with this id, searching row by row below the fixed rows;
    // false when the sheet has none.
    auto place_at = [](cuiSheet* sheet, int cell_id) {
        for (int r = sheet->Grid()->FixedRows(); r < sheet->Grid()->RowCount(); ++r)
            for (int c = 0; c < sheet->Grid()->ColCount(); ++c)
                if (sheet->GetCellAt(c, r).CellId == cell_id) {
                    sheet->PlaceCursor(c, r);
                    return true;
                }
        return false;
    };

    cuiSheet* list = open("GI_Sheet_CallList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(place_at(list, cells::CL_CallList_NXDN_Id_Conv));
    // A character typed on the grid opens the in-place editor and becomes its first text.
    PressKey(list->Grid(), Qt::Key_1, "1");
    QPlainTextEdit* in_place = list->Editor();
    ASSERT_TRUE(in_place && in_place->isVisible());
    // The event carries the text "q" as well, so the editor has to drop it because of the
    // modifier.
    PressKey(in_place, Qt::Key_Q, "q", Qt::AltModifier);
    EXPECT_EQ(in_place->toPlainText(), "1");
    // The counter-check: the editor still accepts plain keys after the Alt key press.
    PressKey(in_place, Qt::Key_2, "2");
    EXPECT_EQ(in_place->toPlainText(), "12");
    PressKey(in_place, Qt::Key_Escape, "");

    cuiSheet* banks = open("[St_Bank]GI_Sheet_BankOp,Bank 0");
    ASSERT_NE(banks, nullptr);
    ASSERT_TRUE(place_at(banks, cells::CL_Mch_BankText));
    PressKey(banks->Grid(), Qt::Key_Return, "\r");
    QLineEdit* box = nullptr;
    // The pop-up is a window of its own, not a child of the grid, so it is looked for among the
    // top-level windows.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TPopupForm*>(top); form && form->isVisible()) box = form->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr) << "the name's editor";
    // The bank's name comes from the data files, so the test compares with what was there instead
    // of a fixed text.
    const QString before = box->text();
    PressKey(box, Qt::Key_E, "e", Qt::AltModifier);
    EXPECT_EQ(box->text(), before);
    PressKey(box, Qt::Key_E, "e");
    EXPECT_NE(box->text(), before);
    PressKey(box, Qt::Key_Escape, "");
}
