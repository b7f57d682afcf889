// The cell handler a sheet uses when its owner sets none: the cell engine.
#include "cells/cellengine.h"
#include "sheets/cuiSheet.h"

SheetCellHandler DefaultSheetCellHandler(cells::indActiveCell& active) {
    return [&active](cmcCellCapsule& capsule, int notify) {
        return cells::ProcessCell(active, capsule, notify);
    };
}
