// The option cells and chooser-row cells: the rows of the option lists and pop-up choosers.
// They only show things (captions, row numbers, call-list entries, statuses, profiles, trunk
// table rows) and never store a record; a pick is committed by the cell that opened the
// chooser. While a chooser draws its rows, the capsule's Answer is the opener's capsule.
#pragma once

namespace cells {

struct CellFrame;

// The marks of the marked option cell (FlexMark) by the cell that opened its list: only ever
// added, a mark already set stays. Nothing without an opener.
void MarkOptionByOpener(CellFrame& frame);

// The key-assignment cells of the key-display and model-image sheets and the three Bluetooth
// key-assignment cells.
bool IsKeyAssignmentCell(int cell_id);

}  // namespace cells
