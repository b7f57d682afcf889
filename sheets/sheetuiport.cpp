/*
 * Turns the cells' requests for an editor or chooser into the sheet window that serves them. Each
 * opener passes on the capsule, which ties the window to the cell that asked, and returns without
 * a result. One static port serves the program and has to be registered before cells can reach it
 * through the cells' UI port.
 */
#include "sheets/sheetuiport.h"

#include "cells/cellcapsule.h"
#include "common/cmcGTex.h"
#include "sheets/cuiFBitsR.h"
#include "sheets/cuiFSegText.h"
#include "sheets/cuiFTextGps.h"
#include "sheets/cuiFlector.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiSegEdit.h"

int SheetCellUiPort::CursorRowOf(const cmcCellCapsule& capsule) const {
    // The owner may be gone or be something other than a grid; the cast then gives null and the
    // answer is -1, which is no valid row.
    const auto* grid = qobject_cast<const cuiGrid*>(capsule.Owner.data());
    return grid ? grid->Row() : -1;
}

// Each window frees itself when it closes.
void SheetCellUiPort::OpenOptionChooser(const cmcCellCapsule& capsule, int start_cell_id, int start_index,
                                        const std::string& sheet_key) {
    // The pointer is not kept, as the window owns itself from here on.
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
    // Unlike the other windows, this one is made by its own static function.
    cuiFTextGps::Open(capsule, text, kind);
}

void SheetCellUiPort::OpenSegmentPatternEditor(const cmcCellCapsule& capsule, int kind, uint32_t pattern) {
    new cuiSegEdit(capsule, kind, pattern);
}

void SheetCellUiPort::OpenSegmentTextEditor(const cmcCellCapsule& capsule, const std::vector<uint8_t>& start_bytes,
                                            bool select_all, int length, const std::array<uint16_t, 16>& user_glyphs) {
    new cuiFSegText(capsule, TheGTex(), start_bytes, select_all, length, user_glyphs);
}

SheetCellUiPort& TheSheetCellUiPort() {
    // Built at the first call and kept until the program ends, so the pointer given to
    // SetCellUiPort stays valid.
    static SheetCellUiPort port;
    return port;
}

CellUiPort* RegisterSheetCellUiPort() {
    // The returned port lets a caller put the earlier one back.
    return SetCellUiPort(&TheSheetCellUiPort());
}
