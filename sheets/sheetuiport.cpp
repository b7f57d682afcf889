#include "sheets/sheetuiport.h"

#include "common/cmcGTex.h"
#include "sheets/cuiFBitsR.h"
#include "sheets/cuiFTextGps.h"
#include "sheets/cuiFlector.h"

// Each window frees itself when it closes.
void SheetCellUiPort::OpenOptionChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                                        const std::string& sheet_key) {
    new cuiFlector(capsule, start_cell_id, start_index, TheGTex(), sheet_key);
}

void SheetCellUiPort::OpenRowChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                                     const std::string& sheet_key, const std::string& param) {
    new indFlector(capsule, start_cell_id, start_index, TheGTex(), sheet_key, param);
}

void SheetCellUiPort::OpenBitFieldEditor(const cmcCellCapsule& capsule, int32_t value, int first, int last,
                                         int kind, int draw_style) {
    new cuiFBitsR(capsule, value, first, last, kind, draw_style);
}

void SheetCellUiPort::OpenPositionEditor(const cmcCellCapsule& capsule, const std::string& text, int kind) {
    cuiFTextGps::Open(capsule, text, kind);
}

SheetCellUiPort& TheSheetCellUiPort() {
    static SheetCellUiPort port;
    return port;
}

CellUiPort* RegisterSheetCellUiPort() {
    return SetCellUiPort(&TheSheetCellUiPort());
}
