// The current cell's pop-up menu of a sheet.
#include <QAction>

#include "common/indEnviron.h"
#include "sheets/cuiSheet.h"

cuiMenu* cuiSheet::MakeCellMenu(const std::string&) {
    return nullptr;
}

void cuiSheet::FreeCellMenu() {
    cell_menu_ = nullptr;
}

void cuiSheet::OnMenuItemClick(QAction*) {
    indEnviron* env = Environ();
    if (env && env->View.MenuClickGuard == 1) {
        env->View.MenuClickGuard = 0;
    } else {
        PostCellHelp(grid_->Col(), grid_->Row());
        PostCellMemo(grid_->Col(), grid_->Row());
    }
}
