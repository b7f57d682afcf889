// The cell that opens a sheet: tree nodes and commands whose cell name is a sheet spec. Enter
// asks the main window to show the sheet, except while a call-list message is on show.
#include "cells/cellengine.h"
#include "cells/cellhost.h"
#include "cells/cellobj.h"
#include "cells/cellvocab.h"
#include "common/indEnviron.h"

namespace cells {

namespace {

void CallSheetCase(CellFrame& f) {
    if (f.Key() != kKeyEnter) return;
    const cmcCellObj* cell = f.Capsule.Cell;
    if (cell == nullptr || !cell->Name || cell->Name->empty()) return;
    if (Environ() != nullptr && Environ()->View.CallListMessageShown) return;
    TheCellHost().ShowSheet(*cell->Name);
}

}  // namespace

void RegisterSheetCallCases() { RegisterCellCase(CallSheet, &CallSheetCase); }

}  // namespace cells
