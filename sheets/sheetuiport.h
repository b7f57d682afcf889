// The sheets' side of the cells' pop-up requests (CellUiPort): the option chooser, the row
// chooser and the bit-field editor. The main controller registers one at start-up
// (SetCellUiPort); the requests it does not override do nothing.
#pragma once

#include "cells/celluiport.h"

class SheetsCellUiPort : public CellUiPort {
public:
    void OpenOptionChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                           const std::string& sheet_key) override;
    void OpenRowChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                        const std::string& sheet_key, const std::string& param) override;
    void OpenBitFieldEditor(const cmcCellCapsule& capsule, int32_t value, int first, int last, int kind,
                            int draw_style) override;
};
