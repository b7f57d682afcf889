// The sheet of the adjustment window: a plain sheet whose layout keeps to what it measures
// (no stored column widths, no columns hidden for the model, no rounding term in fitted widths,
// the two extra pixels on every fitted row); zero-width columns never take the cursor.
#pragma once

#include <string>
#include <string_view>

#include "sheets/cuiSheet.h"

class iuiSheet : public cuiSheet {
public:
    iuiSheet(QWidget* owner, const cmcCellCapsule* capsule, int start_cell_id, int start_index, cmcGTex& texts,
             std::string_view key, TCustomImageList* images);
    ~iuiSheet() override;

    void AssignCells(const std::string& name) override;
};
