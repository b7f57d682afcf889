// The current cell's pop-up menu of a sheet: a cell menu under the grid's pop-up menu, built
// from the cell's pop-up menu name; its items send their cell id as a command to the current
// cell.
#include <QAction>
#include <QMenu>

#include "cells/cellobj.h"
#include "sheets/cuiMenu.h"
#include "sheets/cuiSheet.h"

cuiMenu* cuiSheet::MakeCellMenu(const std::string& name) {
    if (!grid_ || !popup_menu_) return nullptr;
    auto* menu = new cuiMenu(grid_, popup_menu_, *texts_, name, [this](QAction* item) { OnMenuItemClick(item); });
    // The menu's cells may use cell models of the sheet's own table (a pop-up editor's private
    // description table); the program's table is searched after it.
    ScopedCellModelTable models(*texts_);
    menu->Build();
    return menu;
}

void cuiSheet::FreeCellMenu() {
    delete cell_menu_;
    cell_menu_ = nullptr;
}

void cuiSheet::OnMenuItemClick(QAction* item) {
    if (!grid_ || cells_.empty()) return;
    if (const cmcCellObj* cell = cuiMenu::CellOf(item)) {
        const std::shared_ptr<bool> alive = alive_;
        SendKey(grid_->Col(), grid_->Row(), kKeyNone, cell->CellId, nullptr);
        if (!*alive) return;
    }
    PostHelpAndMemoUnlessMenuClick();
}
