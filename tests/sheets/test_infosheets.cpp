// The shipped clone-information, language and auto-save list sheets with the real cell
// engine, and a menu of command cells refreshed by the engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <cstring>

#include "cells/cellengine.h"
#include "cells/cellvocab.h"
#include "common/eventcodes.h"
#include "sheets/cellitems.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiMenu.h"
#include "sheets/cuiSheet.h"
#include "tests/sheets/itemdesc.h"
#include "tests/support/sheetbench.h"

namespace {

// The engine as the program hands it to sheets, menus and tool bars.
SheetCellHandler Engine(cells::indActiveCell& active) {
    // The handler keeps a reference to the active cell, not a copy, so that object must outlive
    // every sheet that was given the handler.
    return [&active](cmcCellCapsule& capsule, int notify) { return cells::ProcessCell(active, capsule, notify); };
}

// The result of save() is dropped: a picture that can't be written doesn't fail a test.
void Save(QWidget& widget, const char* name) {
    widget.grab().save(QString::fromUtf8(PQ_BIN_DIR) + "/" + name);
}

TEST(InfoSheets, ShippedSheetsShowTheEngineTexts) {
    SheetBench bench;
    // A reference into the bench's document, so the bytes written below are the ones the sheets
    // are drawn from. They are set before the first sheet is built.
    auto& info = bench.document.model_info;
    info[34] = 0x21;
    info[50] = 1;
    info[51] = 0x10;
    std::memcpy(&info[75], "1B", 2);
    std::memcpy(&info[81], "A5C3", 4);
    // The text is padded with blanks to exactly 16 characters and copied without its terminating
    // zero, as are the shorter texts around it.
    std::memcpy(&info[2], "Depot north     ", 16);
    info[53] = 0x22;
    std::memcpy(&info[86], "01234", 5);
    info[54] = 0x37;
    std::memcpy(&info[95], "00815", 5);
    bench.document.esn_text = "0123456789012";
    bench.document.cpu_sum_text = "$BEEF";

    for (const char* key :
         {"GI_Sheet_CloneInfo", "GI_Sheet_LanguageSel", "GI_Sheet_AutoSaveList", "GI_Sheet_Sel_Language"}) {
        // Built inside the loop, so each sheet is destroyed before the next one is put into the
        // same owner.
        cuiSheet sheet(&bench.owner, nullptr, 0, 0, bench.Texts(), key, nullptr);
        sheet.SetCellHandler(Engine(bench.active));
        bench.owner.resize(640, 320);
        bench.owner.show();
        sheet.Show();
        QApplication::processEvents();
        // Every cell with a cell id has a case of its own.
        cuiGrid* grid = sheet.Grid();
        for (int row = 0; row < grid->RowCount(); ++row)
            for (int col = 0; col < grid->ColCount(); ++col) {
                const cmcCellObj& cell = sheet.GetCellAt(col, row);
                if (cell.CellId == cells::kNoCellId) continue;
                // CellCaseOf() yields the address of NotBuiltCase for an id nobody handles, so
                // comparing addresses finds a shipped cell without a case. Cells without an id
                // were skipped above.
                EXPECT_NE(cells::CellCaseOf(cell.CellId), &cells::NotBuiltCase) << key << " " << cell.CellId;
            }
        Save(bench.owner, (std::string(key) + ".png").c_str());
    }
}

TEST(InfoSheets, MenuOfCommandCellsRefreshedByTheEngine) {
    SheetBench bench({}, {},
                     ItemDescription("GI_Menu_T",
                                     {"+&File", " +&Save{(%CT_Null.CL_Menu_File_Save:Ctrl+S)}",
                                      " +Recent{(%CT_Null.CL_Menu_File_Recent[0])}",
                                      " +Recent{(%CT_Null.CL_Menu_File_Recent[1])}", "+&Port",
                                      " +COM&1{(%CT_Null.CL_Menu_Port_Com[1])}", " +COM&2{(%CT_Null.CL_Menu_Port_Com[2])}",
                                      " +&USB port...{(%CT_Null.CL_Menu_Port_Usb)}"},
                                     "{(%CT_Null.)}"));
    // Set before the first refresh: port 2 must check the item with index 2, which is port[1], and
    // the single recent file fills index 0 and leaves index 1 empty.
    bench.settings->ComPort = 2;
    bench.settings->RecentFiles.Append("/data/a&b.kpd");
    QMenuBar bar;
    cuiMenu menu(&bar, &bar, bench.Texts(), "GI_Menu_T");
    menu.SetCellEngine(FreshCellEngine());
    menu.Build();
    menu.RefreshItems(nullptr);
    const QList<QAction*> top = menu.SubItems(nullptr);
    ASSERT_EQ(top.size(), 2);
    const QList<QAction*> file = menu.SubItems(top[0]);
    // The first & marks the digit as the shortcut. The one in the file name is doubled, since Qt
    // would otherwise take it for a shortcut mark and not draw it.
    EXPECT_EQ(file[1]->text().toStdString(), "&1 /data/a&&b.kpd");
    // Recent[1] has no file behind it, so its item is hidden and not shown blank.
    EXPECT_FALSE(file[2]->isVisible());
    const QList<QAction*> port = menu.SubItems(top[1]);
    EXPECT_FALSE(port[0]->isChecked());
    EXPECT_TRUE(port[1]->isChecked());
    EXPECT_FALSE(port[2]->isChecked());

    // A click runs the command and refreshes the check marks.
    port[0]->trigger();
    EXPECT_EQ(bench.settings->ComPort, 1);
    EXPECT_TRUE(port[0]->isChecked());
    EXPECT_FALSE(port[1]->isChecked());
    // The menu was never popped up, so it is given its size by hand before the picture is taken.
    top[1]->menu()->adjustSize();
    Save(*top[1]->menu(), "portmenu.png");
}

TEST(InfoSheets, TheEditMenuGetsItsPlaceholderOnceAndDoesNotLoop) {
    SheetBench bench({}, {}, ItemDescription("GI_Menu_T", {"+&Edit{(%CT_Null.CL_Menu_Edit_Top)}"}, "{(%CT_Null.)}"));
    QMenuBar bar;
    cuiMenu menu(&bar, &bar, bench.Texts(), "GI_Menu_T");
    menu.SetCellEngine(FreshCellEngine());
    menu.Build();
    QAction* edit = menu.SubItems(nullptr)[0];
    // The host keeps the menu's address as an integer, so the menu has to live through the ticks
    // below.
    bench.host.main_menu = reinterpret_cast<intptr_t>(&menu);
    bench.host.edit_top_sub_items = 0;
    menu.RefreshItems(nullptr);
    // One tick would be enough for the delivery. The further two would show a request that causes
    // a refresh, which in turn causes the next request.
    for (int tick = 0; tick < 3; ++tick) bench.Tick();
    // One request, one placeholder; delivering it refreshed nothing, so nothing else came.
    EXPECT_EQ(bench.events.EventsOf(ev::BuildMenuItems).size(), 1u);
    ASSERT_EQ(menu.SubItems(edit).size(), 1);
    EXPECT_EQ(cuiMenu::CellOf(menu.SubItems(edit)[0])->CellId, cells::CL_PMenu_NoItem);
    // A later refresh asks again; the items are there, so nothing is added.
    menu.RefreshItems(nullptr);
    bench.Tick();
    // The recorded events are not cleared in between, so 2 means one new request since the check
    // above.
    EXPECT_EQ(bench.events.EventsOf(ev::BuildMenuItems).size(), 2u);
    EXPECT_EQ(menu.SubItems(edit).size(), 1);
}

}  // namespace
