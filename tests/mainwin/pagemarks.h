// The marks that the cells of the page on show carry, each cell run as the page draws it.
#pragma once

#include <vector>

#include "cells/cellcapsule.h"
#include "cells/cellvocab.h"
#include "sheets/cuiSheet.h"

struct CellMark {
    int row = 0, col = 0;
    const cmcCellObj* cell = nullptr;
    bool error = false, warning = false;
};

// Every cell of the sheet that carries an error or a warning mark, row by row.
inline std::vector<CellMark> MarkedCells(cuiSheet& sheet) {
    std::vector<CellMark> marked;
    for (int row = 0; row < sheet.RowsBuilt(); ++row) {
        for (int col = 0; col < sheet.ColsBuilt(); ++col) {
            cmcCellObj& cell = sheet.GetCellAt(col, row);
            if (cell.CellId == cells::kNoCellId) continue;
            cmcCellCapsule capsule;
            capsule.Cell = &cell;
            capsule.Owner = sheet.Owner();
            sheet.RunCellHandler(capsule, 0);
            if (capsule.MarkError || capsule.MarkWarning)
                marked.push_back({row, col, &cell, capsule.MarkError != 0, capsule.MarkWarning != 0});
        }
    }
    return marked;
}
