/*
 * Turns on the base sheet's plain layout for this sheet type and passes cell assignment on to the
 * base unchanged.
 */
#include "tools/iuiSheet.h"

iuiSheet::iuiSheet(QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id, int start_index, cmcGTex& texts,
                   std::string_view key, TCustomImageList* images)
    : cuiSheet(owner, capsule, start_cell_id, start_index, texts, key, images) {
    plain_layout_ = true;
}

iuiSheet::~iuiSheet() = default;

void iuiSheet::AssignCells(const std::string& name) { cuiSheet::AssignCells(name); }
