// Cursor moves and the multi-row selection of a sheet.
#include <QWidget>
#include <cstdlib>

#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/fontcolor.h"
#include "common/indEnviron.h"
#include "image/listops.h"
#include "sheets/cuiSheet.h"

namespace {
int Sign(int v) {
    return (v > 0) - (v < 0);
}
}  // namespace

// Takes the steps one at a time on k and l and moves the real cursor once at the end, so cells
// passed on the way are never selected. Each step looks along the line first and then, outside a
// chooser, across it; a step that finds nothing leaves k and l as they were.
void cuiSheet::MoveBy(int dx, int dy) {
    int sx = Sign(dx), sy = Sign(dy);
    // A horizontal part wins: (1, 1) moves one column and no row. dy has to be zeroed together
    // with sy, or the step loop below would never count it down.
    if (sx != 0) {
        sy = 0;
        dy = 0;
    }
    if (sx == 0 && sy == 0) return;
    const bool chooser = (flags_ & kChooser) != 0;
    const bool wrap = std::abs(dx) <= 1 && std::abs(dy) <= 1 && chooser && grid_->ScrollBars() == GridScrollBars::None;
    const int cols = grid_->ColCount(), rows = grid_->RowCount();
    int k = grid_->Col(), l = grid_->Row();
    auto inside = [&](int c, int r) { return c >= 0 && c < cols && r >= 0 && r < rows; };
    while (dx != 0 || dy != 0) {
        // First search: along the line, as far as it takes.
        bool found = false;
        int c = k, r = l;
        for (;;) {
            c += sx;
            r += sy;
            if (wrap) {
                // The double remainder brings a negative index back into range: with 5 columns, -1
                // % 5 is -1, plus 5 is 4, and 4 % 5 stays 4.
                c = (c % cols + cols) % cols;
                r = (r % rows + rows) % rows;
                // Back at the starting cell after a full lap: nothing else on this line is
                // selectable.
                if (c == k && r == l) break;
            } else if (!inside(c, r)) {
                break;
            }
            if (IsSelectable(c, r)) {
                k = c;
                l = r;
                found = true;
                break;
            }
        }
        // Second search: the nearest selectable cell across the line, step by step.
        if (!found && !chooser) {
            // The position across the line comes from where the previous step ended, not from k or
            // l, while the position along the line starts at the current cell.
            c = sx != 0 ? k : last_move_col_;
            r = sy != 0 ? l : last_move_row_;
            c += sx;
            r += sy;
            while (inside(c, r)) {
                if (sx != 0) {
                    int best = -1;
                    // The strict comparison keeps the smaller row on a tie: with r at 4 and rows 3
                    // and 5 selectable, 3 is taken. If the column has no selectable cell, r is
                    // unchanged and the search goes on to the next column.
                    for (int rr = 0; rr < rows; ++rr)
                        if (IsSelectable(c, rr) && (best < 0 || std::abs(rr - r) < std::abs(best - r))) best = rr;
                    if (best >= 0) r = best;
                } else {
                    int best = -1;
                    for (int cc = 0; cc < cols; ++cc)
                        if (IsSelectable(cc, r) && (best < 0 || std::abs(cc - c) < std::abs(best - c))) best = cc;
                    if (best >= 0) c = best;
                }
                if (IsSelectable(c, r)) {
                    k = c;
                    l = r;
                    break;
                }
                c += sx;
                r += sy;
            }
        }
        last_move_col_ = k;
        last_move_row_ = l;
        dx -= sx;
        dy -= sy;
    }
    SelectCell(k, l);
    // Runs even when SelectCell had nothing to do, so a further key press at the edge still brings
    // the view back to its start.
    if (k <= first_sel_col_) grid_->SetLeftCol(grid_->FixedCols());
    if (l <= first_sel_row_) grid_->SetTopRow(grid_->FixedRows());
}

void cuiSheet::SelectCell(int col, int row) {
    if (col == grid_->Col() && row == grid_->Row()) return;
    // Must come before the cursor moves, because ExtendSelection reads the old position from the
    // grid.
    ExtendSelection(col, row);
    // Column and row are set separately, which passes through the cell at the new column and old
    // row. The flag makes OnSelectCell return early for that halfway cell, so it is neither tested
    // nor reported.
    sel_state_ |= kSelfMove;
    grid_->SetCol(col);
    sel_state_ &= uint8_t(~kSelfMove);
    grid_->SetRow(row);
    UpdatePopupMenu(grid_->Col(), grid_->Row(), false);
}

void cuiSheet::PlaceCursor(int col, int row) {
    if (col == grid_->Col() && row == grid_->Row()) return;
    ExtendSelection(col, row);
    // Column and row change in a single call here, so there is no halfway cell and kSelfMove is
    // not needed.
    grid_->MoveCursorTo(col, row, true, false);
    UpdatePopupMenu(grid_->Col(), grid_->Row(), false);
}

void cuiSheet::SelectCellByRef(int category, int cell_id, int index) {
    for (int r = 0; r < grid_->RowCount(); ++r)
        for (int c = 0; c < grid_->ColCount(); ++c) {
            const cmcCellObj& cell = GetCellAt(c, r);
            if (cell.Selectable && cell.Category == category && cell.CellId == cell_id && cell.Index == index) {
                PlaceCursor(c, r);
                break;
            }
        }
}

bool cuiSheet::SelectCellAt(int x, int y, bool no_move) {
    const GridCoord cell = grid_->MouseCoord(x, y);
    int col = cell.col;
    const int row = cell.row;
    if (col < 0 || row < 0) return false;
    // A cell that cannot be selected itself may stand for one to its left; FindOwnerCell then
    // replaces col, so SelectCell gets the owner.
    if (!IsSelectable(col, row) && !FindOwnerCell(col, row)) return false;
    if (!no_move) SelectCell(col, row);
    return true;
}

// Walks left over unselectable cells that have FollowLeft. If column 2 is selectable and 3 and 4
// follow it, col 4 becomes 2. On failure col is left untouched.
bool cuiSheet::FindOwnerCell(int& col, int row) {
    if (col < 0 || row < 0 || row >= grid_->RowCount() || col >= grid_->ColCount()) return false;
    int c = col;
    while (c > 0 && !IsSelectable(c, row) && GetCellAt(c, row).FollowLeft) --c;
    if (!IsSelectable(c, row)) return false;
    col = c;
    return true;
}

void cuiSheet::OnSelectCell(cuiGrid& grid, int col, int row, bool& allowed) {
    hub_->SendWithText(ev::StatusText, static_cast<intptr_t>(clWindowText), static_cast<intptr_t>(clBtnFace), "");
    if (sel_state_ & kSelfMove) {
        HideEditor(true);
        return;
    }
    clsSheetCellId& target = GetCellId(col, row);
    // While a row selection is active the target must also be able to join it.
    allowed = target.Cell().Selectable && (!(sel_state_ & kRowSelection) || target.MayJoin());
    if (col != grid.Col() || row != grid.Row()) {
        const std::array<int32_t, 3> ref = target.Cell().GetCellRef();
        hub_->PostData(ev::CellSelected, ref.data(), sizeof ref);
    }
    // A refused target during wheel scrolling would stop the cursor at an unselectable row, so
    // MoveBy searches on from the current cursor in the wheel's direction.
    if (!allowed && wheel_steps_on_ && Environ()) {
        const int wheel = Environ()->View.WheelDirection;
        if (wheel == 1)
            MoveBy(0, -1);
        else if (wheel == 2)
            MoveBy(0, 1);
    }
    if (row != grid.Row() && allowed && !(flags_ & kChooser)) {
        // Both the row being left and the one being entered are repainted, apart from their fixed
        // columns.
        for (const int r : {grid.Row(), row}) {
            if (r < 0 || r >= grid.RowCount()) continue;
            for (int c = grid.FixedCols(); c < grid.ColCount(); ++c) grid.InvalidateCell(c, r);
        }
    }
    UpdatePopupMenu(col, row, false);
    // A refused move leaves the cursor where it is: the selection is not extended to a cell
    // the cursor never reaches (that would drop an active selection).
    if (allowed) ExtendSelection(col, row);
    HideEditor(true);
}

// Works on three cells: the anchor where the selection began, the current cursor and the target.
// Callers run it while the grid still holds the old cursor.
void cuiSheet::ExtendSelection(int col, int row) {
    if (ChannelDeleteActive()) return;
    const bool extend = shift_held_ || (sel_state_ & kMouseHeld);
    const int cc = grid_->Col(), cr = grid_->Row();
    const bool active = (sel_state_ & kRowSelection) != 0;
    const bool joinable = ((multi_select_ != 0 && (col != cc || row != cr)) || active) &&
                          GetCellId(cc, cr).MayJoin() && GetCellId(col, row).MayJoin();
    // A move that does not extend makes its target the new anchor, so a later extending move
    // starts from there.
    if (!joinable || !extend || anchor_col_ < 0 || anchor_row_ < 0) {
        anchor_col_ = col;
        anchor_row_ = row;
    }
    if (extend && joinable) {
        // The loop covers the box around all three cells, but only the anchor-to-target part is
        // marked, so a shrinking selection loses its surplus. With the anchor on row 2, the cursor
        // on 6 and the target on 4, rows 2 to 6 are visited, 2 to 4 marked and 5 to 6 unmarked.
        const int c0 = std::min({anchor_col_, cc, col}), c1 = std::max({anchor_col_, cc, col});
        const int r0 = std::min({anchor_row_, cr, row}), r1 = std::max({anchor_row_, cr, row});
        const int ac0 = std::min(anchor_col_, col), ac1 = std::max(anchor_col_, col);
        const int ar0 = std::min(anchor_row_, row), ar1 = std::max(anchor_row_, row);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) MarkCell(c, r, c >= ac0 && c <= ac1 && r >= ar0 && r <= ar1);
        sel_state_ |= kRowSelection;
    } else if (active) {
        ClearRowSelection();
    } else {
        MarkCell(cc, cr, false);
        MarkLine(cc, cr, false);
    }
    MarkCell(col, row, true);
    RefreshLineMarks();
}

void cuiSheet::MarkCell(int col, int row, bool on) {
    clsSheetCellId& id = GetCellId(col, row);
    // Unselectable cells are skipped, so a rectangle may span them, and only a real change causes
    // a repaint.
    if (!id.Cell().Selectable || id.IsSelected() == on) return;
    id.SetFlag(clsSheetCellId::kSelected, on);
    grid_->InvalidateCell(col, row);
}

void cuiSheet::MarkLine(int col, int row, bool on) {
    clsSheetCellId& id = GetCellId(col, row);
    if (id.IsLineMarked() == on) return;
    id.SetFlag(clsSheetCellId::kLineMark, on);
    grid_->InvalidateCell(col, row);
}

// In mode 2 a row with at least one selected cell has all its cells after the fixed columns
// line-marked, including unselectable ones.
void cuiSheet::RefreshLineMarks() {
    if (!(sel_state_ & kRowSelection) || multi_select_ != 2) return;
    const int cols = grid_->ColCount();
    for (int r = 0; r < grid_->RowCount(); ++r) {
        bool mark = false;
        for (int c = 0; c < cols && !mark; ++c) mark = GetCellId(c, r).IsSelected();
        for (int c = grid_->FixedCols(); c < cols; ++c) MarkLine(c, r, mark);
    }
}

void cuiSheet::ClearRowSelection() {
    if (!(sel_state_ & kRowSelection)) return;
    for (int r = 0; r < grid_->RowCount(); ++r)
        for (int c = 0; c < grid_->ColCount(); ++c) MarkCell(c, r, false);
    // Has to run before kRowSelection is cleared, since RefreshLineMarks returns at once without
    // that flag and the line marks would remain.
    RefreshLineMarks();
    sel_state_ &= uint8_t(~kRowSelection);
}

void cuiSheet::RepaintMarkedCells() {
    for (int r = 0; r < grid_->RowCount(); ++r)
        for (int c = 0; c < grid_->ColCount(); ++c) {
            const clsSheetCellId& id = GetCellId(c, r);
            if (id.MayJoin() && (id.IsSelected() || id.IsLineMarked())) grid_->InvalidateCell(c, r);
        }
}

bool cuiSheet::IsCellMarked(int col, int row) {
    // The cursor cell counts as marked even if it cannot join a selection.
    if (col == grid_->Col() && row == grid_->Row()) return true;
    const clsSheetCellId& id = GetCellId(col, row);
    return id.MayJoin() && (id.IsSelected() || id.IsLineMarked());
}

void cuiSheet::ScrollHome() {
    grid_->SetTopRow(0);
    grid_->SetLeftCol(0);
}

void cuiSheet::OnGridTimedScroll(unsigned directions) {
    // Opposite directions cancel out, and for a diagonal MoveBy keeps only the horizontal part.
    auto bit = [&](unsigned b) { return (directions & b) ? 1 : 0; };
    MoveBy(bit(sd::kRight) - bit(sd::kLeft), bit(sd::kDown) - bit(sd::kUp));
}

// While the flag is set, ExtendSelection treats a move as if shift were held.
void cuiSheet::SetMouseHeld(bool held) {
    sel_state_ = held ? uint8_t(sel_state_ | kMouseHeld) : uint8_t(sel_state_ & ~kMouseHeld);
}
