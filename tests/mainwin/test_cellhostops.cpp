// The operations of the cells' host that the menu and cell commands call, answered by the
// main controller through the real main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <type_traits>

#include "cells/cellhost.h"
#include "cells/cellvocab.h"
#include "common/indEnviron.h"
#include "sheets/cuiMenu.h"
#include "tests/mainwin/mainrig.h"

namespace {

// Whether the controller declares the operation itself: a member pointer taken through the
// controller names the class that declares it, so one still named by the host is the default.
#define PQ_CONTROLLER_DECLARES(op) (!std::is_same_v<decltype(&indMain::op), decltype(&CellHost::op)>)

// The host operations the menus and cell commands call, each answered by the controller.
TEST(CellHostOps, ControllerAnswersTheCommandsOperations) {
    struct Op {
        const char* name;
        bool declared;
    } ops[] = {
        {"IsCurrentSheetPrintable", PQ_CONTROLLER_DECLARES(IsCurrentSheetPrintable)},
        {"PrintCurrentSheet", PQ_CONTROLLER_DECLARES(PrintCurrentSheet)},
        {"PrintTreeSheets", PQ_CONTROLLER_DECLARES(PrintTreeSheets)},
        {"MarkExitFromMenu", PQ_CONTROLLER_DECLARES(MarkExitFromMenu)},
        {"CloseMainForm", PQ_CONTROLLER_DECLARES(CloseMainForm)},
        {"MainMenuIdentity", PQ_CONTROLLER_DECLARES(MainMenuIdentity)},
        {"EditTopSubItemCount", PQ_CONTROLLER_DECLARES(EditTopSubItemCount)},
        {"MarkMemoRepost", PQ_CONTROLLER_DECLARES(MarkMemoRepost)},
        {"RestorePendingPaneLayout", PQ_CONTROLLER_DECLARES(RestorePendingPaneLayout)},
        {"ShowRingerWindow", PQ_CONTROLLER_DECLARES(ShowRingerWindow)},
        {"ShowSheet", PQ_CONTROLLER_DECLARES(ShowSheet)},
        {"ToggleToolBar", PQ_CONTROLLER_DECLARES(ToggleToolBar)},
        {"ShowKeyLoadWindow", PQ_CONTROLLER_DECLARES(ShowKeyLoadWindow)},
        {"ShowLanguageDialog", PQ_CONTROLLER_DECLARES(ShowLanguageDialog)},
        {"ShowModelOptions", PQ_CONTROLLER_DECLARES(ShowModelOptions)},
    };
    for (const Op& op : ops) EXPECT_TRUE(op.declared) << op.name;
}

#undef PQ_CONTROLLER_DECLARES

struct OpsRig : MainRig {
    OpsRig() {
        MakeForm();
        Show();
    }
    QAction* Item(int cell_id) { return Main().Menu->FindItemByCell(nullptr, cell_id); }
    bool PrintEnabled() {
        QAction* item = Item(cells::CL_Menu_File_Print_Current);
        EXPECT_NE(item, nullptr);
        Main().Menu->RefreshItems(nullptr);
        return item && item->isEnabled();
    }
};

// "Print this sheet..." follows whether the page on show prints.
TEST(CellHostOps, PrintThisSheetIsEnabledOnPrintablePages) {
    OpsRig rig;
    indMain& main = rig.Main();
    main.ShowSheet("GI_Sheet_TreeTop");  // a page that does not print
    rig.Settle();
    ASSERT_NE(main.CurrentSheet, nullptr);
    EXPECT_FALSE(main.IsCurrentSheetPrintable());
    EXPECT_FALSE(rig.PrintEnabled());
    main.ShowSheet("[St_Bank]GI_Sheet_BankOp,Bank 0");
    rig.Settle();
    ASSERT_NE(main.CurrentSheet, nullptr);
    EXPECT_TRUE(main.IsCurrentSheetPrintable());
    EXPECT_TRUE(rig.PrintEnabled());
    main.CloseSheet();
    EXPECT_FALSE(main.IsCurrentSheetPrintable());
}

// The marks and the Edit item's count.
TEST(CellHostOps, MarksAndTheEditItemsCount) {
    OpsRig rig;
    indMain& main = rig.Main();
    QAction* edit = rig.Item(cells::CL_Menu_Edit_Top);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(main.EditTopSubItemCount(), edit->menu() ? static_cast<int>(edit->menu()->actions().size()) : 0);
    rig.Settings().View.MemoForceRefresh = 0;
    main.MarkMemoRepost();
    EXPECT_EQ(rig.Settings().View.MemoForceRefresh, 1);
    EXPECT_EQ(main.ExitFromMenu, 0);
    main.MarkExitFromMenu();
    EXPECT_EQ(main.ExitFromMenu, 1);
}

}  // namespace
