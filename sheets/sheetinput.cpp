// How a sheet talks to its cell handler and to the user: the call context of a cell, keys and
// commands, the chooser mode, the grid's keys, mouse and wheel, the in-place editor, the
// current cell's pop-up menu, the help and memo hooks and the sheet's listener.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPlainTextEdit>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "cells/cellengine.h"
#include "cells/cellhost.h"
#include "cells/cellvocab.h"
#include "cells/profilesheet.h"
#include "common/cmcEvMan.h"
#include "common/eventcodes.h"
#include "common/indEnviron.h"
#include "common/measuretext.h"
#include "common/qtfontcolor.h"
#include "sheets/cuiSheet.h"
#include "sheets/sheetcanvas.h"
#include "sheets/sheeteditor.h"
#include "sheets/sheethost.h"
#include "sheets/sheetuiport.h"

namespace {

// Follow-up keys: the first pause and its step, and the most passes of one SendKey.
constexpr int kFirstPauseMs = 30;
// The pauses of one SendKey run 30, 24, 18, 12 and 6 ms, 90 ms in all; later passes follow without
// a pause or a forced repaint.
constexpr int kPauseStepMs = 6;
constexpr int kMaxKeyPasses = 64;
constexpr int kEditorMaxLength = 1024;
constexpr int kEditorShortLength = 125;

// One slot shared by all sheets, built on first use and returned by reference so that SetSleeper
// can replace its content.
cuiSheet::Sleeper& SleeperSlot() {
    static cuiSheet::Sleeper sleeper = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    return sleeper;
}

// The capsule's hooks carry a plain function and an untyped argument. The cast back is valid
// because FillCapsule stores a cuiSheet pointer there.
void RefreshThunk(void* sheet, cmcCellCapsule& capsule, int flags) {
    static_cast<cuiSheet*>(sheet)->InvalidateMatchingCells(capsule, flags);
}

void EditThunk(void* sheet, cmcCellCapsule& capsule, int flag) {
    static_cast<cuiSheet*>(sheet)->OnEditRequest(capsule, flag);
}

bool IsShortEditorCell(int cell_id) {
    return cell_id == cells::CL_Digi_SDM_Message || cell_id == cells::CL_MdlImgDisp_KCEdit_KeyPad_updn ||
           cell_id == cells::CL_KDisp_KCEdit_KeyPad_updn;
}

}  // namespace

// Returns the previous function so that the caller can put it back. The new one must not be empty,
// because SendKey calls it without a test.
cuiSheet::Sleeper cuiSheet::SetSleeper(Sleeper sleeper) {
    Sleeper previous = SleeperSlot();
    SleeperSlot() = std::move(sleeper);
    return previous;
}

QPlainTextEdit* cuiSheet::Editor() const {
    return editor_;
}

// ---- Wiring ----

void cuiSheet::ConnectGridEvents() {
    // The callbacks below capture the bare sheet pointer, so the grid must not run them once the
    // sheet is gone.
    grid_->OnDrawCell = [this](cuiGrid& g, int col, int row, const WinRect& rect, unsigned state) {
        DrawCell(g, col, row, rect, state);
    };
    grid_->OnColWidthsChanged = [this](cuiGrid& g) { OnGridColWidthsChanged(g); };
    grid_->OnTopLeftChanged = [this](cuiGrid& g) { OnGridTopLeftChanged(g); };
    // Stores the Shift state in the sheet and in the cell UI port before the key or mouse button
    // is handled, so both are up to date when a cell handler runs.
    auto note_shift = [this](ShiftState shift) {
        SetShiftHeld((shift & shift::kShift) != 0);
        TheSheetCellUiPort().SetShiftHeld((shift & shift::kShift) != 0);
    };
    grid_->OnKeyDown = [this, note_shift](int& key, ShiftState shift) {
        note_shift(shift);
        OnGridKeyDown(key, shift);
    };
    grid_->OnKeyPress = [this](int8_t& key) { OnGridKeyPress(key); };
    grid_->OnKeyUp = [this, note_shift](int& key, ShiftState shift) {
        note_shift(shift);
        OnGridKeyUp(key, shift);
    };
    grid_->OnMouseDown = [this, note_shift](MouseButton button, ShiftState shift, int x, int y) {
        note_shift(shift);
        // A press on the grid while the floating memory-channel window is active keeps that
        // window above the main form.
        indEnviron* env = Environ();
        if (button == MouseButton::Left && env && env->View.MchWindowForm &&
            QApplication::activeWindow() == env->View.MchWindowForm.data())
            hub_->SendText(ev::RestoreMchZOrder, "");
        OnGridMouseDown(button, shift, x, y);
    };
    grid_->OnMouseUp = [this, note_shift](MouseButton button, ShiftState shift, int x, int y) {
        note_shift(shift);
        OnGridMouseUp(button, shift, x, y);
    };
    grid_->OnMouseMove = [this](ShiftState shift, int x, int y) { OnGridMouseMove(shift, x, y); };
    grid_->OnMouseWheel = [this](ShiftState shift, int delta, int x, int y, bool& handled) {
        OnGridMouseWheel(shift, delta, x, y, handled);
    };
    grid_->OnDblClick = [this] { OnGridDblClick(); };
    grid_->SetFocusInHandler([this] { OnGridEnter(); });
    grid_->SetFocusOutHandler([this] { OnGridExit(); });
}

// With its callbacks cleared, the editor can still lose the focus or receive keys, but neither
// reaches this sheet any more. Commit or drop an open edit before this call, since nothing commits
// it afterwards.
void cuiSheet::ReleaseInteraction() {
    if (editor_) {
        editor_->OnExit = nullptr;
        editor_->OnKeyDown = nullptr;
    }
    FreeCellMenu();
}

// ---- Call context and keys ----

void cuiSheet::FillCapsule(int col, int row, cmcCellCapsule& capsule) {
    // The caller must have checked that the grid and the cells exist. The capsule is reset first
    // because SendKey fills the same one again on each pass. It holds bare pointers to the cell,
    // the grid and this sheet, so it must not outlive them.
    capsule.Reset();
    capsule.Owner = grid_.data();
    capsule.Grid = grid_.data();
    capsule.Cell = &GetCellAt(col, row);
    cell_rect_ = grid_->CellRect(col, row);
    capsule.CellRect = cell_rect_;
    capsule.Canvas = nullptr;
    capsule.Images = images_;
    // The call context of the cell that opened this sheet as a chooser; SendKey delivers a pick
    // through it and does nothing on Enter when it is null.
    capsule.Answer = origin_capsule_.get();
    capsule.RefreshHook = {&RefreshThunk, this};
    capsule.EditHook = {&EditThunk, this};
    capsule.IsCurrent = (col == grid_->Col() && row == grid_->Row()) ? 1 : 0;
    capsule.IsPrinting = printer_ ? 1 : 0;
    capsule.Sheet = this;
    capsule.RowSelection = (sel_state_ & kRowSelection) ? 1 : 0;
    // The range is given in cell indexes, not grid rows, and the anchor may lie below the cursor:
    // anchor index 7 and cursor index 4 give FirstRow 4 and LastRow 7. The clamp keeps the column
    // valid when all columns are fixed: 3 fixed of 3 reads column 2.
    if (capsule.RowSelection && anchor_row_ >= 0) {
        const int first_col = std::clamp(grid_->FixedCols(), 0, grid_->ColCount() - 1);
        const int a = GetCellAt(first_col, anchor_row_).Index;
        const int b = GetCellAt(first_col, grid_->Row()).Index;
        capsule.FirstRow = std::min(a, b);
        capsule.LastRow = std::max(a, b);
    }
}

// Runs the cell handler for one key or command and then for each follow-up key it leaves in
// NextKey, and finally settles the row selection and has the menus rebuilt. With `text`, the first
// pass delivers typed text in place of the key.
void cuiSheet::SendKey(int col, int row, int key, int command, const std::string* text) {
    if (!grid_ || cells_.empty() || !handler_) return;
    // The handler may free this sheet (a command that opens another sheet): after each call
    // nothing of it is touched once it is gone.
    const std::shared_ptr<bool> alive = alive_;
    cmcCellCapsule capsule;
    int delay = kFirstPauseMs;
    for (int pass = 1;; ++pass) {
        FillCapsule(col, row, capsule);
        capsule.Key = key;
        capsule.Command = command;
        // Restricted to the first pass, as a follow-up key would otherwise commit the same text
        // again. The Enter that EndInPlaceEdit passes is replaced by "no key" here.
        if (text && pass == 1) {
            capsule.Mode = kModeTyped;
            capsule.Key = kKeyNone;
            capsule.InputText = *text;
        }
        // In a chooser the handler is not called for the chooser's own cell: other keys do
        // nothing, a pick calls it for the opening cell, and the loop ends after this one pass.
        if (flags_ & kChooser) {
            // A chooser whose window is hidden has picked or closed already: the rest of a
            // double click picks nothing more.
            const bool showing = !owner_ || owner_->isVisible();
            if ((capsule.Key == kKeyEnter || capsule.Key == kKeyDblClick) && capsule.Answer && showing) {
                // The pick goes to the cell that opened the chooser: a copy of its call context
                // with this cell's as Answer. Not the key that opened the chooser: that would
                // open it again.
                cmcCellCapsule pick;
                pick.CopyFrom(*capsule.Answer);
                pick.Answer = &capsule;
                pick.Mode = kModePick;
                pick.Key = kKeyNone;
                capsule.Key = kKeyNone;
                // The chooser closes first: the commit may show a message box, which must not
                // open under the pop-up's grab.
                if (owner_) owner_->hide();
                handler_(pick, 1);
                if (!*alive) return;
            }
            break;
        }
        const int result = handler_(capsule, 1);
        if (!*alive) return;
        // After a move, col and row must follow the cursor, so that the result below and the
        // follow-up keys act on the new cell.
        if (capsule.MoveRequest) {
            SelectCellByRef(capsule.MoveCategory, capsule.MoveCellId, capsule.MoveIndex);
            col = grid_->Col();
            row = grid_->Row();
            if (Environ()) Environ()->View.HelpRefreshPending = 1;
        }
        // Result 1 drops the row selection, and 2 opens the editor with the text and selection
        // left in the capsule. BeginInPlaceEdit can decline and leave the editor hidden, hence the
        // visibility test.
        if (result == 1) {
            ClearRowSelection();
        } else if (result == 2) {
            BeginInPlaceEdit(col, row);
            if (editor_ && editor_->isVisible()) {
                editor_->SetUtf8Text(capsule.Text);
                editor_->SetSelection(capsule.SelStart, capsule.SelLength);
            }
        }
        // A handler that keeps asking for another key is stopped silently.
        if (capsule.NextKey == 0 || pass >= kMaxKeyPasses) break;
        key = capsule.NextKey;
        // repaint() draws at once, so the effect of this key is on screen during the pause; an
        // update() would wait for the event loop, which the sleep holds up.
        if (delay > 0) {
            grid_->viewport()->repaint();
            SleeperSlot()(delay);
            if (!*alive) return;
            delay = std::max(delay - kPauseStepMs, 0);
        }
    }
    if (multi_select_ != 0 && capsule.RowsMoved) {
        // The moved rows stay selected at their new place.
        const cmcCellObj& moved = GetCellAt(col, row);
        const int cell_id = moved.CellId;
        // The anchor goes to the end of the range opposite the cursor: for moved rows 4 to 7 with
        // the cursor on index 4, it becomes the row of index 7.
        const int target = moved.Index == capsule.FirstRow ? capsule.LastRow : capsule.FirstRow;
        ClearRowSelection();
        for (int r = 0; r < grid_->RowCount(); ++r)
            for (int c = 0; c < grid_->ColCount(); ++c) {
                const cmcCellObj& q = GetCellAt(c, r);
                if (q.CellId != cell_id || q.Index < capsule.FirstRow || q.Index > capsule.LastRow) continue;
                MarkCell(c, r, true);
                if (q.Index == target) anchor_row_ = r;
            }
        sel_state_ |= kRowSelection;
        RefreshLineMarks();
    } else {
        ClearRowSelection();
        ExtendSelection(grid_->Col(), grid_->Row());
    }
    hub_->Send(ev::RebuildMenus);
}

// One set flag whose rule holds is enough. For a reference with index 5, RefreshNeighbours matches
// 4, 5 and 6 of the same category, while RefreshFollowing matches 5 and up in whatever category.
bool cuiSheet::MatchesRefresh(const cmcCellObj& ref, const cmcCellObj& q, int flags) {
    const bool real = q.CellId != cells::kNoCellId;
    // The index rules skip cells without a cell id and a reference without a category.
    const bool indexed = ref.Category != cells::kNoCategory && real;
    return ((flags & RefreshSelf) && q.CellId == ref.CellId && q.Index == ref.Index) ||
           ((flags & RefreshCategory) && q.Category == ref.Category) ||
           ((flags & RefreshCellId) && q.CellId == ref.CellId) ||
           ((flags & RefreshIndex) && indexed && q.Index == ref.Index) ||
           ((flags & RefreshNeighbours) && real && q.Category == ref.Category && q.Index >= ref.Index - 1 &&
            q.Index <= ref.Index + 1) ||
           ((flags & RefreshAll) && real) || ((flags & RefreshFollowing) && indexed && q.Index >= ref.Index) ||
           ((flags & RefreshPreceding) && indexed && q.Index <= ref.Index);
}

void cuiSheet::InvalidateMatchingCells(const cmcCellCapsule& capsule, int flags) {
    if (!grid_ || cells_.empty() || !capsule.Cell) return;
    // The extra one takes in a last row that is only partly in view, and the minimum keeps it
    // inside the grid: top row 20 with 10 visible rows in a grid of 25 gives 25, not 31.
    const int rows = std::min(grid_->TopRow() + grid_->VisibleRowCount() + 1, grid_->RowCount());
    const int cols = std::min(grid_->LeftCol() + grid_->VisibleColCount() + 1, grid_->ColCount());
    // Starts at 0 and not at the top row, so that fixed headers are tested too; cells scrolled out
    // of view in between are tested along with them.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (MatchesRefresh(*capsule.Cell, GetCellAt(c, r), flags)) grid_->InvalidateCell(c, r);
}

// Only the current cell may open the editor, and it is recognised by address: a capsule that
// points to a copy of the cell is ignored, as is a flag other than 0.
void cuiSheet::OnEditRequest(const cmcCellCapsule& capsule, int flag) {
    if (!grid_ || cells_.empty()) return;
    cmcCellCapsule current;
    FillCapsule(grid_->Col(), grid_->Row(), current);
    if (capsule.Cell != current.Cell || flag != 0) return;
    BeginInPlaceEdit(grid_->Col(), grid_->Row());
    if (editor_ && editor_->isVisible()) {
        editor_->SetUtf8Text(capsule.Text);
        editor_->SetSelection(capsule.SelStart, capsule.SelLength);
    }
}

// ---- In-place editor ----

void cuiSheet::BeginInPlaceEdit(int col, int row) {
    // The editor is made on first use as a child of the grid's panel, which owns it, and is reused
    // for later edits. The early returns can leave it hidden, so callers test isVisible() before
    // they fill it.
    if (!grid_ || !grid_panel_) return;
    if (!editor_) {
        editor_ = new SheetCellEditor(grid_panel_);
        editor_->hide();
        editor_->SetMaxLength(kEditorMaxLength);
        editor_->OnExit = [this] { EndInPlaceEdit(); };
        editor_->OnKeyDown = [this](int& key, ShiftState shift) { OnEditorKeyDown(key, shift); };
        // The grid counts the focus as its own while its editor has it, so the cell's commands
        // stay in the window's Edit menu; the hidden editor hands it back to the grid.
        editor_->SetStandIn(grid_);
        grid_->SetFocusCompanion(editor_);
    }
    ClearRowSelection();
    PlaceCursor(col, row);
    // Read after PlaceCursor, because moving the cursor may scroll the grid and shift the cell.
    const WinRect cell = grid_->CellRect(col, row);
    // Cell rectangles are relative to the grid's viewport, but the editor is a child of the panel,
    // so its position needs the viewport's offset within the panel.
    const QPoint origin = grid_->viewport()->mapTo(grid_panel_.data(), QPoint(0, 0));
    // The editor leaves the cell's last pixel row uncovered, so a cell of height 1 would give it a
    // height of 0.
    if (cell.Width() < 1 || cell.Height() - 1 <= 0) return;
    const cmcCellObj& def = GetCellAt(col, row);
    editor_->setFont(ToQFont(GetCellFont(def)));
    const bool short_cell = IsShortEditorCell(def.CellId);
    // Set before the caller fills in the text, so that SetUtf8Text is already held to this cell's
    // limit and not to that of the cell edited before.
    editor_->SetMaxLength(short_cell ? kEditorShortLength : kEditorMaxLength);
    editor_->setLineWrapMode(short_cell ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    editor_->setGeometry(origin.x() + cell.left, origin.y() + cell.top, cell.Width(), cell.Height() - 1);
    editor_->document()->clearUndoRedoStacks();
    editor_->show();
    editor_->raise();
    if (editor_->isVisible()) editor_->setFocus(Qt::OtherFocusReason);
    // The commit goes to this cell, even if the cursor has moved on by then.
    edit_col_ = col;
    edit_row_ = row;
}

// Commits the typed text to the cell where the edit began, and does nothing when no edit is open.
// SendKey may free this sheet, so a caller that goes on afterwards must check `alive_` through its
// own copy, as HideEditor does.
void cuiSheet::EndInPlaceEdit() {
    if (!editor_ || !editor_->isVisible()) return;
    const std::string text = editor_->Utf8Text();
    // Hidden before the commit, so nothing the handler does commits it twice.
    editor_->HideQuietly();
    SendKey(edit_col_, edit_row_, kKeyEnter, 0, &text);
}

// With `focus_back` an open edit is committed and the grid takes the focus; without it the editor
// just disappears and the typed text is dropped. The commit may free the sheet, so callers passing
// true check for that on return.
void cuiSheet::HideEditor(bool focus_back) {
    if (!editor_) return;
    if (editor_->isVisible() && focus_back) {
        const std::shared_ptr<bool> alive = alive_;
        // Leaving the editor commits its text.
        EndInPlaceEdit();
        if (!*alive) return;
        if (grid_ && grid_->isVisible()) grid_->setFocus(Qt::OtherFocusReason);
    }
    if (editor_) editor_->HideQuietly();
}

// Decides which keys end an edit: Enter, Up, Down and the page keys commit, Escape discards.
// Others, such as Left, Right, Home and End, keep their value and so stay with the text editor.
void cuiSheet::OnEditorKeyDown(int& key, ShiftState shift) {
    hub_->SendWithText(ev::StatusText, static_cast<intptr_t>(clWindowText), static_cast<intptr_t>(clBtnFace), "");
    if (!editor_ || !editor_->isVisible()) {
        OnGridKeyDown(key, shift);
        return;
    }
    const std::shared_ptr<bool> alive = alive_;
    switch (key) {
        case vk::kReturn:
        case vk::kUp:
        case vk::kDown: {
            const int k = key;
            // Consumed before the commit, so that both the early return and the normal one leave
            // it 0 and the editor does not act on it as well.
            key = 0;
            HideEditor(true);
            if (!*alive) return;
            if (k == vk::kUp) MoveBy(0, -1);
            if (k == vk::kDown) MoveBy(0, 1);
            return;
        }
        case vk::kEscape:
            // The typed text is dropped.
            editor_->HideQuietly();
            if (grid_ && grid_->isVisible()) grid_->setFocus(Qt::OtherFocusReason);
            return;
        case vk::kPrior:
        case vk::kNext:
            HideEditor(true);
            if (!*alive) return;
            // The grid's handler moves ten rows and sets the key to 0, which consumes it for the
            // editor too.
            OnGridKeyDown(key, shift);
            return;
        default:
            return;
    }
}

// ---- Grid keys and mouse ----

void cuiSheet::OnGridKeyDown(int& key, ShiftState shift) {
    // An open edit is committed before the key acts, so a move or command starts from the stored
    // value. Keys handled here are set to 0; the rest keep their value for the grid.
    const std::shared_ptr<bool> alive = alive_;
    HideEditor(true);
    if (!*alive) return;
    hub_->SendWithText(ev::StatusText, static_cast<intptr_t>(clWindowText), static_cast<intptr_t>(clBtnFace), "");
    const int rows = grid_->RowCount();
    const bool ctrl_alone = (shift & (shift::kShift | shift::kAlt | shift::kCtrl)) == shift::kCtrl;
    switch (key) {
        case vk::kPrior: MoveBy(0, -10); break;
        case vk::kNext: MoveBy(0, 10); break;
        // Home and End ask for a move by the whole row count, which reaches past the edge from any
        // row; MoveBy has to stop it there.
        case vk::kHome: MoveBy(0, -rows); break;
        case vk::kEnd: MoveBy(0, rows); break;
        case vk::kLeft: MoveBy(-1, 0); break;
        case vk::kRight: MoveBy(1, 0); break;
        case vk::kUp:
            // Ctrl+Up and Ctrl+Down do not move the cursor, yet they still leave the switch
            // through `break` and are consumed.
            if (!ctrl_alone) MoveBy(0, -1);
            break;
        case vk::kDown:
            if (!ctrl_alone) MoveBy(0, 1);
            break;
        default:
            if (key >= vk::kF1 && key <= vk::kF12) {
                // Shift+F10 asks for the pop-up menu: the grid handles it.
                if (key == vk::kF10 && (shift & (shift::kShift | shift::kAlt | shift::kCtrl)) == shift::kShift) return;
                // Function keys are sent as the virtual-key code times 256, which keeps them apart
                // from the character codes of OnGridKeyPress: F1, code 112, becomes 28672.
                const int code = key * 256;
                // Cleared before SendKey, and the method returns right after it, because the
                // handler may have freed the sheet.
                key = 0;
                SendKey(grid_->Col(), grid_->Row(), code, 0, nullptr);
            }
            return;
    }
    key = 0;
}

// The key is a signed byte, so characters from 0x80 up reach the handler as negative numbers: 0xE9
// arrives as -23.
void cuiSheet::OnGridKeyPress(int8_t& key) {
    SendKey(grid_->Col(), grid_->Row(), key, 0, nullptr);
}

void cuiSheet::OnGridKeyUp(int&, ShiftState) {
    SetProfileSheetMode(key_);
    PostCellHelp(grid_->Col(), grid_->Row());
    // The keyboard's menu key opens the pop-up menu on its release.
    grid_->SetAutoPopup(true);
    PostCellMemo(grid_->Col(), grid_->Row());
    DrawRadioPictureMark(grid_->Col(), grid_->Row());
}

void cuiSheet::OnGridMouseDown(MouseButton button, ShiftState, int x, int y) {
    grid_->SetAutoPopup(false);
    SetProfileSheetMode(key_);
    if (button == MouseButton::Right) {
        // With a row selection active, a right click leaves it and the cursor alone wherever it
        // lands. Without one, the clicked cell is selected first, and no menu opens if that fails.
        const bool ok = (sel_state_ & kRowSelection) != 0 || SelectCellAt(x, y, false);
        if (ok && popup_menu_ && !popup_menu_->isEmpty())
            popup_menu_->popup(grid_->viewport()->mapToGlobal(QPoint(x, y)));
        return;
    }
    SetMouseHeld(true);
}

// The guard holds back a single release: a value of 1 is used up here, and the next release posts
// help and memo again.
void cuiSheet::PostHelpAndMemoUnlessMenuClick() {
    indEnviron* env = Environ();
    if (env && env->View.MenuClickGuard == 1) {
        env->View.MenuClickGuard = 0;
    } else {
        PostCellHelp(grid_->Col(), grid_->Row());
        PostCellMemo(grid_->Col(), grid_->Row());
    }
}

// The chooser's pick must stay last, since OnGridDblClick ends in SendKey, which may free this
// sheet.
void cuiSheet::OnGridMouseUp(MouseButton button, ShiftState, int, int) {
    PostHelpAndMemoUnlessMenuClick();
    DrawRadioPictureMark(grid_->Col(), grid_->Row());
    grid_->SetAutoPopup(false);
    SetMouseHeld(false);
    // In a pick list a single click picks.
    if ((flags_ & kChooser) && button == MouseButton::Left) OnGridDblClick();
}

// While the stored position is negative, a move only records where the mouse is. After that only a
// real change of position selects, so repeated events at one spot do not pull the cursor away from
// where the keys put it.
void cuiSheet::OnGridMouseMove(ShiftState, int x, int y) {
    if ((flags_ & kChooser) && hover_x_ >= 0 && hover_y_ >= 0 && (x != hover_x_ || y != hover_y_) &&
        !(editor_ && editor_->isVisible()))
        SelectCellAt(x, y, false);
    hover_x_ = x;
    hover_y_ = y;
}

void cuiSheet::OnGridMouseWheel(ShiftState, int, int, int, bool& handled) {
    QWidget* top = owner_ ? owner_->window() : grid_->window();
    if (top && !top->isEnabled()) {
        handled = true;
        return;
    }
    // A chooser is not subject to the question below, so it scrolls even while an editor is open
    // elsewhere.
    if (flags_ & kChooser) return;
    // Several listeners may answer; one non-zero answer is enough to swallow the wheel.
    for (const cmcEvAns* answer = hub_->Ask(ev::IsEditorOpenOver, 0, reinterpret_cast<intptr_t>(grid_.data()));
         answer; answer = answer->Next())
        if (answer->value != 0) {
            handled = true;
            return;
        }
}

void cuiSheet::OnGridDblClick() {
    const QPoint pos = grid_->LastMousePos();
    const int x = pos.x(), y = pos.y();
    const GridCoord at = grid_->MouseCoord(x, y);
    const int fixed_cols = grid_->FixedCols(), fixed_rows = grid_->FixedRows();
    // Near a header border a double click fits a column. The zone is 4 pixels to each side: for a
    // header cell from 100 to 180, x up to 104 fits the column before it and x from 177 fits this
    // one.
    if (flags_ & kColSizing) {
        if (at.col >= 0 && at.row >= 0) {
            if (at.col >= fixed_cols && at.row < fixed_rows) {
                const WinRect r = grid_->CellRect(at.col, at.row);
                if (x <= r.left + 4) {
                    // The border belongs to the nearest column on the left that has a width;
                    // hidden columns are passed over, and fixed ones are never fitted.
                    for (int c = at.col - 1; c >= fixed_cols; --c)
                        if (grid_->ColWidth(c) > 0) {
                            AutoFitColumn(c);
                            break;
                        }
                } else if (x > r.right - 4) {
                    AutoFitColumn(at.col);
                }
            }
        } else if (fixed_rows > 0) {
            // Outside the cells only the last visible column comes into question, up to 4 pixels
            // past its right edge; the `break` ends the search there whether or not it was fitted.
            for (int c = grid_->ColCount() - 1; c >= fixed_cols; --c) {
                if (grid_->ColWidth(c) <= 0) continue;
                if (x <= grid_->CellRect(c, fixed_rows - 1).right + 4) AutoFitColumn(c);
                break;
            }
        }
    }
    int col = at.col;
    if (at.row < 0 || !FindOwnerCell(col, at.row)) return;
    // A double click counts only on the cursor's cell, so it sends nothing where the press did not
    // bring the cursor.
    if (col == grid_->Col() && at.row == grid_->Row()) SendKey(col, at.row, kKeyDblClick, 0, nullptr);
}

// Sets the column to its widest text over all rows, not just the visible ones. Headers are
// measured by their caption, other cells by their evaluated text, each in the cell's own font.
void cuiSheet::AutoFitColumn(int col) {
    if (!grid_ || cells_.empty() || col < 0 || col >= grid_->ColCount()) return;
    QPaintDevice* device = MeasuringDevice();
    int width = 0;
    auto take = [&](const cmcCellObj& cell, const std::string& text) {
        int w = 0, h = 0;
        if (!text.empty()) MeasureTextLines(QFontMetrics(ToQFont(GetCellFont(cell)), device), text, &w, &h);
        // Adds a margin of 8 scaled pixels and rounds: at scale 1, a text 50 wide gives 58, and an
        // empty cell still asks for 8.
        width = std::max(width, static_cast<int>(std::floor(print_scale_ * 8 + 0.5 + w)));
    };
    for (int r = 0; r < grid_->RowCount(); ++r) {
        const cmcCellObj& cell = GetCellAt(col, r);
        if (r < fixed_rows_) {
            // A header continued by the next column is measured with that column.
            if (col + 1 < grid_->ColCount() && GetCellAt(col + 1, r).JoinLeft) continue;
            take(cell, cell.GetCaption());
        } else {
            take(cell, cells::EvalCellText(&cell, 0));
        }
    }
    grid_->SetColWidth(col, width);
}

void cuiSheet::OnGridEnter() {
    SetProfileSheetMode(key_);
    // Forced, because leaving the grid dropped the menu while the cursor may still be on the
    // remembered cell, for which an unforced update would build nothing.
    UpdatePopupMenu(grid_->Col(), grid_->Row(), true);
    RepaintMarkedCells();
}

void cuiSheet::OnGridExit() {
    // Dropped before RebuildMenus is sent, so that the rebuilt menus no longer offer this cell's
    // commands.
    DropCellMenu();
    hub_->Send(ev::RebuildMenus);
    RepaintMarkedCells();
}

// ---- Pop-up menu ----

void cuiSheet::DropCellMenu() {
    FreeCellMenu();
    hub_->Send(ev::ClearMenuItems, 0, cells::CL_Menu_Edit_Top);
}

// Rebuilds the cell menu only for another cell with another menu name, so moving between cells
// that share a name keeps it. An unforced move to a cell without a name also keeps the old menu; a
// forced update drops it. RebuildMenus goes out in each case.
void cuiSheet::UpdatePopupMenu(int col, int row, bool forced) {
    // The grid's in-place editor holds the focus for the grid.
    const bool focused = grid_ && (grid_->hasFocus() || (editor_ && editor_->hasFocus()));
    if (!printer_ && focused && !cells_.empty()) {
        const cmcCellObj* cell = &GetCellAt(col, row);
        if (cell != menu_cell_ || forced) {
            menu_cell_ = cell;
            const std::optional<std::string> name = cell->GetPopupMenuName();
            if (forced || (name && *name != menu_name_)) {
                menu_name_ = name.value_or(std::string());
                DropCellMenu();
                if (name) {
                    cell_menu_ = MakeCellMenu(*name);
                    if (cell_menu_)
                        hub_->SendWithText(ev::BuildMenuItems, reinterpret_cast<intptr_t>(cell_menu_),
                                           cells::CL_Menu_Edit_Top, *name);
                }
            }
        }
    }
    hub_->Send(ev::RebuildMenus);
}

// ---- Help and memo ----

bool cuiSheet::AskHelpOrMemo() const {
    // Decides by the view mode whether this sheet may drive the help and memo panes: each sheet
    // may in kNoProfileSheet, only the others in kLmrChannelSheet, and only profile sheets in
    // kProfileSheet.
    const indEnviron* env = Environ();
    const int mode = env ? env->View.ProfileSheetMode : 0;
    return mode == kNoProfileSheet || (mode == kLmrChannelSheet && !IsProfileSheet(key_)) ||
           (mode == kProfileSheet && IsProfileSheet(key_));
}

void cuiSheet::PostCellHelp(int col, int row) {
    indEnviron* env = Environ();
    if (!env || !grid_ || cells_.empty()) return;
    cmcCellCapsule capsule;
    FillCapsule(col, row, capsule);
    if (!env->View.HelpPane) {
        // The page stays current for a pane opened later.
        TheCellHost().SelectCellHelpAtRow(*capsule.Cell, row);
        return;
    }
    // Copied before the selection below can change it. The event is sent only when the page name
    // differs, so moving between cells that share a page does not show it anew.
    const std::string previous = env->View.HelpPageName;
    if (capsule.Cell->Category == cells::CT_IOCheck || !AskHelpOrMemo()) return;
    if (TheCellHost().SelectCellHelpAtRow(*capsule.Cell, row) != 0 && env->View.HelpPageName != previous)
        hub_->SendText(ev::ShowCellHelp, "");
}

void cuiSheet::PostCellMemo(int col, int row) {
    indEnviron* env = Environ();
    if (!env || !grid_ || cells_.empty()) return;
    cmcCellCapsule capsule;
    FillCapsule(col, row, capsule);
    const int id = capsule.Cell->CellId;
    if (env->View.MemoLockCell == 0) env->View.MemoPendingCellId = id;
    if (env->View.MemoPane) {
        // Saved before SetMemoCell sets the new section, so that the comparison below can tell
        // whether it changed.
        env->View.PrevMemoSection = env->View.MemoSection;
        if (capsule.Cell->Category != cells::CT_IOCheck && AskHelpOrMemo() && TheSheetHost().SetMemoCell(id)) {
            const std::string section = env->View.MemoSection;
            if (env->View.PrevMemoSection != section || env->View.MemoForceRefresh) {
                env->View.MemoCellId = id;
                hub_->SendText(ev::ShowCellMemo, "");
                env->View.PrevMemoSection = section;
            }
        }
    }
    // Cleared whether or not the memo was shown, so a forced refresh lasts for one call only.
    env->View.MemoForceRefresh = 0;
}

// ---- Listener ----

void cuiSheet::OnEvent(const cmcEvRec& e) {
    indEnviron* env = Environ();
    switch (e.code) {
        case ev::CurrentCell:
            if (env) env->View.ProfileSheetMode = IsLmrChannelSheet(key_) ? kLmrChannelSheet : kNoProfileSheet;
            // Only the sheet whose pop-up menu is named in e.a answers, with a copy of its current
            // cell. The cast to QWidget* comes first so that the number can be compared with one
            // taken from a QWidget pointer.
            if (popup_menu_ && grid_ && !cells_.empty() &&
                e.a == reinterpret_cast<intptr_t>(static_cast<QWidget*>(popup_menu_.data())))
                hub_->AnswerObject(cmcCellObj(GetCellAt(grid_->Col(), grid_->Row())));
            return;
        case ev::RepaintAll:
        case ev::RepaintCategory:
        case ev::RepaintCellId:
        case ev::RepaintIndex:
        case ev::RepaintUpToIndex:
        case ev::RepaintFromIndex: {
            // Indexed by the distance from RepaintAll, so the six codes must stay consecutive and
            // in the order of the case labels: RepaintFromIndex, the sixth, picks
            // RefreshFollowing.
            static constexpr int kFlags[] = {RefreshAll,   RefreshCategory,  RefreshCellId,
                                             RefreshIndex, RefreshPreceding, RefreshFollowing};
            const int b = static_cast<int>(e.b);
            // A stand-alone reference cell that carries just the value being matched. Index events
            // leave Category at 0, and the index rules of MatchesRefresh apply only while that
            // differs from kNoCategory.
            cmcCellObj ref;
            ref.Category = e.code == ev::RepaintCategory ? b : 0;
            ref.CellId = e.code == ev::RepaintCellId ? b : 0;
            ref.Index = e.code >= ev::RepaintIndex ? b : -1;
            cmcCellCapsule capsule;
            capsule.Cell = &ref;
            InvalidateMatchingCells(capsule, kFlags[e.code - ev::RepaintAll]);
            return;
        }
        case ev::CloseCellEditors:
            // Closing commits the typed text, unlike Escape. The sheet may be gone afterwards, so
            // nothing follows but the return.
            EndInPlaceEdit();
            return;
        case ev::RebuildSheet:
            if (env) env->View.MchRebuildMark = 1;
            BuildPageTree();
            TheSheetHost().ShowOrHideMchWindow(0);
            return;
        default:
            return;
    }
}
