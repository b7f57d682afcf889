// The sheets' side of the cells' UI port: the pop-up windows the cells open over a cell and
// the Shift state of the key or mouse button being handled. The program registers it at
// start-up (RegisterSheetCellUiPort).
#pragma once

#include "cells/celluiport.h"

class SheetCellUiPort : public CellUiPort {
public:
    bool IsShiftHeld() const override { return shift_held_; }
    // Set by the sheets' input handling from the event being handled.
    void SetShiftHeld(bool held) { shift_held_ = held; }

private:
    bool shift_held_ = false;
};

// The one port of the program.
SheetCellUiPort& TheSheetCellUiPort();
// Puts it in place (SetCellUiPort); returns the port that was there.
CellUiPort* RegisterSheetCellUiPort();
