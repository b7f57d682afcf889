// The cell handler a sheet uses when its owner sets none.
#include "sheets/cuiSheet.h"

SheetCellHandler DefaultSheetCellHandler(cells::indActiveCell& /*active*/) {
    // The cell engine takes this place; until then cells answer nothing.
    return [](cmcCellCapsule&, int) { return 0; };
}
